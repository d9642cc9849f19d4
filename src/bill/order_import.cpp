#include "bill/order_import.h"

#include "bill/bill_fields.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "bill/command_table.h"
#include "bill/line_arithmetic.h"
#include "bill/line_entry.h"
#include "bill/order_remaining.h"
#include "bill/rule_wiring.h"
#include "platform/db/statement.h"
#include "platform/files/texts.h"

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

// How far one order has come, in base units; a line received beyond its quantity counts as
// nothing still to come.
const QString kOrderProgress = QStringLiteral(
    "select sum(coalesce(QTY, 0) + coalesce(GIVE_QTY, 0)), sum(coalesce(IN_QTY, 0)), "
    "sum(maxvalue(coalesce(QTY, 0) + coalesce(GIVE_QTY, 0) - coalesce(IN_QTY, 0), 0)) "
    "from BUYBILL_SUB where MASTERBILLID = :MASTERBILLID");

// Whether order N, as the import would read it, has lines, open lines, and lines received at
// all. A line that says nothing of what was received is not taken for received in full.
const QString kOrderState = QStringLiteral(
    "select count(*), sum(iif(coalesce(b.IN_QTY, 0) < b.QTY + b.give_qty, 1, 0)), sum(iif(b.IN_QTY > 0, 1, 0)) "
    "from BUYBILL_SUB b join BUYBILL_MASTER a on a.MASTERBILLID = b.MASTERBILLID "
    "where a.MASTERBILLID = :MASTERBILLID and a.DISABLE_FLAG = 'False' ");

// What came free on the stored receipts of order N, by product (through the receipts' headers,
// which the index on SOURCEID finds).
const QString kGiftsReceived = QStringLiteral(
    "select s.PROD_ID, sum(coalesce(s.give_qty, 0)) from TOVRA_MASTER m "
    "join TOVRA_SUB s on s.MASTERBILLID = m.MASTERBILLID "
    "where m.SOURCEID = :SOURCEID and s.SOURCEID = :SOURCEID group by s.PROD_ID");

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
        m_cells.resize(size_t(s.columnCount()));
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
    // A row's column is decoded once however often the line reads it (its copy, its price
    // tail, what is still to come of it); valid until a column of another row is read.
    const QVariant& value(size_t row, int c) const
    {
        static const QVariant kNull;
        if (c < 0)
            return kNull;
        if (m_rows.empty())
            return m_values[row][c];
        Cell& cell = m_cells[size_t(c)];
        if (cell.row != row)
            decode(row, c, cell);
        return cell.value;
    }
    // A value put over the row as fetched: what is still to come of a line partly received.
    // Read back while the import is on that row.
    void set(size_t row, int c, const QVariant& v)
    {
        if (c < 0)
            return;
        if (m_rows.empty()) {
            m_values[row][c] = v;
            return;
        }
        value(row, c);
        m_cells[size_t(c)].value = v;
    }
    const QVariant& value(size_t row, const char* name) const { return value(row, columnOf(name)); }

private:
    // One column's value for the row being read, and the last text the column held.
    struct Cell {
        size_t row = SIZE_MAX;
        QVariant value;
        QString text;
        const char* utf8 = nullptr;  // in the rows' chunks, which live as long as the cell
        int length = -1;
    };

    void decode(size_t row, int c, Cell& cell) const
    {
        cell.row = row;
        db::Statement::PackedView view;
        if (!m_statement->viewPacked(m_rows[row], c, view)) {
            cell.value = m_statement->unpackValue(m_rows[row], c);
            return;
        }
        if (view.isNull) {
            cell.value = QVariant();
        } else if (!view.isText) {
            cell.value = view.real;
        } else {
            // Units, packs and names mostly repeat down an order: the text the row before had in
            // this column is shared rather than made again.
            if (view.length != cell.length || std::memcmp(view.utf8, cell.utf8, size_t(view.length)) != 0) {
                cell.text = QString::fromUtf8(view.utf8, view.length);
                cell.utf8 = view.utf8;
                cell.length = view.length;
            }
            cell.value = cell.text;
        }
    }

    QHash<QString, int> m_column;  // upper-cased name -> first column of that name
    std::optional<db::Statement> m_statement;
    std::vector<std::unique_ptr<unsigned char[]>> m_chunks;  // the rows one after the other
    std::vector<const unsigned char*> m_rows;  // where each row begins
    std::vector<QVariantList> m_values;  // the rows, when they cannot be kept as sent
    mutable std::vector<Cell> m_cells;  // by column
};

// What is still to come of the order lines partly received, put over each row before it is
// copied: the copy and the price tail then assign these values as they would the order's own,
// and each field's rule runs on them. The rate is the one the line's posting will use, so that
// the posted base quantities are the ones still to come: under the pack-unit lookup the
// product's pack table (the order line's own rate when it names no unit of it), otherwise the
// order line's own. Only under the pack-unit lookup can a line be switched to its base unit.
// Rows are taken in the order they were entered, as the gifts received are shared out so.
class RemainingLines {
public:
    RemainingLines(const OrderRows& read, int prodCode, QHash<QString, double> giftsReceived)
        : m_prodCode(prodCode)
        , m_giftsReceived(std::move(giftsReceived))
    {
        const auto at = [&read](const char* name) { return read.columnOf(name); };
        m_qty = at("QTY");
        m_give = at("GIVE_QTY");
        m_in = at("IN_QTY");
        m_vQty = at("V_QTY");
        m_vGive = at("V_GIVE_QTY");
        m_vUnit = at("V_UNIT");
        m_bPrice = at("B_PRICE");
        m_vPrice = at("V_PRICE");
        m_amt = at("AMT");
        m_unit = at("UNITNAME");
        m_pack1 = at("PACK1");
        m_pack1Qty = at("PACK1_QTY");
        m_pack2 = at("PACK2");
        m_pack2Qty = at("PACK2_QTY");
        m_prod = at("PROD_ID");
    }

    void bring(OrderRows& read, size_t r)
    {
        if (m_qty < 0 || m_in < 0)
            return;
        const auto number = [&](int c) { return NumberOrZero(read.value(r, c)); };
        const auto text = [&](int c) { return read.value(r, c).toString(); };
        OrderLineQuantities l;
        l.qty = number(m_qty);
        l.giveQty = number(m_give);
        l.inQty = number(m_in);
        l.vQty = number(m_vQty);
        l.vGiveQty = number(m_vGive);
        l.vUnit = text(m_vUnit);
        l.bPrice = number(m_bPrice);
        l.vPrice = number(m_vPrice);
        // The product's gift received goes to its order lines in the order they were entered.
        double& giftLeft = m_giftsReceived[text(m_prod)];
        l.giftReceived = std::min(giftLeft, l.giveQty);
        giftLeft -= l.giftReceived;
        if (m_prodCode == 0) {
            const LineUnits units{text(m_unit), text(m_pack1), number(m_pack1Qty), text(m_pack2), number(m_pack2Qty)};
            l.unitRate = BaseUnitsPerUnit(l.vUnit, units);
            if (!units.unitName.isEmpty())
                l.baseUnit = units.unitName;
        }
        const std::optional<RemainingLine> left = RemainingOf(l);
        if (!left)
            return;
        const auto put = [&read, r](int c, const QVariant& v) { read.set(r, c, v); };
        put(m_qty, left->qty);
        put(m_give, left->giveQty);
        put(m_vQty, left->vQty);
        put(m_vGive, left->vGiveQty);
        put(m_vUnit, left->vUnit);
        put(m_amt, left->amt);
        // A missing price stays missing: the tail refuses it as the order line's fault.
        if (!read.value(r, m_bPrice).isNull())
            put(m_bPrice, left->bPrice);
        if (!read.value(r, m_vPrice).isNull())
            put(m_vPrice, left->vPrice);
    }

private:
    int m_prodCode;
    QHash<QString, double> m_giftsReceived;
    int m_qty, m_give, m_in, m_vQty, m_vGive, m_vUnit, m_bPrice, m_vPrice, m_amt, m_unit, m_pack1, m_pack1Qty, m_pack2,
        m_pack2Qty, m_prod;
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

QList<OrderImport::Progress> OrderImport::progressOf(const QStringList& orders)
{
    QList<Progress> out;
    if (orders.isEmpty())
        return out;
    db::Statement s = m_ctx.connections.conn1().prepare(kOrderProgress);
    for (const QString& order : orders) {
        s.bind(QStringLiteral("MASTERBILLID"), order);
        s.execute();
        Progress p;
        if (s.next())
            p = {NumberOrZero(s.value(0)), NumberOrZero(s.value(1)), NumberOrZero(s.value(2))};
        while (s.next()) {
        }
        out.append(p);
    }
    return out;
}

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
    QList<QStringList> figures;
    for (const Progress& p : progressOf(orders))
        figures.append({files::floatToStr(p.ordered), files::floatToStr(p.received), files::floatToStr(p.remaining)});
    m_ctx.model.update([&orders, &figures](FormControls& m) {
        m.bsSkinDBComboBox2 = orders;
        m.bsSkinDBComboBox2Figures = figures;
        if (!orders.isEmpty())
            ++m.bsSkinDBComboBox2DropDowns;
    });
    if (!orders.isEmpty())
        m_ctx.ui.focus(QStringLiteral("bsSkinDBComboBox2"));
}

void OrderImport::newBillList()
{
    m_ctx.model.update([](FormControls& m) {
        m.bsSkinDBComboBox2.clear();
        m.bsSkinDBComboBox2Figures.clear();
    });
    offer(openOrders());
}

void OrderImport::wwDBLookupCombo1Exit()
{
    m_ctx.model.update([](FormControls& m) {
        m.bsSkinDBComboBox2.clear();
        m.bsSkinDBComboBox2Figures.clear();
    });
    RecordSet& h = m_ctx.header();
    const QString provider = h.isActive() && !h.isEmpty() ? h.field(hf::PROVIDER_ID).asString() : QString();
    offer(openOrders(provider));
}

// ---- the import ----

QHash<QString, double> OrderImport::giftsReceived(const QString& order)
{
    QHash<QString, double> out;
    db::Statement s = m_ctx.connections.conn1().prepare(kGiftsReceived);
    s.bind(QStringLiteral("SOURCEID"), order);
    s.execute();
    while (s.next())
        out.insert(s.value(0).toString(), NumberOrZero(s.value(1)));
    return out;
}

OrderImport::OrderState OrderImport::orderState(const QString& order)
{
    const QString provider = m_ctx.header().field(hf::PROVIDER_ID).asString();
    const bool ofProvider = !provider.trimmed().isEmpty();
    db::Statement s = m_ctx.connections.conn1().prepare(kOrderState + (ofProvider ? kOrderProvider : QString()));
    s.bind(QStringLiteral("MASTERBILLID"), order);
    if (ofProvider)
        s.bind(QStringLiteral("PROVIDER_ID"), provider);
    s.execute();
    OrderState state;
    if (s.next()) {
        state.lines = s.value(0).toInt();
        state.open = s.value(1).toInt();
        state.received = s.value(2).toInt();
    }
    while (s.next()) {
    }
    return state;
}

QString OrderImport::importedBeforeQuestion(const QString& order, const OrderState& state)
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
    // What is still to come is all an import brings once the receipts show in IN_QTY: taking it
    // in is no second receipt of the same goods. While nothing shows there, the earlier receipt
    // may not have been counted, and the clerk is asked.
    if (m_ctx.settings.ORDER_REMAINING && state.received > 0)
        return {};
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
    const OrderState state = field.asString().isEmpty() ? OrderState() : orderState(field.asString());
    // An order received in full has nothing more to come: taking its number is a mistake to
    // show, not an import of nothing.
    if (m_ctx.settings.ORDER_REMAINING && state.lines > 0 && state.open == 0) {
        m_ctx.ui.warning(fullyReceivedText(field.asString()));
        throw Abort();
    }
    // The same order imported twice doubles its lines without a word; the clerk decides, and a
    // reflexive Enter keeps the bill as it is.
    const QString question = importedBeforeQuestion(field.asString(), state);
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
    std::optional<RemainingLines> remaining;
    if (m_ctx.settings.ORDER_REMAINING)
        remaining.emplace(read, m_ctx.settings.PROD_CODE,
                          state.received > 0 ? giftsReceived(order) : QHash<QString, double>());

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
            if (remaining)
                remaining->bring(read, r);
            lines.append();
            before.appended(keyInTime.asString());
            for (const ResolvedCopy& c : copies) {
                const QVariant& v = read.value(r, c.column);
                if (c.copy == Copy::Value)
                    c.field->setValue(v);
                else
                    c.field->setValue(asText(v));
            }
            for (const ResolvedTail& t : tail) {
                const QVariant& v = read.value(r, t.column);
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
