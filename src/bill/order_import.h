#pragma once
// A purchase order turned into receipt lines: the list of open orders offered in the header's
// source-order box (採購單號, bsSkinDBComboBox2), and the import that runs when SOURCEID is
// assigned. The import fills the lines through the same assignments a clerk would make, so each
// line's field rules run; while it runs, ImportingOrder makes the product rules stand down, and
// the flag is cleared however the import ends.
//
// An import is all or nothing: when a line rule refuses half-way, an error stops it or the
// clerk cancels its progress box, the lines it appended are removed again and the header's
// values it changed (the order's provider) are put back, so the bill is as it was before.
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

    // A new bill: the source-order box offers the open orders of every provider.
    void newBillList();
    // The focus leaves the provider combo (wwDBLookupCombo1Exit), in any state: the box offers
    // the open orders of the header's provider.
    void wwDBLookupCombo1Exit();
    // The import of the order just assigned. An order whose lines are already on this bill, or
    // that a stored receipt names, is imported only when the clerk says so.
    void CDS_InstorageSOURCEIDValidate(Field& field);
    static QString alreadyOnThisBillQuestion(const QString& order)
    {
        return QStringLiteral("採購單 %1 已轉入本單,再次轉入將重複其明細,確定轉入?").arg(order);
    }
    static QString receivedBeforeQuestion(const QString& order, const QString& receipt)
    {
        return QStringLiteral("採購單 %1 已由進貨單 %2 轉入,再次轉入將重複進貨,確定轉入?").arg(order, receipt);
    }

    // wwDBLookupCombo1Exit.
    void registerCommands(CommandTable& commands);

private:
    void offer(const QStringList& orders);
    // The question to ask before importing `order` again; empty when it was not imported.
    QString importedBeforeQuestion(const QString& order);

    const BillContext& m_ctx;
    LineEntry& m_lineEntry;
};

}  // namespace tovra::bill
