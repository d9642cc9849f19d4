#include "bill/order_import.h"

#include "bill/bill_fields.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "bill/command_table.h"
#include "bill/line_entry.h"
#include "bill/rule_wiring.h"
#include "platform/db/statement.h"

namespace tovra::bill {

namespace {

// Open orders. Setting 0: an order with a line short of its ordered quantity, oldest first;
// setting 1: an order no receipt names yet, newest first.
const QString kOpenAll0 = QStringLiteral(
    "SELECT MASTERBILLID FROM BUYBILL_MASTER  WHERE DISABLE_FLAG = 'False' AND MASTERBILLID IN "
    "(SELECT MASTERBILLID FROM BUYBILL_SUB WHERE IN_QTY < QTY  ) order by  MASTERBILLID ");
const QString kOpenAll1 = QStringLiteral(
    "SELECT MASTERBILLID FROM BUYBILL_MASTER WHERE NOT EXISTS (SELECT * FROM TOVRA_MASTER WHERE SOURCEID = "
    "BUYBILL_MASTER.MASTERBILLID) AND DISABLE_FLAG = 'False' ORDER BY MASTERBILLID DESC");
const QString kOpenOf0 = QStringLiteral(
    "SELECT MASTERBILLID FROM BUYBILL_MASTER WHERE PROVIDER_ID = :PROVIDER_ID AND DISABLE_FLAG = 'False' "
    "AND MASTERBILLID IN (SELECT MASTERBILLID FROM BUYBILL_SUB WHERE IN_QTY < QTY) ORDER BY MASTERBILLID");
const QString kOpenOf1 = QStringLiteral(
    "SELECT MASTERBILLID FROM BUYBILL_MASTER WHERE PROVIDER_ID = :PROVIDER_ID AND DISABLE_FLAG = 'False' "
    "AND NOT EXISTS (SELECT * FROM TOVRA_MASTER WHERE SOURCEID = BUYBILL_MASTER.MASTERBILLID) "
    "ORDER BY MASTERBILLID DESC");

// The order's header (A), line (B) and product (C) side by side; a name read from the row is
// its first occurrence in that order. Every line not yet received with its gift, as entered.
const QString kOrderLines = QStringLiteral("SELECT a.*,b.*,c.* FROM BUYBILL_SUB B LEFT OUTER JOIN BUYBILL_MASTER A \n"
                                           "ON A.MASTERBILLID = B.MASTERBILLID \n"
                                           " left outer join product c \n"
                                           " on c.prod_id = b.prod_id \n"
                                           "WHERE A.MASTERBILLID = :MASTERBILLID ");
const QString kOrderProvider = QStringLiteral("AND A.PROVIDER_ID = :PROVIDER_ID ");
const QString kOrderOpen = QStringLiteral(
    "AND A.DISABLE_FLAG = 'False' AND B.IN_QTY < B.QTY + b.give_qty \norder by b.keyintime");

const QString kProgress = QStringLiteral("採購單轉入中...");
// A receipt stored before that names the order.
const QString kEarlierReceipt = QStringLiteral(
    "select first 1 MASTERBILLID from TOVRA_MASTER where SOURCEID = :SOURCEID and MASTERBILLID <> :MASTERBILLID "
    "order by MASTERBILLID");

enum class Copy { Value, Text };
struct LineCopy {
    const char* source;  // the order's column
    const QString& field;
    Copy copy;
};
// In this order: each assignment runs its field's rule, and later rules read what the earlier
// ones stored.
const LineCopy kCopies[] = {
    {"TEMPPRODID", lf::TEMPPRODID, Copy::Value},
    {"PROD_ID", lf::PROD_ID, Copy::Value},
    {"PROD_NAME", lf::PROD_NAME, Copy::Value},
    {"PROD_SCALE", lf::PROD_SCALE, Copy::Text},
    {"PROD_BARCODE", lf::PROD_BARCODE, Copy::Text},
    {"SALE_PRICE", lf::SALE_PRICE, Copy::Value},
    {"QTY", lf::QTY, Copy::Value},
    {"V_QTY", lf::V_QTY, Copy::Value},
    {"STD_COST", lf::STD_COST, Copy::Value},
    {"AMT", lf::AMT, Copy::Value},
    {"PACK1", lf::PACK1_NAME, Copy::Text},
    {"PACK2", lf::PACK2_NAME, Copy::Text},
    {"PACK1_QTY", lf::PACK1_QTY, Copy::Value},
    {"PACK2_QTY", lf::PACK2_QTY, Copy::Value},
    {"PD_ITEMID", lf::PD_ITEMID, Copy::Text},
    {"STOCK_QTY", lf::STOCK_QTY, Copy::Text},
    {"UNITNAME", lf::UNITNAME, Copy::Value},
    {"V_UNIT", lf::V_UNIT, Copy::Text},
    {"V_GIVE_QTY", lf::V_GIVE_QTY, Copy::Value},
    {"GIVE_QTY", lf::give_qty, Copy::Value},
    {"U_DIS", lf::U_DIS, Copy::Value},
    {"PACK_QTY", lf::PACK_QTY, Copy::Value},
    {"NOW_QTY", lf::OLD_QTY, Copy::Value},
};
// The last assignments by PROD_CODE: under the sales-package lookup B_PRICE comes last, so its
// rule derives V_PRICE from the list price and the copied discount.
// Each is read from the order's column of the same name.
const QString* const kTailPackUnit[] = {&lf::V_UNIT, &lf::V_QTY, &lf::B_PRICE, &lf::V_PRICE};
const QString* const kTailSalesPackage[] = {&lf::V_UNIT, &lf::V_QTY, &lf::V_PRICE, &lf::B_PRICE};

// The rows of the order read at once, so that no cursor stays open while the line rules run
// their own statements. They are kept as the engine sent them and a value is decoded only when
// the import reads it: a line takes a few dozen of the hundred-odd columns of the three tables.
class OrderRows {
public:
    // Every row of the executed statement s, which stays here to decode them.
    void take(db::Statement s)
    {
        for (int c = s.columnCount() - 1; c >= 0; --c)
            m_column.insert(s.column(c).name.toUpper(), c);  // from the end: the first wins
        const size_t limit = s.packedRowLimit();
        if (limit == 0) {
            // A blob column is read through the fetch's transaction: such rows are kept as values.
            QVariantList row;
            while (s.next()) {
                s.takeRow(row);
                m_values.push_back(std::move(row));
            }
        } else {
            // In chunks small enough to come from the heap the import before gave back, and
            // never copied as they grow.
            const size_t chunk = std::max(limit, size_t{64} * 1024);
            unsigned char* at = nullptr;
            size_t left = 0;
            for (;;) {
                if (left < limit) {
                    m_chunks.push_back(std::make_unique_for_overwrite<unsigned char[]>(chunk));
                    at = m_chunks.back().get();
                    left = chunk;
                }
                const size_t n = s.nextPacked(at);
                if (n == 0)
                    break;
                m_rows.push_back(at);
                at += n;
                left -= n;
            }
        }
        m_statement.emplace(std::move(s));
    }
    size_t count() const { return m_rows.empty() ? m_values.size() : m_rows.size(); }

    // The column read for a name; -1 when the tables do not carry it.
    int columnOf(const QString& name) const { return m_column.value(name.toUpper(), -1); }
    int columnOf(const char* name) const { return columnOf(QString::fromLatin1(name)); }
    // A column the tables do not carry reads as null, as a product missing from PRODUCT does.
    QVariant value(size_t row, int c) const
    {
        if (c < 0)
            return {};
        if (m_rows.empty())
            return m_values[row][c];
        return m_statement->unpackValue(m_rows[row], c);
    }
    QVariant value(size_t row, const char* name) const { return value(row, columnOf(name)); }

private:
    QHash<QString, int> m_column;  // upper-cased name -> first column of that name
    std::optional<db::Statement> m_statement;
    std::vector<std::unique_ptr<unsigned char[]>> m_chunks;  // the rows one after the other
    std::vector<const unsigned char*> m_rows;  // where each row begins
    std::vector<QVariantList> m_values;  // the rows, when they cannot be kept as sent
};

// One assignment of the per-line copy, its column and field found once per import rather than
// by name for every line.
struct ResolvedCopy {
    int column;
    Field* field;
    Copy copy;
};

QVariant asText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString && !v.isNull())
        return v;  // already the text, shared
    return QVariant(v.isValid() && !v.isNull() ? v.toString() : QString());
}

// The progress box of a long import, closed however the import ends.
class ImportProgress {
public:
    ImportProgress(Ui& ui, int total) : m_ui(ui), m_total(total), m_shown(total > OrderImport::kScreenful) { }
    ~ImportProgress()
    {
        if (m_shown && !m_closed) {
            try {
                m_ui.progress(kProgress, m_total, m_total);
            } catch (...) {
            }
        }
    }
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;
    // false: the clerk cancelled.
    bool step(int done)
    {
        if (!m_shown)
            return true;
        if (done >= m_total)
            m_closed = true;
        return m_ui.progress(kProgress, done, m_total);
    }

private:
    Ui& m_ui;
    int m_total;
    bool m_shown;
    bool m_closed = false;
};

// What the import changes, taken before it starts and put back when it does not finish: the
// lines it appended (known by their entry stamps, unique within a bill) and the header's values
// (the order's provider and what the provider rule copied with it).
class BillBefore {
public:
    BillBefore(const BillContext& ctx, const QString& assigning) : m_ctx(ctx), m_assigning(assigning)
    {
        RecordSet& h = ctx.header();
        for (int i = 0; i < h.fieldCount(); ++i)
            m_header.append(h.fieldAt(i).isCalculated() ? QVariant() : h.fieldAt(i).value());
        m_closeDay = ctx.state.ProviderCloseDay;
        m_model = ctx.model.get();
        RecordSet& lines = ctx.lines();
        m_recNo = lines.recNo();
    }
    void appended(const QString& stamp) { m_stamps.insert(stamp); }

    void restore()
    {
        RecordSet& lines = m_ctx.lines();
        // The line being filled when it stopped, then every line appended before it, in one
        // pass from the end (the lines may be sorted, so they need not be the last rows).
        if (lines.isEditing())
            lines.cancel();
        const int key = lines.fieldIndex(lf::KEYINTIME);
        for (int r = lines.rowCount() - 1; r >= 0 && !m_stamps.isEmpty(); --r) {
            const QString stamp = lines.valueAt(r, key).toString();
            if (!m_stamps.remove(stamp))
                continue;
            lines.setRecNo(r + 1);
            lines.deleteRecord();
        }
        if (m_recNo > 0 && m_recNo <= lines.rowCount())
            lines.setRecNo(m_recNo);
        restoreHeader();
    }

private:
    void restoreHeader()
    {
        RecordSet& h = m_ctx.header();
        if (!h.isEditing())
            return;
        for (int i = 0; i < h.fieldCount(); ++i) {
            Field& f = h.fieldAt(i);
            if (f.isCalculated() || f.value() == m_header[i] || f.name().compare(m_assigning, Qt::CaseInsensitive) == 0)
                continue;
            // Put back as it was, without the field's rule: the rules already ran for this value
            // once, and the provider rule would refuse the empty provider a bill starts with.
            const RuleSuspended withoutRule(f);
            f.setValue(m_header[i]);
        }
        m_ctx.state.ProviderCloseDay = m_closeDay;
        const FormControls before = m_model;
        m_ctx.model.update([&before](FormControls& m) {
            m.Label2 = before.Label2;
            m.bsSkinButton1Enabled = before.bsSkinButton1Enabled;
        });
    }

    const BillContext& m_ctx;
    QString m_assigning;
    QVariantList m_header;
    int m_closeDay;
    FormControls m_model;
    int m_recNo;
    QSet<QString> m_stamps;
};

double asNumber(const QVariant& v, const QString& field)
{
    // A null is no number: the order line is incomplete, and a 0 price would slip through.
    bool ok = false;
    const double d = v.isValid() && !v.isNull() ? v.toDouble(&ok) : 0.0;
    if (!ok)
        throw ConversionError(
            QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(v.toString(), field));
    return d;
}

}  // namespace

OrderImport::OrderImport(const BillContext& ctx, LineEntry& lineEntry) : m_ctx(ctx), m_lineEntry(lineEntry) { }

void OrderImport::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("wwDBLookupCombo1Exit"), [this] { wwDBLookupCombo1Exit(); });
}

// ---- the source-order list ----

QStringList OrderImport::openOrders(const std::optional<QString>& providerId)
{
    const int kind = m_ctx.settings.INCLOSE_TYPE;
    if (kind != 0 && kind != 1)
        return {};
    QStringList orders;
    db::Statement s = m_ctx.connections.conn1().prepare(providerId ? (kind == 0 ? kOpenOf0 : kOpenOf1)
                                                                   : (kind == 0 ? kOpenAll0 : kOpenAll1));
    if (providerId)
        s.bind(QStringLiteral("PROVIDER_ID"), *providerId);
    s.execute();
    while (s.next())
        orders.append(s.value(0).toString());
    return orders;
}

void OrderImport::offer(const QStringList& orders)
{
    m_ctx.model.update([&orders](FormControls& m) {
        m.bsSkinDBComboBox2 = orders;
        if (!orders.isEmpty())
            ++m.bsSkinDBComboBox2DropDowns;
    });
    if (!orders.isEmpty())
        m_ctx.ui.focus(QStringLiteral("bsSkinDBComboBox2"));
}

void OrderImport::newBillList()
{
    m_ctx.model.update([](FormControls& m) { m.bsSkinDBComboBox2.clear(); });
    offer(openOrders());
}

void OrderImport::wwDBLookupCombo1Exit()
{
    m_ctx.model.update([](FormControls& m) { m.bsSkinDBComboBox2.clear(); });
    RecordSet& h = m_ctx.header();
    const QString provider = h.isActive() && !h.isEmpty() ? h.field(hf::PROVIDER_ID).asString() : QString();
    offer(openOrders(provider));
}

// ---- the import ----

QString OrderImport::importedBeforeQuestion(const QString& order)
{
    // With repeated products refused, a second import stops at its first line by itself.
    if (order.isEmpty() || m_ctx.settings.INPDLINE == 1)
        return {};
    RecordSet& lines = m_ctx.lines();
    if (lines.isActive()) {
        const int source = lines.fieldIndex(lf::SOURCEID);
        for (int r = 0; r < lines.rowCount(); ++r)
            if (lines.valueAt(r, source).toString() == order)
                return alreadyOnThisBillQuestion(order);
    }
    const QString bill = m_ctx.header().field(hf::MASTERBILLID).asString();
    const QString earlier = m_ctx.connections.conn1()
                                .selectValue(
                                    kEarlierReceipt,
                                    {{QStringLiteral("SOURCEID"), order}, {QStringLiteral("MASTERBILLID"), bill}})
                                .toString();
    return earlier.isEmpty() ? QString() : receivedBeforeQuestion(order, earlier);
}

void OrderImport::CDS_InstorageSOURCEIDValidate(Field& field)
{
    // The same order imported twice doubles its lines without a word; the clerk decides, and a
    // reflexive Enter keeps the bill as it is.
    const QString question = importedBeforeQuestion(field.asString());
    if (!question.isEmpty() && !m_ctx.ui.confirmGivingUp(question))
        throw Abort();
    const OrderImportScope importing(m_ctx.state);
    m_lineEntry.orderImportBegins();
    RecordSet& h = m_ctx.header();
    RecordSet& lines = m_ctx.lines();
    const QString order = field.asString();
    const QString provider = h.field(hf::PROVIDER_ID).asString().trimmed();

    OrderRows read;
    {
        db::Statement s = m_ctx.connections.conn1().prepare(
            kOrderLines + (provider.isEmpty() ? QString() : kOrderProvider) + kOrderOpen);
        s.bind(QStringLiteral("MASTERBILLID"), order);
        if (!provider.isEmpty())
            s.bind(QStringLiteral("PROVIDER_ID"), h.field(hf::PROVIDER_ID).asString());
        s.execute();
        read.take(std::move(s));
    }

    BillBefore before(m_ctx, field.name());
    try {
        // A header without a provider takes the order's; the provider rule may refuse it (an
        // order that does not exist gives the empty provider, refused as unknown).
        if (provider.isEmpty())
            h.setValue(hf::PROVIDER_ID, read.count() == 0 ? QString() : read.value(0, "PROVIDER_ID").toString());

        const int total = int(read.count());
        ImportProgress progress(m_ctx.ui, total);
        const int prodCode = m_ctx.settings.PROD_CODE;
        Field& keyInTime = lines.field(lf::KEYINTIME);
        std::vector<ResolvedCopy> copies;
        copies.reserve(std::size(kCopies));
        for (const LineCopy& c : kCopies)
            copies.push_back({read.columnOf(c.source), &lines.field(c.field), c.copy});
        struct ResolvedTail {
            const QString* name;
            int column;
            Field* field;
        };
        std::vector<ResolvedTail> tail;
        if (prodCode == 0 || prodCode == 1)
            for (const QString* name : prodCode == 0 ? kTailPackUnit : kTailSalesPackage)
                tail.push_back({name, read.columnOf(*name), &lines.field(*name)});
        for (size_t r = 0; r < read.count(); ++r) {
            if (!progress.step(int(r)))
                throw Abort();
            lines.append();
            before.appended(keyInTime.asString());
            for (const ResolvedCopy& c : copies) {
                const QVariant v = read.value(r, c.column);
                c.field->setValue(c.copy == Copy::Value ? v : asText(v));
            }
            for (const ResolvedTail& t : tail) {
                const QVariant v = read.value(r, t.column);
                if (t.name == &lf::V_UNIT)
                    t.field->setValue(asText(v));
                else
                    t.field->setValue(asNumber(v, *t.name));
            }
        }
        progress.step(total);
    } catch (...) {
        before.restore();
        throw;
    }
}

}  // namespace tovra::bill
