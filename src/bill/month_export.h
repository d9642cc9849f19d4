#pragma once
// The month's bills taken into a spreadsheet: the bill list (one row a header), the bill
// lines (one row a line, with its bill's number, date and provider), and the bill shown as one
// sheet (its header as caption and value, then its lines as the grid shows them). Columns are
// titled with the window's captions (the fields' labels); numbers stay numbers, in the
// window's display format; codes the window shows as words (the tax kind, the purchase class)
// are written as those words.
//
// The list and the lines are read from the database for a scope (bill_scope.h) on the
// connection handed in, and written as they are read, with a progress box the clerk can cancel:
// a month of thousands of bills is a long step. The bill shown is written from the window's
// records, as the clerk sees it, typing not yet saved included.
#include <QList>
#include <QString>

#include "bill/bill_scope.h"
#include "bill/table_file.h"

namespace tovra {
class RecordSet;
class Ui;
}  // namespace tovra
namespace tovra::db {
class Connection;
}

namespace tovra::bill {

// A column of an export: the field it shows and its title.
struct ExportField {
    QString field;
    QString title;
};

// The bill list's columns, the lines' columns, and the lines' columns of the bill shown (the
// line grid's), titled from the window's records.
QList<ExportField> billListFields(const RecordSet& header);
QList<ExportField> billLineFields(const RecordSet& lines);
QList<ExportField> shownLineFields(const RecordSet& lines);

// A field's value as the export writes it: numbers as numbers, the tax kind and the purchase
// class as the window's words for them, other texts as stored.
QVariant exportValue(const QString& field, const QVariant& value);

struct ExportOutcome {
    int rows = 0;  // rows written below the titles
    bool cancelled = false;  // the clerk stopped it: no file was made
};

// Each writes path (CSV or XLSX by its suffix). Throws ExportError for a refused write and
// DbError for a failed read; either way no file is left at path.
ExportOutcome exportBillList(db::Connection& conn, const BillScope& scope, const RecordSet& header, const QString& path,
                             Ui& ui);
ExportOutcome exportBillLines(db::Connection& conn, const BillScope& scope, const RecordSet& lines, const QString& path,
                              Ui& ui);
ExportOutcome exportShownBill(RecordSet& header, RecordSet& lines, const QString& path);

}  // namespace tovra::bill
