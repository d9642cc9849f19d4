#pragma once
// The price update dialog's logic ("價格回存", TFormPriceReSet): the clerk corrects the five
// selling prices of the product on the current bill line, and the confirmed market price goes
// back to the line. No widget here; the window (price_reset_dialog.h) binds the five boxes to
// this model and forwards the clerk's presses.
//
//   dialogs::PriceReset logic(conn, ui, rights, formName, line);
//   logic.show();                 // fills the boxes from PRODUCT
//   ... the clerk types, presses 異動確認 ...
//   line SALE_PRICE := logic.handOver();   // however the dialog closed
#include <QObject>
#include <QString>
#include <QTime>
#include <array>
#include <functional>

#include "forms/base/rights_table.h"
#include "platform/os/ui_port.h"

namespace tovra::db {
class Connection;
}

namespace tovra::dialogs {

// The bill line the dialog was opened on, as the opener reads it.
struct PriceResetLine {
    QString prodId;
    QString prodBarcode;
    QString prodName;
    QString prodScale;
    double salePrice = 0;
};

class PriceReset : public QObject {
    Q_OBJECT
public:
    // The price boxes in tab order; the values are the boxes' positions.
    enum Box { Market, Shop, Member, Wholesale, Credit };
    static constexpr int kBoxCount = 5;

    static QString boxName(Box box);  // Edit1 … Edit5
    static QString caption(Box box);  // 商品市價 …

    static QString question() { return QStringLiteral("確認更新單品價格.."); }
    static QString noRightText() { return QStringLiteral("權限不足...!"); }
    // The refusal of a box that holds no number.
    static QString notANumberText(Box box);

    // rights and formName are the opening window's: writing to PRODUCT needs its S_EDIT.
    PriceReset(db::Connection& conn, Ui& ui, RightsTable rights, QString formName, PriceResetLine line,
               QObject* parent = nullptr);

    // The change time written with the prices; the wall clock unless a test sets another.
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

    const PriceResetLine& line() const { return m_line; }
    QString text(Box box) const { return m_text[size_t(box)]; }
    // A box's text changes, typed or filled: the market price is copied into the four boxes
    // after it, the shop price into the member price, so that one typed price serves them all.
    void setText(Box box, const QString& text);

    // Fills the boxes with the product's prices; "0" in each when there is no such product.
    // Throws db::DbError.
    void show();

    // 異動確認 (also leaving the credit price box). Asks, writes the five prices and the
    // change time to the product, and closes; on No it closes without writing. A box that
    // holds no number, or a database error, keeps the dialog open with the boxes as typed.
    void confirm();
    // 放棄.
    void giveUp() { close(); }

    bool isClosed() const { return m_closed; }
    // The price the line takes back when the dialog closes: the line's own until a confirmed
    // market price replaces it.
    double handOver() const { return m_handOver; }

signals:
    void textChanged(int box, const QString& text);
    void closeRequested();

private:
    void close();

    db::Connection& m_conn;
    Ui& m_ui;
    RightsTable m_rights;
    QString m_formName;
    PriceResetLine m_line;
    std::array<QString, kBoxCount> m_text;
    double m_handOver;
    bool m_closed = false;
    std::function<QTime()> m_clock;
};

}  // namespace tovra::dialogs
