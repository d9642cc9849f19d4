#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class QTextDocument;

namespace tovra::db {
class Connection;
}

namespace tovra::demo {

// One line of the printed bill, in the unit the clerk entered it in.
struct BillReportLine {
    QString code;
    QString name;
    QVariant quantity;  // double, or null when the line has none
    QString unit;
    QVariant price;
    QVariant amount;
};

// What the report of one purchase-receipt bill shows, read from TOVRA_MASTER and TOVRA_SUB.
// Amounts stay QVariant so that a null prints as blank instead of 0.
struct BillReport {
    QString billId;
    QString billDate;
    QString providerId;
    QString providerName;
    QString stockId;
    QString stockName;
    QString employeeId;
    QString employeeName;
    QString note;
    QVariant totalAmt;
    QVariant totalTax;
    QVariant totalMoney;
    QVariant totalDiscount;  // from the provider's cash-discount percentage
    QVariant totalDiscount2;  // the allowance the clerk typed
    QVariant surplus;
    QList<BillReportLine> lines;  // in entry order
};

// Reads the bill's header and lines. nullopt when no header has that number.
// Throws tovra::db::DbError with the server's text.
std::optional<BillReport> readBillReport(db::Connection& conn, const QString& billId);

// Lays the report out in `doc` (cleared first): title, header block, line table, totals.
// Built with the cursor API, never as HTML, so a name holding "<" or "&" prints as typed.
void fillReportDocument(QTextDocument& doc, const BillReport& report);

// An amount as the report prints it: thousands grouped, two decimals; blank for null.
QString reportMoney(const QVariant& value);
// A quantity: as many decimals as it has (up to four), grouped; blank for null.
QString reportQuantity(const QVariant& value);

}  // namespace tovra::demo
