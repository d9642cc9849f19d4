#pragma once
// The purchase-history window "FormStoryIn": the layout and bindings over
// dialogs::PurchaseHistory. Controls carry their component names: Edit1 and Edit2 (the
// provider, read-only), Edit3 "品號條碼", bsSkinCheckRadioBox1 "限定廠商", bsSkinButton1 "查詢",
// bsSkinButton2 "離開", bsSkinDBGrid1 (the receipts, read-only).
#include <QDialog>

#include "dialogs/purchase_history.h"
#include "platform/widgets/qt_ui.h"

namespace tovra {
class DbGrid;
}

namespace tovra::dialogs {

class TFormStoryIn : public QDialog {
    Q_OBJECT
public:
    // ui: where messages go; none puts modal boxes over this window.
    TFormStoryIn(db::Connection& conn, const PurchaseHistoryRequest& request, Ui* ui = nullptr,
                 QWidget* parent = nullptr);

    // The opener of "歷史進價": shows the dialog modally; nothing comes back to the bill.
    static void open(QWidget* parent, db::Connection& conn, const PurchaseHistoryRequest& request, Ui* ui = nullptr);

    PurchaseHistory& logic() { return m_logic; }
    DbGrid* grid() const { return m_grid; }

private:
    void search();
    void sizeColumns();

    QtUi m_qtUi;
    Ui& m_ui;
    PurchaseHistory m_logic;
    DbGrid* m_grid = nullptr;
};

}  // namespace tovra::dialogs
