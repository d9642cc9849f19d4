#include "bill/bill_save.h"

#include "bill/bill_fields.h"
#include "bill/rounding.h"

#include <QDate>
#include <charconv>
#include <cmath>

#include "platform/files/errors.h"
#include "platform/files/texts.h"

namespace tovra::bill {

namespace {

const char* const kMasterDelete = "delete from TOVRA_MASTER where MASTERBILLID = :MASTERBILLID";
const char* const kLinesDelete = "delete from TOVRA_SUB where MASTERBILLID = :MASTERBILLID";
const char* const kProductUpdate =
    "update PRODUCT set NEAR_INDATE = :NEAR_INDATE, P_LTCOST = :P_LTCOST where PROD_ID = :PROD_ID";

const char* const kHeaderInsert =
    "INSERT INTO TOVRA_MASTER(MASTERBILLID,BILL_DATE,"
    "EMPLOYEE_ID,EMPLOYEE_NAME,PROVIDER_ID,PROVIDER_NAME,SOURCEID,SOURCE_DATE,"
    "TOTAL_AMT,TOTAL_TAX,TOTAL_MONEY,NOW_PAY,TOTAL_DISCOUNT,SURPLUS,PAYED_AMT,"
    "STORE_ID,STOCK_ID,STOCK_NAME,FLAG,TAX_KIND,FR_FLAG,NOTE,PRICE_FLAG,REC_MEM,"
    "REC_ADD,REC_PHONE,CHG_DATE,CHG_USER,BUY_CLASS,INVOICE_NUM,BILL_KIND,IDISCOUNT,"
    "T_FLAG,ACC_DATE,PROJ_ID,TOTAL_DISCOUNT2,DEP_NO,PROVIDER_IDAC,TFREE_AMT)"
    " VALUES(:MASTERBILLID,:BILL_DATE,"
    ":EMPLOYEE_ID,:EMPLOYEE_NAME,:PROVIDER_ID,:PROVIDER_NAME,:SOURCEID,:SOURCE_DATE,"
    ":TOTAL_AMT,:TOTAL_TAX,:TOTAL_MONEY,:NOW_PAY,:TOTAL_DISCOUNT,:SURPLUS,:PAYED_AMT,"
    ":STORE_ID,:STOCK_ID,:STOCK_NAME,:FLAG,:TAX_KIND,:FR_FLAG,:NOTE,:PRICE_FLAG,:REC_MEM,"
    ":REC_ADD,:REC_PHONE,:CHG_DATE,:CHG_USER,:BUY_CLASS,:INVOICE_NUM,:BILL_KIND,:IDISCOUNT,"
    ":T_FLAG,:ACC_DATE,:PROJ_ID,:TOTAL_DISCOUNT2,:DEP_NO,:PROVIDER_IDAC,:TFREE_AMT) ";

const char* const kLineInsert =
    "Insert into TOVRA_SUB(MASTERBILLID,KEYINTIME,PROD_ID,PROD_NAME,"
    "PROD_SCALE,QTY,UNITNAME,STD_COST,AMT,BILL_DATE,STORE_ID,STOCK_ID,PROD_BARCODE,"
    "SOURCEID,TEMPPRODID,V_QTY,V_UNIT,V_PRICE,PACK1_QTY,PACK1_NAME,PACK2_QTY,"
    "PACK2_NAME,STOCK_QTY,PD_ITEMID,ORDER_QTY,ORDER_UNIT,DISCOUNT,REMARK,SALE_PRICE,"
    "CHG_DATE,CHG_USER,FLAG,PROVIDER_ID,PACK_QTY,BILL_KIND,give,give_qty,net_cost,U_DIS,"
    "B_PRICE,ACC_DATE,OLD_QTY,NEW_QTY,V_GIVE_QTY,O_STD,N_STD,O_AVG,N_AVG,FREE_TAX,FREE_AMT,TAX_KIND) VALUES "
    "(:MASTERBILLID,:KEYINTIME,:PROD_ID,:PROD_NAME,"
    ":PROD_SCALE,:QTY,:UNITNAME,:STD_COST,:AMT,:BILL_DATE,:STORE_ID,:STOCK_ID,:PROD_BARCODE,"
    ":SOURCEID,:TEMPPRODID,:V_QTY,:V_UNIT,:V_PRICE,:PACK1_QTY,:PACK1_NAME,:PACK2_QTY,"
    ":PACK2_NAME,:STOCK_QTY,:PD_ITEMID,:ORDER_QTY,:ORDER_UNIT,:DISCOUNT,:REMARK,:SALE_PRICE,"
    ":CHG_DATE,:CHG_USER,:FLAG,:PROVIDER_ID,:PACK_QTY,:BILL_KIND,:give,:give_qty,:net_cost,:U_DIS,"
    ":B_PRICE,:ACC_DATE,:OLD_QTY,:NEW_QTY,:V_GIVE_QTY,:O_STD,:N_STD,:O_AVG,:N_AVG,:FREE_TAX,:FREE_AMT,:TAX_KIND)";

const QString* const kHeaderAsIs[] = {
    &hf::MASTERBILLID, &hf::BILL_DATE, &hf::EMPLOYEE_ID, &hf::EMPLOYEE_NAME, &hf::PROVIDER_ID,    &hf::PROVIDER_NAME,
    &hf::TOTAL_AMT,    &hf::TOTAL_TAX, &hf::TOTAL_MONEY, &hf::NOW_PAY,       &hf::TOTAL_DISCOUNT, &hf::SURPLUS,
    &hf::PAYED_AMT,    &hf::STORE_ID,  &hf::STOCK_ID,    &hf::FLAG,          &hf::TAX_KIND,       &hf::FR_FLAG,
    &hf::PRICE_FLAG,   &hf::CHG_DATE,  &hf::CHG_USER,    &hf::BUY_CLASS};
const QString* const kHeaderText[] = {&hf::SOURCEID, &hf::SOURCE_DATE, &hf::STOCK_NAME,  &hf::NOTE,    &hf::REC_MEM,
                                      &hf::REC_ADD,  &hf::REC_PHONE,   &hf::INVOICE_NUM, &hf::PROJ_ID, &hf::DEP_NO};
const QString* const kHeaderReal0[] = {&hf::TOTAL_DISCOUNT2, &hf::TFREE_AMT};

const QString* const kLineAsIs[] = {&lf::MASTERBILLID, &lf::KEYINTIME, &lf::PROD_ID, &lf::V_PRICE,    &lf::DISCOUNT,
                                    &lf::CHG_DATE,     &lf::CHG_USER,  &lf::FLAG,    &lf::PROVIDER_ID};
const QString* const kLineText[] = {
    &lf::PROD_NAME,    &lf::PROD_SCALE, &lf::UNITNAME,   &lf::BILL_DATE, &lf::STORE_ID,   &lf::STOCK_ID,
    &lf::PROD_BARCODE, &lf::SOURCEID,   &lf::TEMPPRODID, &lf::V_UNIT,    &lf::PACK1_NAME, &lf::PACK2_NAME,
    &lf::STOCK_QTY,    &lf::PD_ITEMID,  &lf::ORDER_UNIT, &lf::REMARK,    &lf::give,       &lf::TAX_KIND};
const QString* const kLineReal0[] = {&lf::QTY,      &lf::STD_COST,   &lf::AMT,     &lf::V_QTY,   &lf::SALE_PRICE,
                                     &lf::give_qty, &lf::net_cost,   &lf::U_DIS,   &lf::B_PRICE, &lf::OLD_QTY,
                                     &lf::NEW_QTY,  &lf::V_GIVE_QTY, &lf::O_STD,   &lf::N_STD,   &lf::O_AVG,
                                     &lf::N_AVG,    &lf::FREE_TAX,   &lf::FREE_AMT};
const QString* const kLineReal1[] = {&lf::PACK1_QTY, &lf::PACK2_QTY, &lf::PACK_QTY};

// The parameters of a statement and the fields they come from, resolved once per save so that
// each line is bound by position, not looked up by name.
class Binder {
public:
    enum Kind { AsIs, Text, Real0, Real1, ZeroIfEmpty };

    Binder(db::Statement& st, RecordSet& rs) : m_st(st), m_rs(rs) { }

    template <size_t N> void add(const QString* const (&names)[N], Kind kind)
    {
        for (const QString* n : names)
            add(*n, kind);
    }
    void add(const QString& name, Kind kind)
    {
        for (int pos : m_st.parameterPositions(name))
            m_params.push_back({pos, m_rs.fieldByName(name).index(), kind});
    }

    QVariantList values() const
    {
        QVariantList out;
        out.reserve(qsizetype(m_params.size()));
        for (const Param& p : m_params)
            out.append(valueOf(p));
        return out;
    }
    // Binds the values of `row` straight into the statement's message, each as values()
    // would give it: the row's own value read where it is stored, a number as a double and a
    // text as it is, without a QVariant made per value.
    void bindRow(int row) const
    {
        PackedValue packed;
        for (const Param& p : m_params) {
            if (const QVariant* stored = m_rs.storedValueAt(row, p.field))
                bindValue(p, *stored);
            else if (m_rs.packedValueAt(row, p.field, packed))
                bindPacked(p, packed);  // a line as loaded: its bytes as the engine sent them
            else
                bindValue(p, m_rs.valueAt(row, p.field));
        }
    }
    int position(size_t i) const { return m_params[i].position; }

private:
    struct Param {
        int position;
        int field;
        Kind kind;
    };
    QVariant valueOf(const Param& p) const
    {
        const Field& f = m_rs.fieldAt(p.field);
        QVariant v = f.value();  // not const: returned as it is, moved out
        switch (p.kind) {
        case AsIs:
            return v;
        case Text:
            // A text field holds its text as such: sent as it is, shared, not copied.
            if (v.typeId() == QMetaType::QString && !v.isNull())
                return v;
            return textParam(f.isNull() ? QVariant() : QVariant(f.asString()));
        case Real0:
            return realParam(f, v, 0);
        case Real1:
            return realParam(f, v, 1);
        case ZeroIfEmpty:
            return v.isValid() ? v : QVariant(0.0);
        }
        return v;
    }

    void bindValue(const Param& p, const QVariant& v) const
    {
        const int type = v.typeId();
        switch (p.kind) {
        case ZeroIfEmpty:
            if (!v.isValid())
                return m_st.bindReal(p.position, 0.0);
            [[fallthrough]];
        case AsIs:
            if (type == QMetaType::Double)
                return m_st.bindReal(p.position, *static_cast<const double*>(v.constData()));
            if (type == QMetaType::QString)
                return m_st.bindText(p.position, *static_cast<const QString*>(v.constData()));
            if (!v.isValid())
                return m_st.bindNull(p.position);
            return m_st.bind(p.position, v);
        case Text:
            if (type == QMetaType::QString)
                return m_st.bindText(p.position, *static_cast<const QString*>(v.constData()));
            if (!v.isValid())
                return m_st.bindText(p.position, QStringView());
            return m_st.bindText(p.position, m_rs.fieldAt(p.field).toString(v));
        case Real0:
        case Real1: {
            const double whenNotANumber = p.kind == Real0 ? 0 : 1;
            if (type == QMetaType::Double)
                return m_st.bindReal(p.position,
                                     fifteenDigits(*static_cast<const double*>(v.constData()), whenNotANumber));
            return m_st.bindReal(p.position, realParam(m_rs.fieldAt(p.field), v, whenNotANumber));
        }
        }
    }

    // As bindValue, for a value of a line still held as loaded: a double of a real field, or
    // UTF-8 text of a text field, or null.
    void bindPacked(const Param& p, const PackedValue& v) const
    {
        switch (p.kind) {
        case ZeroIfEmpty:
            if (v.kind == PackedValue::Null)
                return m_st.bindReal(p.position, 0.0);
            [[fallthrough]];
        case AsIs:
            if (v.kind == PackedValue::Real)
                return m_st.bindReal(p.position, v.real);
            if (v.kind == PackedValue::Utf8)
                return m_st.bindUtf8(p.position, v.utf8, v.length);
            return m_st.bindNull(p.position);
        case Text:
            if (v.kind == PackedValue::Utf8)
                return m_st.bindUtf8(p.position, v.utf8, v.length);
            if (v.kind == PackedValue::Null)
                return m_st.bindText(p.position, QStringView());
            return m_st.bindText(p.position, m_rs.fieldAt(p.field).toString(v.real));
        case Real0:
        case Real1: {
            const double whenNotANumber = p.kind == Real0 ? 0 : 1;
            if (v.kind == PackedValue::Real)
                return m_st.bindReal(p.position, fifteenDigits(v.real, whenNotANumber));
            if (v.kind == PackedValue::Null)
                return m_st.bindReal(p.position, whenNotANumber);
            return m_st.bindReal(p.position,
                                 realParam(m_rs.fieldAt(p.field), QString::fromUtf8(v.utf8, v.length), whenNotANumber));
        }
        }
    }

    db::Statement& m_st;
    RecordSet& m_rs;
    std::vector<Param> m_params;
};

void addLineParams(Binder& b)
{
    b.add(kLineAsIs, Binder::AsIs);
    b.add(kLineText, Binder::Text);
    b.add(kLineReal0, Binder::Real0);
    b.add(kLineReal1, Binder::Real1);
    b.add(lf::ORDER_QTY, Binder::ZeroIfEmpty);
}

// Display updates of the lines stay off while the save walks them, however it ends.
class ControlsOff {
public:
    explicit ControlsOff(RecordSet& rs) : m_rs(rs) { m_rs.disableControls(); }
    ~ControlsOff() { m_rs.enableControls(); }

private:
    RecordSet& m_rs;
};

// The line cursor comes back to where the clerk left it.
class KeepPosition {
public:
    explicit KeepPosition(RecordSet& rs) : m_rs(rs), m_recNo(rs.recNo()) { }
    ~KeepPosition()
    {
        if (m_recNo > 0 && m_rs.isActive() && !m_rs.isEmpty())
            m_rs.setRecNo(m_recNo);
    }

private:
    RecordSet& m_rs;
    int m_recNo;
};

// The header's parameter values by position, as the save sends them.
QVariantList headerValues(db::Statement& st, RecordSet& header, const SaveOptions& o)
{
    Binder head(st, header);
    head.add(kHeaderAsIs, Binder::AsIs);
    head.add(kHeaderText, Binder::Text);
    head.add(kHeaderReal0, Binder::Real0);
    QVariantList out(st.parameterNames().size());
    const QVariantList v = head.values();
    for (int i = 0; i < v.size(); ++i)
        out[head.position(size_t(i))] = v[i];
    auto set = [&](const char* name, const QVariant& value) {
        for (int pos : st.parameterPositions(QString::fromLatin1(name)))
            out[pos] = value;
    };
    const QVariant idiscount = header.value(hf::IDISCOUNT);
    set("IDISCOUNT", idiscount.isValid() ? idiscount : QVariant(100.0));
    const QString idac = header.field(hf::PROVIDER_IDAC).asString();
    set("PROVIDER_IDAC", idac.isEmpty() ? header.field(hf::PROVIDER_ID).asString() : idac);
    set("BILL_KIND", o.billKind);
    set("T_FLAG", QStringLiteral("S"));
    set("ACC_DATE", o.accountsDate);
    return out;
}

// |d| rounded to 15 significant digits without writing its text, for the magnitudes a bill's
// numbers have: p = a * 10^k scaled into [10^14, 10^15) is within 1/16 of the exact product
// (10^k is exact up to 10^22), so when p lies clear of a half its nearest whole number is the
// exact product's 15 digits, and that number over 10^k (both exact, divided with one rounding)
// is the double the 15-digit text reads back as. False when the text must decide: a is out of
// range or p too near a half (a tie of the exact value among them).
bool roundedInWholeNumbers(double a, double& out)
{
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMaxTen = 22;
    if (!(a >= 1e-8 && a < 1e15))
        return false;
    // The decimal exponent from the binary one (1233 / 4096 is just below log10 2), put right
    // by the product itself.
    int k = 14 - ((std::ilogb(a) * 1233) >> 12);
    if (k < 0 || k > kMaxTen)
        return false;
    double p = a * kTens[k];
    if (p >= 1e15 && k > 0)
        p = a * kTens[--k];
    else if (p < 1e14 && k < kMaxTen)
        p = a * kTens[++k];
    if (!(p >= 1e14 && p < 1e15))
        return false;
    const double whole = std::nearbyint(p);
    if (std::fabs(p - whole) > 0.4)
        return false;
    out = whole / kTens[k];
    return true;
}

}  // namespace

BillNumberTaken::BillNumberTaken(const QString& billId)
    : db::DbError(QStringLiteral("單據號碼 %1 已存在，單據未存檔...!").arg(billId), -803)
{
}

double fifteenDigits(double d, double whenNotANumber)
{
    if (!std::isfinite(d))
        return whenNotANumber;  // its text ("NAN", "INF") is no number
    if (d == 0)
        return 0;  // the text is "0", so -0 goes as 0
    // A whole number below 10^15 has at most 15 digits: its text gives it back unchanged.
    if (std::fabs(d) < 1e15 && std::trunc(d) == d)
        return d;
    // A price or quantity of up to six decimals below 10^9: d is the double nearest to the
    // decimal k / 10^6 of at most 15 digits, and that decimal is what d rounds to at 15 digits,
    // so its text gives d back. The check by division is exact, so a d that merely comes close
    // is left to the text below.
    constexpr double kMillion = 1e6;
    if (std::fabs(d) < 1e9) {
        const double k = std::nearbyint(d * kMillion);
        if (k / kMillion == d)
            return d;
    }
    if (double rounded = 0; roundedInWholeNumbers(std::fabs(d), rounded))
        return std::copysign(rounded, d);
    char buf[40];
    // The shortest text that reads back as d: when it has at most 15 digits, rounding to 15
    // changes nothing. Only values such as 0.1 + 0.2 or 1/3 need the rounding done.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    int digits = 0;
    for (const char* c = buf; c != r.ptr && *c != 'e'; ++c)
        digits += (*c >= '0' && *c <= '9');
    if (digits <= 15)
        return d;
    r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 14);
    double out = 0;
    // Near the largest double the rounded text is beyond it, and such a text is no number.
    if (std::from_chars(buf, r.ptr, out, std::chars_format::scientific).ec != std::errc())
        return whenNotANumber;
    return out;
}

QVariant textParam(const QVariant& v) { return v.isValid() ? QVariant(v.toString()) : QVariant(QString()); }

double realParam(const Field& f, const QVariant& v, double whenNotANumber)
{
    if (!v.isValid())
        return whenNotANumber;
    if (v.typeId() == QMetaType::Double)
        return fifteenDigits(v.toDouble(), whenNotANumber);
    const QString text = v.typeId() == QMetaType::Double ? files::floatToStr(v.toDouble()) : f.toString(v);
    try {
        return files::strToFloat(text);
    } catch (const files::Error&) {
        return whenNotANumber;
    }
}

QStringList saveStatements()
{
    return {QString::fromLatin1(kMasterDelete), QString::fromLatin1(kLinesDelete), QString::fromLatin1(kHeaderInsert),
            QString::fromLatin1(kLineInsert), QString::fromLatin1(kProductUpdate)};
}

int storableLines(RecordSet& lines)
{
    if (!lines.isActive())
        return 0;
    const int prodId = lines.fieldIndex(lf::PROD_ID);
    int n = 0;
    lines.recordCount();  // all rows fetched
    for (int row = 0; row < lines.rowCount(); ++row)
        if (!lines.valueAt(row, prodId).toString().isEmpty())
            ++n;
    return n;
}

SaveResult saveBill(db::Connection& conn2, RecordSet& header, RecordSet& lines, const SaveOptions& o)
{
    SaveResult result;
    const QString billId = header.field(hf::MASTERBILLID).asString();
    const QString billDate = header.field(hf::BILL_DATE).asString();

    // A transaction left open by anything before must not swallow this bill: it is ended here,
    // and the guard rolls this one back if any statement fails.
    if (conn2.inTransaction())
        conn2.rollback();
    db::TransactionGuard tx(conn2);

    db::Statement delMaster = conn2.prepare(QString::fromLatin1(kMasterDelete));
    db::Statement delSub = conn2.prepare(QString::fromLatin1(kLinesDelete));
    db::Statement insMaster = conn2.prepare(QString::fromLatin1(kHeaderInsert));
    db::Statement insSub = conn2.prepare(QString::fromLatin1(kLineInsert));
    db::Statement updProduct = conn2.prepare(QString::fromLatin1(kProductUpdate));

    // An edited bill replaces what is stored under its number. A new one must not: should its
    // number be taken, the stored bill is another clerk's, and the key refuses the insert below.
    if (!o.newBill) {
        delMaster.bind(QStringLiteral("MASTERBILLID"), billId);
        delMaster.execute();
        delSub.bind(QStringLiteral("MASTERBILLID"), billId);
        delSub.execute();
    }

    const QVariantList head = headerValues(insMaster, header, o);
    for (int i = 0; i < head.size(); ++i)
        insMaster.bind(i, head[i]);
    try {
        insMaster.execute();
    } catch (const db::DbError& e) {
        if (o.newBill && e.isDuplicateKey())
            throw BillNumberTaken(billId);
        throw;
    }

    Binder line(insSub, lines);
    addLineParams(line);
    const int kindAt = insSub.parameterPositions(QStringLiteral("BILL_KIND")).value(0);
    const int accAt = insSub.parameterPositions(QStringLiteral("ACC_DATE")).value(0);
    // Bound by position on every line: a name is looked up in the statement's whole list.
    const int dateAt = updProduct.parameterPositions(QStringLiteral("NEAR_INDATE")).value(0);
    const int costAt = updProduct.parameterPositions(QStringLiteral("P_LTCOST")).value(0);
    const int codeAt = updProduct.parameterPositions(QStringLiteral("PROD_ID")).value(0);
    const int prodId = lines.fieldIndex(lf::PROD_ID);
    const int stdCost = lines.fieldIndex(lf::STD_COST);
    {
        ControlsOff off(lines);
        KeepPosition keep(lines);
        if (!lines.isEmpty()) {
            // As any move does, this first finishes a line still being edited; the walk below
            // reads the lines where they are stored and moves the cursor no more.
            lines.first();
            lines.recordCount();  // every line fetched
            for (int row = 0; row < lines.rowCount(); ++row) {
                const QVariant* storedCode = lines.storedValueAt(row, prodId);
                const QString code = storedCode && storedCode->typeId() == QMetaType::QString
                    ? *static_cast<const QString*>(storedCode->constData())
                    : lines.fieldAt(prodId).toString(lines.valueAt(row, prodId));
                if (code.isEmpty())
                    continue;
                line.bindRow(row);
                insSub.bindText(kindAt, o.billKind);
                insSub.bindText(accAt, o.accountsDate);
                insSub.execute();
                ++result.linesStored;
                const QVariant* storedCost = lines.storedValueAt(row, stdCost);
                const double cost = realParam(lines.fieldAt(stdCost),
                                              storedCost ? *storedCost : lines.valueAt(row, stdCost), 0);
                if (roundHalfEven(cost) != 0) {
                    updProduct.bindText(dateAt, billDate);
                    updProduct.bindReal(costAt, cost);
                    updProduct.bindText(codeAt, code);
                    updProduct.execute();
                    ++result.productsUpdated;
                }
            }
        }
    }

    if (o.AUTO_DEL_BUY == 0) {
        conn2.execute(QStringLiteral("delete from BUYBILL_MASTER where masterbillid = :masterbillid"),
                      {{QStringLiteral("masterbillid"), header.field(hf::SOURCEID).asString()}});
    }
    tx.commit();
    return result;
}

QString headerInsertStatement() { return QString::fromLatin1(kHeaderInsert); }

QVariantList headerParameterRow(db::Connection& conn, RecordSet& header, const SaveOptions& o)
{
    db::Statement st = conn.prepare(headerInsertStatement());
    return headerValues(st, header, o);
}

QString lineInsertStatement() { return QString::fromLatin1(kLineInsert); }

QList<QVariantList> lineParameterRows(db::Connection& conn, RecordSet& lines, const SaveOptions& o)
{
    db::Statement st = conn.prepare(lineInsertStatement());
    Binder b(st, lines);
    addLineParams(b);
    const int kind = st.parameterPositions(QStringLiteral("BILL_KIND")).value(0);
    const int acc = st.parameterPositions(QStringLiteral("ACC_DATE")).value(0);
    QList<QVariantList> rows;
    lines.first();
    while (!lines.eof()) {
        QVariantList byPosition(st.parameterNames().size());
        const QVariantList v = b.values();
        for (int i = 0; i < v.size(); ++i)
            byPosition[b.position(size_t(i))] = v[i];
        byPosition[kind] = o.billKind;
        byPosition[acc] = o.accountsDate;
        rows.append(byPosition);
        lines.next();
    }
    return rows;
}

}  // namespace tovra::bill
