#include "bill/header_rules.h"

#include <QRegularExpression>

#include "bill/bill_form.h"
#include "bill/bill_save.h"
#include "bill/line_entry.h"
#include "bill/rounding.h"
#include "bill/totals.h"
#include "platform/db/db_error.h"
#include "platform/files/texts.h"

namespace tovra::bill {

namespace {

// The greatest TEMPDEP_YYYYMMDD table name carries the closing date of new bills. The old UDF
// SUBSTR is not built in, and RDB$RELATION_NAME is padded: hence SUBSTRING of the trimmed name.
const QString kClosingDate = QStringLiteral(
    "select SUBSTRING(MAX(TRIM(RDB$RELATION_NAME)) FROM 9 FOR 8) from RDB$RELATIONS \n"
    "WHERE RDB$RELATION_NAME LIKE 'TEMPDEP_%' ");
const QString kProvider = QStringLiteral(
    "select PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, PROVIDER_IDAC "
    "from PROVIDER where PROVIDER_ID = :PROVIDER_ID");
const QString kEmployee = QStringLiteral("select * from EMPLOYEE where EMPLOYEE_ID = :EMPLOYEE_ID");
const QString kProject = QStringLiteral("select PROJ_NAME from PROJ_ITEM where PROJ_ID = :PROJ_ID");

const QString kClosed = QStringLiteral("單據日期以關帳,不可修改,請洽系統設計師.");
const QString kNoProvider = QStringLiteral("廠商代號輸入錯誤..!");
const QString kStoppedProvider = QStringLiteral("廠商已列入停止往來..!");
const QString kNoEmployee = QStringLiteral("人員代號輸入錯誤..!");
const QString kNoTaxKind = QStringLiteral("稅別未設置..!");
const QString kNoStock = QStringLiteral("分倉代號未選擇...!");
const QString kNoLines = QStringLiteral("單據沒有商品明細，無法存檔...!");

QString shownDate(const Field& f)
{
    // A picker shows the column's text as a date; a text that is no date shows none.
    const QDate d = QDate::fromString(f.asString(), QStringLiteral("yyyy/MM/dd"));
    return d.isValid() ? files::formatDate(d) : QString();
}

}  // namespace

HeaderRules::HeaderRules(BillForm& form, BillNumbering& numbering)
    : m_form(form)
    , m_numbering(numbering)
    , m_header(&form.records().CDS_Instorage)
{
    RecordSet& h = *m_header;
    h.field(QStringLiteral("BILL_DATE")).setOnValidate([this](Field& f) {
        m_numbering.CDS_InstorageBILL_DATEValidate(f);
    });
    h.field(QStringLiteral("PROVIDER_ID")).setOnValidate([this](Field& f) { CDS_InstoragePROVIDER_IDValidate(f); });
    h.field(QStringLiteral("EMPLOYEE_ID")).setOnValidate([this](Field& f) { CDS_InstorageEMPLOYEE_IDValidate(f); });
    h.field(QStringLiteral("PROJ_ID")).setOnValidate([this](Field& f) { CDS_InstoragePROJ_IDValidate(f); });
    h.addObserver(this);
}

HeaderRules::~HeaderRules()
{
    if (m_header)
        m_header->removeObserver(this);
}

void HeaderRules::refuse(const QString& message)
{
    m_form.ui().warning(message);
    throw Abort();
}

// ---- new bill ----

void HeaderRules::CDS_InstorageNewRecord()
{
    RecordSet& h = *m_header;
    const BillSettings& s = m_form.settings();
    const QString today = files::formatDate(m_form.today());
    h.setValue(QStringLiteral("BILL_DATE"), today);
    h.setValue(QStringLiteral("ACC_DATE"), today);
    m_form.setMaskEdit1(h.field(QStringLiteral("BILL_DATE")).asString());
    m_form.setMaskEdit2(h.field(QStringLiteral("ACC_DATE")).asString());
    h.setValue(QStringLiteral("ACC_DATE"), h.value(QStringLiteral("BILL_DATE")));
    h.setValue(QStringLiteral("FLAG"), QStringLiteral("寄賣進貨"));
    h.setValue(QStringLiteral("STOCK_ID"), s.STOCK_ID);
    h.setValue(QStringLiteral("DEP_NO"), s.dep_no);
    h.setValue(QStringLiteral("STORE_ID"), s.storeid);
    for (const char* f : {"TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY"})
        h.setValue(QString::fromLatin1(f), 0.0);
    h.setValue(QStringLiteral("EMPLOYEE_ID"), s.userid);
    h.setValue(QStringLiteral("FR_FLAG"), QStringLiteral("自送"));
    h.setValue(QStringLiteral("TOTAL_DISCOUNT"), 0.0);
    h.setValue(QStringLiteral("TOTAL_DISCOUNT2"), 0.0);
    h.setValue(QStringLiteral("PAYED_AMT"), 0.0);
    h.setValue(QStringLiteral("BUY_CLASS"), m_form.purchaseClass());
    h.setValue(QStringLiteral("NOW_PAY"), 0.0);
    h.setValue(QStringLiteral("TFREE_AMT"), 0.0);
    m_form.updateModel([](BillForm::Model& m) { m.bsSkinButton1Enabled = false; });
    h.setValue(QStringLiteral("BILL_KIND"), m_form.billKind());
    m_form.orderImport().newBillList();
    m_form.state().ImportingOrder = false;
    m_form.updateModel([](BillForm::Model& m) { m.bsSkinEdit1.clear(); });
    newBillClosingCheck(h.field(QStringLiteral("BILL_DATE")).asString());
}

QString HeaderRules::newBillClosingDate()
{
    const QString digits = m_form.connections().conn1().selectValue(kClosingDate).toString();
    if (digits.isEmpty())
        return {};
    return digits.mid(0, 4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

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
    db::Statement s = m_form.connections().conn1().prepare(kProvider);
    s.bind(QStringLiteral("PROVIDER_ID"), field.asString());
    s.execute();
    const QVariantMap row = s.next() ? s.row() : QVariantMap();
    s.close();
    if (row.value(QStringLiteral("PROVIDER_ID")).toString().isEmpty()) {
        m_form.updateModel([](BillForm::Model& m) { m.bsSkinButton1Enabled = false; });
        refuse(kNoProvider);
    }
    // Only the exact text stops a provider: that is how the provider file marks it.
    if (row.value(QStringLiteral("STATE")).toString() == QLatin1String("True"))
        refuse(kStoppedProvider);
    auto text = [&](const char* column) { return row.value(QString::fromLatin1(column)).toString(); };
    h.setValue(QStringLiteral("PROVIDER_IDAC"), text("PROVIDER_IDAC"));
    h.setValue(QStringLiteral("PROVIDER_NAME"), text("PROVIDER_NAME"));
    h.setValue(QStringLiteral("TAX_KIND"), text("TAX_KIND"));
    h.setValue(QStringLiteral("PRICE_FLAG"), text("PRICE_FLAG"));
    const QVariant discount = row.value(QStringLiteral("IDISCOUNT"));
    h.setValue(QStringLiteral("IDISCOUNT"), discount.isValid() ? discount : QVariant(100.0));
    const int closeDay = files::strToIntDef(text("CLOSE_ACCDATE").trimmed(), 31);
    m_form.state().ProviderCloseDay = closeDay;
    m_form.updateModel([closeDay](BillForm::Model& m) { m.Label2 = QString::number(closeDay); });
    h.setValue(QStringLiteral("ACC_DATE"), accountsDateFor(h.field(QStringLiteral("BILL_DATE")).asString(), closeDay));
    m_form.updateModel([](BillForm::Model& m) { m.bsSkinButton1Enabled = true; });
}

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
    db::Statement s = m_form.connections().conn1().prepare(kEmployee);
    s.bind(QStringLiteral("EMPLOYEE_ID"), field.asString());
    s.execute();
    if (!s.next())
        refuse(kNoEmployee);
    const QVariant name = s.value(QStringLiteral("EMPLOYEE_NAME"));
    s.close();
    m_header->setValue(QStringLiteral("EMPLOYEE_NAME"), name);
}

void HeaderRules::CDS_InstoragePROJ_IDValidate(Field& field)
{
    if (!m_header->isEditing())
        return;
    const QString name =
        m_form.connections().conn1().selectValue(kProject, {{QStringLiteral("PROJ_ID"), field.asString()}}).toString();
    m_form.updateModel([&name](BillForm::Model& m) { m.bsSkinEdit1 = name; });
}

// ---- the date entries ----

std::optional<QDate> HeaderRules::entryDate(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{4})/(\\d{1,2})/(\\d{1,2})\\s*$"));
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
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString HeaderRules::entryDateText(const QString& text)
{
    const std::optional<QDate> d = entryDate(text);
    if (!d)
        refuse(QStringLiteral("'%1' 不是正確的日期 (YYYY/MM/DD)...!").arg(text));
    return files::formatDate(*d);
}

void HeaderRules::MaskEdit1Exit()
{
    if (m_header->state() != DataSetState::Insert)
        return;
    const QString typed = m_form.model().MaskEdit1;
    const QString date = entryDateText(typed);
    newBillClosingCheck(date);
    m_header->setValue(QStringLiteral("ACC_DATE"), date);
    m_form.setMaskEdit2(m_form.model().MaskEdit1);
}

void HeaderRules::bsSkinDBDateEdit1Change(const QString& shownDate)
{
    m_form.setMaskEdit1(shownDate);
    m_form.setMaskEdit2(m_form.model().MaskEdit1);
}

void HeaderRules::bsSkinDBDateEdit2Change(const QString& shownDate) { m_form.setMaskEdit2(shownDate); }

void HeaderRules::bsSkinDBRadioGroup1Change(const QString& arrivalMode)
{
    const bool consignee = arrivalMode == QStringLiteral("指寄");
    m_form.updateModel([consignee](BillForm::Model& m) { m.bsSkinGroupBox1Checked = consignee; });
}

void HeaderRules::dbSBtnEditClick()
{
    m_form.updateModel([](BillForm::Model& m) { m.bsSkinButton1Enabled = true; });
}

// ---- what follows the header ----

void HeaderRules::followHeader()
{
    if (m_following || !m_header || !m_header->isActive())
        return;
    m_following = true;
    const bool any = !m_header->isEmpty();
    const QString bill = any ? shownDate(m_header->field(QStringLiteral("BILL_DATE"))) : QString();
    const QString acc = any ? shownDate(m_header->field(QStringLiteral("ACC_DATE"))) : QString();
    const QString arrival = any ? m_header->field(QStringLiteral("FR_FLAG")).asString() : QString();
    // The bill date first: its picker sets both entries, and the accounts-date picker then puts
    // its own date back into the second.
    const bool billChanged = bill != m_shownBillDate;
    m_shownBillDate = bill;
    if (billChanged)
        bsSkinDBDateEdit1Change(bill);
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

void HeaderRules::stateChanged(DataSetState state)
{
    const bool browsing = state == DataSetState::Browse;
    m_form.updateModel([browsing](BillForm::Model& m) { m.bsSkinButton2Enabled = browsing; });
    if (state == DataSetState::Insert)
        m_form.ui().focus(QStringLiteral("MaskEdit1"));
    followHeader();
}

// ---- post preparation ----

void HeaderRules::postEditingLine(bool cancelWithoutCode)
{
    RecordSet& lines = m_form.records().CDS_InstorageSub;
    if (!lines.isActive() || !lines.isEditing())
        return;
    if (cancelWithoutCode && lines.field(QStringLiteral("TEMPPRODID")).asString().isEmpty())
        lines.cancel();
    else
        lines.post();
}

void HeaderRules::checkLinesBeforeNumber()
{
    // Before a number is handed out: a bill refused here keeps the counter where it was.
    RecordSet& lines = m_form.records().CDS_InstorageSub;
    // A line with a code, a quantity or an amount but no product would be left out of the save
    // while its amount stays in the header's totals: the bill would store a total its lines do
    // not add up to. The clerk is taken to the line instead.
    if (const std::optional<int> row = firstLineWithoutProduct(lines)) {
        lines.setRecNo(*row);
        m_form.ui().focus(QStringLiteral("bsSkinDBGrid1"));
        refuse(QStringLiteral("第 %1 筆明細沒有商品，無法存檔...!").arg(*row));
    }
    if (storableLines(lines) == 0)
        refuse(kNoLines);
    const int give = lines.fieldIndex(QStringLiteral("give_qty"));
    const int price = lines.fieldIndex(QStringLiteral("V_PRICE"));
    const int code = lines.fieldIndex(QStringLiteral("TEMPPRODID"));
    const int prodId = lines.fieldIndex(QStringLiteral("PROD_ID"));
    for (int row = 0; row < lines.rowCount(); ++row) {
        // A wholly empty line is left out of the save, so its price does not matter.
        if (lines.valueAt(row, prodId).toString().isEmpty())
            continue;
        // A gift line may be free; a bought line may not.
        if (NumberOrZero(lines.valueAt(row, give)) == 0 && NumberOrZero(lines.valueAt(row, price)) == 0) {
            lines.setRecNo(row + 1);
            refuse(QStringLiteral("品項") + lines.valueAt(row, code).toString() + QStringLiteral("單價不可為零"));
        }
    }
}

void HeaderRules::stampLines()
{
    RecordSet& h = *m_header;
    RecordSet& lines = m_form.records().CDS_InstorageSub;
    const QVariant bill = h.value(QStringLiteral("MASTERBILLID"));
    const QVariant flag = h.value(QStringLiteral("FLAG"));
    const QVariant provider = h.value(QStringLiteral("PROVIDER_ID"));
    const QVariant date = h.value(QStringLiteral("BILL_DATE"));
    lines.disableControls();
    try {
        lines.first();
        while (!lines.eof()) {
            lines.edit();
            lines.setValue(QStringLiteral("MASTERBILLID"), bill);
            lines.setValue(QStringLiteral("FLAG"), flag);
            lines.setValue(QStringLiteral("PROVIDER_ID"), provider);
            lines.setValue(QStringLiteral("BILL_DATE"), date);
            m_form.headerTotals().applyNetCost();
            lines.post();
            lines.next();
        }
    } catch (...) {
        lines.enableControls();
        throw;
    }
    lines.enableControls();
}

void HeaderRules::CDS_InstorageBeforePost()
{
    RecordSet& h = *m_header;
    const BillSettings& s = m_form.settings();
    const bool newBill = h.state() == DataSetState::Insert;
    h.setValue(QStringLiteral("ACC_DATE"), entryDateText(m_form.model().MaskEdit2));
    postEditingLine(true);
    if (h.field(QStringLiteral("TAX_KIND")).asString().isEmpty())
        refuse(kNoTaxKind);
    if (h.field(QStringLiteral("STOCK_ID")).asString().isEmpty())
        refuse(kNoStock);
    try {
        h.setValue(QStringLiteral("BILL_DATE"), entryDateText(m_form.model().MaskEdit1));
        postEditingLine(false);
        h.setValue(QStringLiteral("CHG_DATE"), files::formatDate(m_form.today()));
        h.setValue(QStringLiteral("CHG_USER"), s.userid);
        if (h.field(QStringLiteral("IDISCOUNT")).isNull())
            h.setValue(QStringLiteral("IDISCOUNT"), 100.0);
        checkLinesBeforeNumber();
        if (newBill)
            h.setValue(QStringLiteral("MASTERBILLID"),
                       m_numbering.allocate(h.field(QStringLiteral("BILL_DATE")).asString()));
    } catch (const db::DbError& e) {
        // A shop's server that restarted broke the attachments: the next try attaches afresh.
        m_form.connections().recoverFrom(e);
        refuse(QStringLiteral("單據未存檔...!\n%1").arg(e.message()));
    }
    stampLines();
    const double money = NumberOrZero(h.value(QStringLiteral("TOTAL_MONEY")));
    const double discount = money - RoundToInt(money * NumberOrZero(h.value(QStringLiteral("IDISCOUNT"))) / 100);
    h.setValue(QStringLiteral("TOTAL_DISCOUNT"), discount);
    SurplusInput in;
    in.totalMoney = money;
    in.totalDiscount = NumberOrZero(h.field(QStringLiteral("TOTAL_DISCOUNT")).asString());
    in.payedAmt = NumberOrZero(h.field(QStringLiteral("PAYED_AMT")).asString());
    in.totalDiscount2 = NumberOrZero(h.field(QStringLiteral("TOTAL_DISCOUNT2")).asString());
    h.setValue(QStringLiteral("SURPLUS"), Surplus(in));
}

}  // namespace tovra::bill
