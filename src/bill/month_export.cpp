#include "bill/month_export.h"

#include "bill/bill_fields.h"

#include <algorithm>

#include "platform/db/connection.h"
#include "platform/os/ui_port.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

namespace {

// The bill list's columns: what identifies a bill, who and what it came from, its money, and
// its bookkeeping, in the order a reader of the list looks for them.
const char* const kListFields[] = {
    "MASTERBILLID",    "BILL_DATE", "PROVIDER_ID", "PROVIDER_NAME", "EMPLOYEE_ID", "EMPLOYEE_NAME", "SOURCEID",
    "STOCK_ID",        "TAX_KIND",  "TOTAL_AMT",   "TOTAL_TAX",     "TFREE_AMT",   "TOTAL_MONEY",   "TOTAL_DISCOUNT",
    "TOTAL_DISCOUNT2", "SURPLUS",   "PAYED_AMT",   "ACC_DATE",      "INVOICE_NUM", "DEP_NO",        "PROJ_ID",
    "BUY_CLASS",       "FR_FLAG",   "NOTE",        "CHG_USER",      "CHG_DATE",
};

// The line's own columns after its bill's number, date and provider: the line grid's, then
// the product's category.
const char* const kLineBillFields[] = {"MASTERBILLID", "BILL_DATE", "PROVIDER_ID"};

// The window's captions of the fields the records leave without a label.
QString captionOf(const Field& f)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("PROJ_ID"), QStringLiteral("專案代號")},
        {QStringLiteral("TFREE_AMT"), QStringLiteral("免稅額")},
        {QStringLiteral("BUY_CLASS"), QStringLiteral("採購單別")},
        {QStringLiteral("PROVIDER_ID"), QStringLiteral("廠商代號")},
    };
    const QString label = f.displayLabel();
    return label == f.name() ? captions.value(f.name().toUpper(), label) : label;
}

QList<ExportField> fieldsOf(const RecordSet& rs, const QStringList& names)
{
    QList<ExportField> out;
    for (const QString& n : names)
        out.append({n, captionOf(rs.field(n))});
    return out;
}

QStringList names(const char* const* first, const char* const* last)
{
    QStringList out;
    for (auto it = first; it != last; ++it)
        out.append(QString::fromLatin1(*it));
    return out;
}

QStringList gridColumns()
{
    QStringList out;
    for (const char* c : lineGridColumns())
        out.append(QString::fromLatin1(c));
    return out;
}

// Widths a reader needs: a text field as wide as it holds (within reason), numbers as wide as
// a month's totals.
QList<TableColumn> tableColumns(const RecordSet& rs, const QList<ExportField>& fields)
{
    QList<TableColumn> out;
    for (const ExportField& e : fields) {
        const Field& f = rs.field(e.field);
        TableColumn c;
        c.title = e.title;
        const int titleWidth = int(e.title.size()) * 2 + 2;
        if (f.type() == FieldType::Text && !f.isCalculated()) {
            c.width = std::clamp(std::max(f.size(), titleWidth), 8, 40);
        } else {
            c.width = std::max(12, titleWidth);
            c.numberFormat = f.displayFormat();
        }
        out.append(c);
    }
    return out;
}

QStringList titlesOf(const QList<ExportField>& fields)
{
    QStringList out;
    for (const ExportField& e : fields)
        out.append(e.title);
    return out;
}

// The progress box of an export, gone however the export ends; true while the clerk lets it
// go on.
class ExportProgress {
public:
    ExportProgress(Ui& ui, int total) : m_ui(ui), m_total(std::max(1, total)) { m_ui.progress(kLabel, 0, m_total); }
    ~ExportProgress() { m_ui.progress(kLabel, m_total, m_total); }
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;
    bool step(int done)
    {
        // Asked every few hundred rows: the box is served a few times a second, the rows
        // thousands of times.
        if (done % 200 != 0 || done >= m_total)
            return true;
        return m_ui.progress(kLabel, done, m_total);
    }

private:
    static inline const QString kLabel = QStringLiteral("匯出中，請稍候...");
    Ui& m_ui;
    int m_total;
};

int countRows(db::Connection& conn, const BillScope& scope, const QString& sql)
{
    int n = 0;
    scope.forEachRow(conn, sql, [&n](db::Statement& s) { n += s.value(0).toInt(); });
    return n;
}

// Reads sql over scope and writes each row, as `shape` makes it of the statement's row.
ExportOutcome writeRows(db::Connection& conn, const BillScope& scope, const QString& countSql, const QString& sql,
                        TableFile& file, Ui& ui, const std::function<QVariantList(db::Statement&)>& shape)
{
    ExportOutcome out;
    ExportProgress progress(ui, countRows(conn, scope, countSql));
    try {
        scope.forEachRow(conn, sql, [&](db::Statement& s) {
            file.row(shape(s));
            if (!progress.step(++out.rows))
                throw ExportOutcome{out.rows, true};
        });
    } catch (const ExportOutcome& stopped) {
        return stopped;
    }
    file.finish();
    return out;
}

}  // namespace

QList<ExportField> billListFields(const RecordSet& header)
{
    return fieldsOf(header, names(std::begin(kListFields), std::end(kListFields)));
}

QList<ExportField> billLineFields(const RecordSet& lines)
{
    QStringList n = names(std::begin(kLineBillFields), std::end(kLineBillFields));
    n << gridColumns() << lf::PD_ITEMID;
    return fieldsOf(lines, n);
}

QList<ExportField> shownLineFields(const RecordSet& lines) { return fieldsOf(lines, gridColumns()); }

QVariant exportValue(const QString& field, const QVariant& value)
{
    if (field.compare(hf::TAX_KIND, Qt::CaseInsensitive) == 0) {
        static const QHash<QString, QString> kinds{{QStringLiteral("0"), QStringLiteral("外加")},
                                                   {QStringLiteral("1"), QStringLiteral("內含")},
                                                   {QStringLiteral("2"), QStringLiteral("免稅")}};
        return kinds.value(value.toString(), value.toString());
    }
    if (field.compare(hf::BUY_CLASS, Qt::CaseInsensitive) == 0) {
        static const QHash<QString, QString> classes{{QStringLiteral("U"), QStringLiteral("聯採")},
                                                     {QStringLiteral("S"), QStringLiteral("自進")}};
        return classes.value(value.toString(), value.toString());
    }
    return value;
}

ExportOutcome exportBillList(db::Connection& conn, const BillScope& scope, const RecordSet& header, const QString& path,
                             Ui& ui)
{
    const QList<ExportField> fields = billListFields(header);
    QStringList select;
    for (const ExportField& e : fields)
        select.append(QStringLiteral("m.") + e.field);
    const QString sql = QStringLiteral("select %1 from TOVRA_MASTER m where {scope} order by m.MASTERBILLID desc")
                            .arg(select.join(QStringLiteral(", ")));
    const QString count = QStringLiteral("select count(*) from TOVRA_MASTER m where {scope}");

    std::unique_ptr<TableFile> file = TableFile::create(path, QStringLiteral("進貨單 ") + scope.title());
    file->setColumns(tableColumns(header, fields));
    file->titleRow(titlesOf(fields));
    return writeRows(conn, scope, count, sql, *file, ui, [&fields](db::Statement& s) {
        QVariantList row;
        for (int i = 0; i < int(fields.size()); ++i)
            row.append(exportValue(fields[i].field, s.value(i)));
        return row;
    });
}

ExportOutcome exportBillLines(db::Connection& conn, const BillScope& scope, const RecordSet& lines, const QString& path,
                              Ui& ui)
{
    const QList<ExportField> fields = billLineFields(lines);
    // The bill's number, date and provider are its header's; the line number is counted
    // within each bill in the order of entry, as the grid numbers its lines.
    QStringList select;
    for (const ExportField& e : fields) {
        if (e.field == lf::RECID)
            continue;
        const bool ofBill = std::find(std::begin(kLineBillFields), std::end(kLineBillFields), e.field) !=
            std::end(kLineBillFields);
        select.append((ofBill ? QStringLiteral("m.") : QStringLiteral("s.")) + e.field);
    }
    const QString from = QStringLiteral("from TOVRA_MASTER m join TOVRA_SUB s on s.MASTERBILLID = m.MASTERBILLID "
                                        "where {scope}");
    const QString sql = QStringLiteral("select %1 %2 order by m.MASTERBILLID desc, s.KEYINTIME")
                            .arg(select.join(QStringLiteral(", ")), from);
    const QString count = QStringLiteral("select count(*) ") + from;

    std::unique_ptr<TableFile> file = TableFile::create(path, QStringLiteral("進貨明細 ") + scope.title());
    file->setColumns(tableColumns(lines, fields));
    file->titleRow(titlesOf(fields));
    QString bill;
    int lineNo = 0;
    return writeRows(conn, scope, count, sql, *file, ui, [&](db::Statement& s) {
        QVariantList row;
        int column = 0;
        for (const ExportField& e : fields) {
            if (e.field == lf::RECID) {
                const QString thisBill = s.value(0).toString();
                lineNo = thisBill == bill ? lineNo + 1 : 1;
                bill = thisBill;
                row.append(lineNo);
                continue;
            }
            row.append(exportValue(e.field, s.value(column++)));
        }
        return row;
    });
}

ExportOutcome exportShownBill(RecordSet& header, RecordSet& lines, const QString& path)
{
    const QString bill = header.isEmpty() ? QString() : header.field(hf::MASTERBILLID).asString();
    std::unique_ptr<TableFile> file = TableFile::create(path, QStringLiteral("進貨單 ") + bill);
    const QList<ExportField> lineFields = shownLineFields(lines);
    // The header as caption and value; the value column is as wide as the lines' first ones.
    QList<TableColumn> columns = tableColumns(lines, lineFields);
    columns[0].width = std::max(columns[0].width, 12);
    columns[1].width = std::max(columns[1].width, 24);
    columns[1].numberFormat.clear();
    file->setColumns(columns);
    for (const ExportField& e : billListFields(header)) {
        const Field& f = header.field(e.field);
        file->row({e.title, header.isEmpty() ? QVariant() : exportValue(e.field, f.value())});
    }
    file->row({});
    file->titleRow(titlesOf(lineFields));
    ExportOutcome out;
    if (lines.isActive()) {
        // Read through the rows rather than the cursor: the clerk's place in the grid stays.
        QList<int> index;
        for (const ExportField& e : lineFields)
            index.append(lines.fieldIndex(e.field));
        // The line being typed in too: the sheet is the bill as shown.
        lines.recordCount();
        for (int r = 0, n = lines.rowCount(); r < n; ++r, ++out.rows) {
            QVariantList row;
            for (qsizetype c = 0; c < index.size(); ++c)
                row.append(exportValue(lineFields[c].field, lines.valueAt(r, index[c])));
            file->row(row);
        }
    }
    file->finish();
    return out;
}

}  // namespace tovra::bill
