#pragma once
// The price update window "價格回存": the layout and bindings over dialogs::PriceReset. Controls
// carry their component names: DBEdit1 … DBEdit4 (the line, read-only), Edit1 … Edit5 (the
// prices), bsSkinButton1 "異動確認", bsSkinButton2 "放棄".
#include <QDialog>
#include <QList>

#include "dialogs/price_reset.h"
#include "platform/widgets/qt_ui.h"

class QLineEdit;
class QPushButton;

namespace tovra::dialogs {

class TFormPriceReSet : public QDialog {
    Q_OBJECT
public:
    // ui: where messages and questions go; none puts modal boxes over this window.
    TFormPriceReSet(db::Connection& conn, const RightsTable& rights, const QString& formName,
                    const PriceResetLine& line, Ui* ui = nullptr, QWidget* parent = nullptr);

    // The opener of Ctrl+W and the SALE_PRICE cell button: shows the dialog modally and
    // returns the price for the line's SALE_PRICE, however the dialog ended (the line's own
    // price when nothing was confirmed, or when the prices could not be read).
    static double open(QWidget* parent, db::Connection& conn, const RightsTable& rights, const QString& formName,
                       const PriceResetLine& line, Ui* ui = nullptr);

    // The show step: the boxes from the product. False when that failed (the error was shown).
    bool start();

    PriceReset& logic() { return m_logic; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool run(const std::function<void()>& command);

    QtUi m_qtUi;
    Ui& m_ui;
    PriceReset m_logic;
    QList<QLineEdit*> m_boxes;  // Edit1 … Edit5
    bool m_confirmQueued = false;
};

}  // namespace tovra::dialogs
