#pragma once
// A purchase order turned into receipt lines: the list of open orders offered in the header's
// source-order box (採購單號, bsSkinDBComboBox2), and the import that runs when SOURCEID is
// assigned. The import fills the lines through the same assignments a clerk would make, so each
// line's field rules run; while it runs, ImportingOrder makes the product rules stand down, and
// the flag is cleared however the import ends.
//
// Under ORDER_REMAINING an order line partly received brings what is still to come of it
// (order_remaining.h), not its whole ordered quantity.
//
// An import is all or nothing: when a line rule refuses half-way, an error stops it or the
// clerk cancels its progress box, the lines it appended are removed again and the header's
// values it changed (the order's provider) are put back, so the bill is as it was before.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "bill/bill_context.h"

namespace tovra {
class Field;
}

namespace tovra::bill {

class CommandTable;
class LineEntry;

class OrderImport {
public:
    // More lines than fit on the grid's screen: the import shows its progress and can be
    // cancelled.
    static constexpr int kScreenful = 20;

    // Holds the rule of the header's SOURCEID (wired in rule_wiring). An import tells lineEntry it begins. ctx and
    // lineEntry must outlive this object.
    OrderImport(const BillContext& ctx, LineEntry& lineEntry);
    OrderImport(const OrderImport&) = delete;
    OrderImport& operator=(const OrderImport&) = delete;

    // The open orders by the setting INCLOSE_TYPE, of every provider or of one; a setting
    // other than 0 and 1 offers none.
    QStringList openOrders(const std::optional<QString>& providerId = std::nullopt);
    // How far an order has come, over all its lines, in base units (bought and gift together):
    // what was ordered, what was received, and what is still to come (a line received beyond
    // its quantity does not make up for another's shortfall).
    struct Progress {
        double ordered = 0;
        double received = 0;
        double remaining = 0;
        bool operator==(const Progress&) const = default;
    };
    QList<Progress> progressOf(const QStringList& orders);

    // A new bill: the source-order box offers the open orders of every provider.
    void newBillList();
    // The focus leaves the provider combo (wwDBLookupCombo1Exit), in any state: the box offers
    // the open orders of the header's provider.
    void wwDBLookupCombo1Exit();
    // The import of the order just assigned. An order whose lines are already on this bill, or
    // that a stored receipt names, is imported only when the clerk says so; under
    // ORDER_REMAINING an order whose IN_QTY shows receipts brings only what is still to come and
    // is not asked about, and one received in full is refused.
    void CDS_InstorageSOURCEIDValidate(Field& field);
    static QString alreadyOnThisBillQuestion(const QString& order)
    {
        return QStringLiteral("採購單 %1 已轉入本單,再次轉入將重複其明細,確定轉入?").arg(order);
    }
    static QString receivedBeforeQuestion(const QString& order, const QString& receipt)
    {
        return QStringLiteral("採購單 %1 已由進貨單 %2 轉入,再次轉入將重複進貨,確定轉入?").arg(order, receipt);
    }
    static QString fullyReceivedText(const QString& order)
    {
        return QStringLiteral("採購單 %1 已全部進貨，沒有未進貨的明細..!").arg(order);
    }

    // wwDBLookupCombo1Exit.
    void registerCommands(CommandTable& commands);

private:
    void offer(const QStringList& orders);
    // Order N's lines as the import reads them (its provider's, not disabled): how many, how
    // many still open, how many with anything received.
    struct OrderState {
        int lines = 0;
        int open = 0;
        int received = 0;
    };
    OrderState orderState(const QString& order);
    // What came free, by product, on the stored receipts of `order`.
    QHash<QString, double> giftsReceived(const QString& order);
    // The question to ask before importing `order` again; empty when it was not imported.
    QString importedBeforeQuestion(const QString& order, const OrderState& state);

    const BillContext& m_ctx;
    LineEntry& m_lineEntry;
};

}  // namespace tovra::bill
