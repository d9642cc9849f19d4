#pragma once
// Writing one bill to the database: its stored header and lines are replaced by what is in
// memory, the products' latest receipt date and cost are kept current, and under a setting the
// purchase order the bill came from loses its header. All of it is one transaction on
// connection 2, so other clerks see either the whole old bill or the whole new one.
#include <QString>
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

struct SaveOptions {
    QString billKind = QStringLiteral("寄賣");
    int AUTO_DEL_BUY = 1;
    // The date the accounts-date picker shows, "YYYY/MM/DD".
    QString accountsDate;
    // A new bill is inserted, never written over a stored bill of the same number.
    bool newBill = false;
};

// A new bill whose number a stored bill already has: nothing was written.
class BillNumberTaken : public db::DbError {
public:
    explicit BillNumberTaken(const QString& billId);
};

struct SaveResult {
    int linesStored = 0;
    int productsUpdated = 0;
};

// The statements a save prepares on connection 2, to have them prepared before the first save.
QStringList saveStatements();

// The number of lines the save would store (those with a product).
int storableLines(RecordSet& lines);

// Saves the current header record and every line of `lines`. Throws DbError with the server's
// text when a statement fails; the transaction is then rolled back, so nothing of the bill is
// half-written and no transaction stays open. The caller makes sure there is a line to store.
SaveResult saveBill(db::Connection& conn2, RecordSet& header, RecordSet& lines, const SaveOptions& options);

// The header insert and its parameter values by position as the save sends them, and the line
// insert and, for each line, its parameter values by position as the save sends them
// (used to measure the save against the same rows inserted bare).
QString headerInsertStatement();
QVariantList headerParameterRow(db::Connection& conn, RecordSet& header, const SaveOptions& options);
QString lineInsertStatement();
QList<QVariantList> lineParameterRows(db::Connection& conn, RecordSet& lines, const SaveOptions& options);

// Parameter values as the save sends them.
QVariant textParam(const QVariant& v);  // null gives ""
double realParam(const Field& f, const QVariant& v, double whenNotANumber);  // through its 15-digit text
// A number as its 15-significant-digit text reads back (what realParam does to a double).
double fifteenDigits(double d, double whenNotANumber);

}  // namespace tovra::bill
