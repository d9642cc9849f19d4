#pragma once
// The purchase-history dialog's logic (TFormStoryIn): the earlier receipts of one product from
// the goods-in lines and their archive, optionally of the bill's provider only, for comparing
// the line's price with earlier purchase prices. It only reads; nothing goes back to the bill.
// The window (purchase_history_dialog.h) shows `result()` in its grid.
#include <QList>
#include <QString>

#include "platform/os/ui_port.h"
#include "platform/recordset/record_set.h"

namespace tovra::db {
class Connection;
}

namespace tovra::dialogs {

// What the opener hands in: the bill header's provider and the current line's code.
struct PurchaseHistoryRequest {
    QString providerId;
    QString providerName;
    QString tempProdId;
};

// One column of the result, in the order the grid shows them. width 0: the grid's own choice.
struct PurchaseHistoryColumn {
    QString field;
    QString title;
    int width;
};

class PurchaseHistory {
public:
    static const QList<PurchaseHistoryColumn>& columns();
    // The search's statement, with the parameters CODE and, restricted, PROVIDER_ID.
    static QString statementText(bool restrictToProvider);

    PurchaseHistory(db::Connection& conn, Ui& ui, PurchaseHistoryRequest request);

    QString providerId() const { return m_request.providerId; }  // Edit1
    QString providerName() const { return m_request.providerName; }  // Edit2
    QString code() const { return m_code; }  // Edit3, 品號條碼
    void setCode(const QString& code) { m_code = code; }
    bool restrictToProvider() const { return m_restrict; }  // 限定廠商
    void setRestrictToProvider(bool on) { m_restrict = on; }

    // 查詢: the receipts whose line code, product number or barcode is the code, from both
    // tables (a receipt in both is listed twice), by date, then kind of bill, then code. With
    // 限定廠商 only the provider's. The rows replace the result; a database error is shown and
    // leaves the result empty.
    void search();

    // Open (empty) from the start, with the thirteen columns titled.
    RecordSet& result() { return m_result; }

private:
    db::Connection& m_conn;
    Ui& m_ui;
    PurchaseHistoryRequest m_request;
    QString m_code;
    bool m_restrict = true;
    RecordSet m_result;
};

}  // namespace tovra::dialogs
