/*
 * Applies the header's rules as events and field changes arrive: a new bill gets its defaults, a
 * provider, purchaser or project code brings its data, and the date entries are parsed and
 * checked. Database lookups go through conn1; results land in the header's fields and in the form
 * model that the controls show. A refusal warns and throws Abort, so nothing after it in the rule
 * runs. As an observer of the header, the object also passes row, state and value changes through
 * followHeader, which compares them with what was last shown and runs the control handlers just
 * for the differences.
 */
#include "bill/header_rules.h"

#include "bill/bill_fields.h"

#include <QRegularExpression>

#include "bill/order_import.h"
#include "platform/db/db_error.h"
#include "platform/files/texts.h"

namespace tovra::bill {

namespace {

// The greatest TEMPDEP_YYYYMMDD table name carries the closing date of new bills. The old UDF
// SUBSTR is not built in, and RDB$RELATION_NAME is padded: hence SUBSTRING of the trimmed name.
const QString kClosingDate = QStringLiteral(
    "select SUBSTRING(MAX(TRIM(RDB$RELATION_NAME)) FROM 9 FOR 8) from RDB$RELATIONS \n"
    "WHERE RDB$RELATION_NAME LIKE 'TEMPDEP_%' ");
// Unquoted column names come back in upper case, so the rule reads STATE and CLOSE_ACCDATE from
// the row whatever the spelling here.
const QString kProvider = QStringLiteral(
    "select PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC "
    "from PROVIDER where PROVIDER_ID = :PROVIDER_ID");
const QString kEmployee = QStringLiteral("select * from EMPLOYEE where EMPLOYEE_ID = :EMPLOYEE_ID");
const QString kProject = QStringLiteral("select PROJ_NAME from PROJ_ITEM where PROJ_ID = :PROJ_ID");

const QString kClosed = QStringLiteral("單據日期以關帳,不可修改,請洽系統設計師.");
const QString kNoProvider = QStringLiteral("廠商代號輸入錯誤..!");
const QString kStoppedProvider = QStringLiteral("廠商已列入停止往來..!");
const QString kNoEmployee = QStringLiteral("人員代號輸入錯誤..!");

QString shownDate(const Field& f)
{
    // A picker shows the column's text as a date; a text that is no date shows none.
    const QDate d = QDate::fromString(f.asString(), QStringLiteral("yyyy/MM/dd"));
    return d.isValid() ? files::formatDate(d) : QString();
}

}  // namespace

HeaderRules::HeaderRules(const BillContext& ctx, OrderImport& orderImport)
    : m_ctx(ctx)
    , m_orderImport(orderImport)
    , m_header(&ctx.header())
{
    // From here on the header calls this object, so the destructor has to take it off the list
    // again.
    m_header->addObserver(this);
}

HeaderRules::~HeaderRules()
{
    // recordSetDestroyed sets the pointer to null when the header goes first; there is then
    // nothing left to unregister from.
    if (m_header)
        m_header->removeObserver(this);
}

void HeaderRules::setMaskEdit1(const QString& text)
{
    m_ctx.model.update([&text](FormControls& m) { m.MaskEdit1 = text; });
}

void HeaderRules::setMaskEdit2(const QString& text)
{
    m_ctx.model.update([&text](FormControls& m) { m.MaskEdit2 = text; });
}

// Does not return: callers rely on the Abort to skip the assignments that follow a failed check.
void HeaderRules::refuse(const QString& message)
{
    m_ctx.ui.warning(message);
    throw Abort();
}

// ---- new bill ----

void HeaderRules::CDS_InstorageNewRecord()
{
    RecordSet& h = *m_header;
    const BillSettings& s = m_ctx.settings;
    const QString today = files::formatDate(m_ctx.today());
    h.setValue(hf::BILL_DATE, today);
    h.setValue(hf::ACC_DATE, today);
    // The entries are filled along with the fields because billDateAsTyped prefers the entry to
    // BILL_DATE: a date left there from the bill shown before would give the provider rule a wrong
    // starting point.
    setMaskEdit1(h.field(hf::BILL_DATE).asString());
    setMaskEdit2(h.field(hf::ACC_DATE).asString());
    h.setValue(hf::ACC_DATE, h.value(hf::BILL_DATE));
    h.setValue(hf::FLAG, QStringLiteral("寄賣進貨"));
    h.setValue(hf::STOCK_ID, s.STOCK_ID);
    h.setValue(hf::DEP_NO, s.dep_no);
    h.setValue(hf::STORE_ID, s.storeid);
    for (const QString* f : {&hf::TOTAL_AMT, &hf::TOTAL_TAX, &hf::TOTAL_MONEY})
        h.setValue(*f, 0.0);
    h.setValue(hf::EMPLOYEE_ID, s.userid);
    h.setValue(hf::FR_FLAG, QStringLiteral("自送"));
    h.setValue(hf::TOTAL_DISCOUNT, 0.0);
    h.setValue(hf::TOTAL_DISCOUNT2, 0.0);
    h.setValue(hf::PAYED_AMT, 0.0);
    h.setValue(hf::BUY_CLASS, m_ctx.identity.purchaseClass);
    h.setValue(hf::NOW_PAY, 0.0);
    h.setValue(hf::TFREE_AMT, 0.0);
    // Stays off until the provider rule has accepted a code, which turns it on again.
    m_ctx.model.update([](FormControls& m) { m.bsSkinButton1Enabled = false; });
    h.setValue(hf::BILL_KIND, m_ctx.identity.billKind);
    m_orderImport.newBillList();
    m_ctx.state.ImportingOrder = false;
    m_ctx.model.update([](FormControls& m) { m.bsSkinEdit1.clear(); });
    // Checked last, with the defaults already in the row; a refusal reaches the code that started
    // the new bill as an Abort.
    newBillClosingCheck(h.field(hf::BILL_DATE).asString());
}

// "TEMPDEP_" has 8 characters, so the query's substring begins at the ninth: TEMPDEP_20240131
// gives 20240131, returned here as 2024/01/31. With no such table MAX yields null, the text is
// empty, and the caller takes that as no closing date.
QString HeaderRules::newBillClosingDate()
{
    const QString digits = m_ctx.connections.conn1().selectValue(kClosingDate).toString();
    if (digits.isEmpty())
        return {};
    return digits.mid(0, 4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

// With a closing date of 2024/01/31, a bill of 2024/01/30 is refused and one of 2024/01/31 passes.
// The text comparison holds only while months and days keep their leading zeros.
void HeaderRules::newBillClosingCheck(const QString& billDate)
{
    const QString closing = newBillClosingDate();
    // Compared as text: both are "YYYY/MM/DD", and the closing day itself is still open.
    if (!closing.isEmpty() && billDate < closing)
        refuse(kClosed);
}

// ---- field rules ----

void HeaderRules::CDS_InstoragePROVIDER_IDValidate(Field& field)
{
    RecordSet& h = *m_header;
    db::Statement s = m_ctx.connections.conn1().prepare(kProvider);
    s.bind(QStringLiteral("PROVIDER_ID"), field.asString());
    s.execute();
    // The row is copied and the statement closed before any field is set, since setting TAX_KIND
    // runs a rule of its own. When no row is found the map is empty, and the empty PROVIDER_ID
    // below stands for an unknown code.
    const QVariantMap row = s.next() ? s.row() : QVariantMap();
    s.close();
    if (row.value(QStringLiteral("PROVIDER_ID")).toString().isEmpty()) {
        m_ctx.model.update([](FormControls& m) { m.bsSkinButton1Enabled = false; });
        refuse(kNoProvider);
    }
    // Only the text True stops a provider: that is how the provider file marks it, padded or not.
    if (files::flagIs(row.value(QStringLiteral("STATE")).toString(), QLatin1String("True")))
        refuse(kStoppedProvider);
    auto text = [&](const char* column) { return row.value(QString::fromLatin1(column)).toString(); };
    h.setValue(hf::PROVIDER_IDAC, text("PROVIDER_IDAC"));
    h.setValue(hf::PROVIDER_NAME, text("PROVIDER_NAME"));
    h.setValue(hf::TAX_KIND, text("TAX_KIND"));
    h.setValue(hf::PRICE_FLAG, text("PRICE_FLAG"));
    const QVariant discount = row.value(QStringLiteral("IDISCOUNT"));
    h.setValue(hf::IDISCOUNT, discount.isValid() ? discount : QVariant(100.0));
    // A blank or unreadable closing day becomes 31; no day of a month is greater, so the accounts
    // date then stays the bill date.
    const int closeDay = files::strToIntDef(text("CLOSE_ACCDATE").trimmed(), 31);
    m_ctx.state.ProviderCloseDay = closeDay;
    m_ctx.model.update([closeDay](FormControls& m) { m.Label2 = QString::number(closeDay); });
    h.setValue(hf::ACC_DATE, accountsDateFor(billDateAsTyped(), closeDay));
    m_ctx.model.update([](FormControls& m) { m.bsSkinButton1Enabled = true; });
}

QString HeaderRules::billDateAsTyped() const
{
    // The bill date reaches BILL_DATE only at the post: until then a new bill holds the date it
    // started with, and an accounts date worked out from that would lie before the bill's own
    // date. The entry's date, when it holds one, is the bill's date.
    if (const std::optional<QDate> typed = entryDate(m_ctx.model.get().MaskEdit1))
        return files::formatDate(*typed);
    return m_header->field(hf::BILL_DATE).asString();
}

// A provider closing on the 25th moves a bill of 2024/01/26 by 31 - 25 = 6 days to 2024/02/01,
// while one of 2024/01/25 keeps its date. Past the closing day, the day plus the shift is at least
// 32, so the result leaves the bill's month whatever its length. Text that is no date comes back
// unchanged.
QString HeaderRules::accountsDateFor(const QString& billDate, int closeDay)
{
    const QDate d = QDate::fromString(billDate, QStringLiteral("yyyy/MM/dd"));
    // A bill after the provider's closing day falls into the next account period.
    if (d.isValid() && d.day() > closeDay)
        return files::formatDate(d.addDays(31 - closeDay));
    return billDate;
}

void HeaderRules::CDS_InstorageEMPLOYEE_IDValidate(Field& field)
{
    db::Statement s = m_ctx.connections.conn1().prepare(kEmployee);
    s.bind(QStringLiteral("EMPLOYEE_ID"), field.asString());
    s.execute();
    if (!s.next())
        refuse(kNoEmployee);
    const QVariant name = s.value(QStringLiteral("EMPLOYEE_NAME"));
    s.close();
    m_header->setValue(hf::EMPLOYEE_NAME, name);
}

// Unlike the provider and purchaser rules, this one refuses nothing: it shows the name found for
// the code, and does so only while the header is being edited.
void HeaderRules::CDS_InstoragePROJ_IDValidate(Field& field)
{
    if (!m_header->isEditing())
        return;
    const QString name =
        m_ctx.connections.conn1().selectValue(kProject, {{QStringLiteral("PROJ_ID"), field.asString()}}).toString();
    m_ctx.model.update([&name](FormControls& m) { m.bsSkinEdit1 = name; });
}

// ---- the date entries ----

std::optional<QDate> HeaderRules::entryDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})/(\\d{1,2})/(\\d{1,2})\\s*$"));
    // The mask's placeholder counts as a blank: "2024/1_/5_" becomes "2024/1 /5 " and, trimmed
    // part by part, "2024/1/5". "2024/1_/__" ends in an empty day and fails the pattern.
    QString t = text;
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Blanks inside the month or the day ("2024/1 /5 ") are the mask's unfilled places.
    const QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    const QString compact = parts[0].trimmed() + QLatin1Char('/') + parts[1].trimmed() + QLatin1Char('/') +
        parts[2].trimmed();
    const QRegularExpressionMatch m = form.match(compact);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the digits; a day such as 2024/02/30 is turned away by the validity
    // test.
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString HeaderRules::entryDateText(const QString& text, Ui& ui)
{
    const std::optional<QDate> d = entryDate(text);
    if (!d) {
        ui.warning(QStringLiteral("'%1' 不是正確的日期 (YYYY/MM/DD)...!").arg(text));
        throw Abort();
    }
    return files::formatDate(*d);
}

// Acts on a new bill only. The date is parsed and checked before anything is written, so a refused
// one leaves ACC_DATE as it was. BILL_DATE is not set here.
void HeaderRules::MaskEdit1Exit()
{
    if (m_header->state() != DataSetState::Insert)
        return;
    const QString typed = m_ctx.model.get().MaskEdit1;
    const QString date = entryDateText(typed, m_ctx.ui);
    newBillClosingCheck(date);
    m_header->setValue(hf::ACC_DATE, date);
    setMaskEdit2(m_ctx.model.get().MaskEdit1);
}

void HeaderRules::bsSkinDBDateEdit1Change(const QString& shownDate)
{
    setMaskEdit1(shownDate);
    setMaskEdit2(m_ctx.model.get().MaskEdit1);
}

void HeaderRules::bsSkinDBDateEdit2Change(const QString& shownDate) { setMaskEdit2(shownDate); }

void HeaderRules::bsSkinDBRadioGroup1Change(const QString& arrivalMode)
{
    const bool consignee = arrivalMode == QStringLiteral("指寄");
    m_ctx.model.update([consignee](FormControls& m) { m.bsSkinGroupBox1Checked = consignee; });
}

void HeaderRules::dbSBtnEditClick()
{
    m_ctx.model.update([](FormControls& m) { m.bsSkinButton1Enabled = true; });
}

// ---- what follows the header ----

void HeaderRules::followHeader()
{
    // The flag turns away a nested call, which would compare against shown values that are only
    // partly brought up to date.
    if (m_following || !m_header || !m_header->isActive())
        return;
    m_following = true;
    const bool any = !m_header->isEmpty();
    const QString bill = any ? shownDate(m_header->field(hf::BILL_DATE)) : QString();
    const QString acc = any ? shownDate(m_header->field(hf::ACC_DATE)) : QString();
    const QString arrival = any ? m_header->field(hf::FR_FLAG).asString() : QString();
    // The bill date first: its picker sets both entries, and the accounts-date picker then puts
    // its own date back into the second.
    const bool billChanged = bill != m_shownBillDate;
    m_shownBillDate = bill;
    if (billChanged)
        bsSkinDBDateEdit1Change(bill);
    // A changed bill date forces this call even when the accounts date is the same. If the bill
    // moves from 2024/03/05 to 2024/03/06 with accounts date 2024/03/31, the handler above has
    // just put 2024/03/06 into the second entry, and this puts 2024/03/31 back.
    if (billChanged || acc != m_shownAccDate) {
        m_shownAccDate = acc;
        bsSkinDBDateEdit2Change(acc);
    }
    if (arrival != m_shownArrival) {
        m_shownArrival = arrival;
        bsSkinDBRadioGroup1Change(arrival);
    }
    m_following = false;
}

// Only a bill at rest can be copied: the bsSkinButton2 command tests this flag. A new bill starts
// in the bill-date entry, whose exit handler checks the date.
void HeaderRules::stateChanged(DataSetState state)
{
    const bool browsing = state == DataSetState::Browse;
    m_ctx.model.update([browsing](FormControls& m) { m.bsSkinButton2Enabled = browsing; });
    if (state == DataSetState::Insert)
        m_ctx.ui.focus(QStringLiteral("MaskEdit1"));
    followHeader();
}

}  // namespace tovra::bill
