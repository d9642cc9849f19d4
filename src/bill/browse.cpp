#include "bill/browse.h"

#include "bill/bill_fields.h"

#include <tuple>
#include <utility>

#include "bill/bill_list.h"
#include "bill/command_table.h"
#include "platform/db/db_error.h"
#include "platform/db/statement_row_source.h"
#include "platform/files/texts.h"

namespace tovra::bill {

namespace {

// No bill-kind condition: a bill of any kind is found by its number.
const QString kBillById = QStringLiteral("select * from TOVRA_MASTER where masterbillid = :masterbillid");
const QString kProjectName = QStringLiteral("select PROJ_NAME from PROJ_ITEM where PROJ_ID = :PROJ_ID");
const QString kDepartmentName = QStringLiteral("select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");
const QString kVoucher = QStringLiteral(
    "select masterbillid, REMARK, chg_date, DEP_NO from ACC_MAIN where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'F'");
const QString kCloseDay = QStringLiteral("select CLOSE_ACCDATE from PROVIDER where PROVIDER_ID = :PROVIDER_ID");
// STARTING WITH rather than LIKE: with a parameter only it keeps the (product, date) indexes.
const QString kProductQty = QStringLiteral("select NOW_QTY from PRODUCT where PROD_ID = :PROD_ID");
const QString kStoreQty = QStringLiteral(
    "select NOW_QTY from STORE_QTY where PROD_ID = :PROD_ID and STOCK_ID = :STOCK_ID");
const QString kShopSales = QStringLiteral(
    "select sum(SAL_QTY) from POS_SUB where PROD_ID = :PROD_ID and SAL_DATE starting with :MONTH");
const QString kOfficeSales = QStringLiteral(
    "select sum(QTY) from SAL_SUB where PROD_ID = :PROD_ID and BILL_DATE starting with :MONTH");
// Rounded to cents as a double: a cast to a fixed-point type of limited width overflows on a
// large stored cost and would lose the whole hint.
const QString kCosts = QStringLiteral(
    "select round(STD_COST, 2), round(AVG_COST, 2) from PRODUCT where PROD_ID = :PROD_ID");

const QString kNoBill = QStringLiteral("單據資料不存在..!");

// A value as the window shows it: nothing for no row or null, numbers as the bill writes them.
QString text(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return files::floatToStr(v.toDouble());
    return v.toString();
}

}  // namespace

BillBrowse::BillBrowse(const BillContext& ctx, BillList& list) : m_ctx(ctx), m_list(list), m_header(&ctx.header())
{
    m_header->addObserver(this);
}

BillBrowse::~BillBrowse()
{
    if (m_header)
        m_header->removeObserver(this);
}

void BillBrowse::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("SpeedButton3"), [this] { SpeedButton3Click(); });
    commands.add(QStringLiteral("Action3"), [this] { SpeedButton3Click(); });
    commands.add(QStringLiteral("N12"), [this] { headerSearch(); });
    commands.add(QStringLiteral("N13"), [this] { lineSearch(); });
    commands.add(QStringLiteral("N14"), [this] { filterSearch(); });
}

// ---- searches ----

void BillBrowse::reopenBillList(const QString& sql, const QVariantMap& params)
{
    m_ctx.state.BillListOpened = false;
    m_ctx.lines().close();
    RecordSet& list = m_ctx.header();
    list.close();
    // Opening sets the list-loaded flag again and loads the first bill's lines.
    list.open(std::make_unique<db::StatementRowSource>(m_ctx.connections.conn1(), sql, params));
}

void BillBrowse::SpeedButton3Click()
{
    if (m_list.refuseListReload())
        return;
    // A cancelled prompt searches for the empty number, which no bill has.
    const QString id = m_ctx.ui.prompt(QStringLiteral("單號搜尋"), QStringLiteral("輸入單號後按Enter確定."), QString())
                           .value_or(QString());
    // A text longer than any bill number is no bill's number. Handed to the engine it would
    // fail after the list was closed, and leave the window without a bill list.
    const int longest = m_ctx.header().field(hf::MASTERBILLID).size();
    bool found = false;
    if (id.size() <= longest) {
        try {
            reopenBillList(kBillById, {{QStringLiteral("masterbillid"), id}});
        } catch (const db::DbError&) {
            m_list.MonthQuery();
            throw;
        }
        found = !m_ctx.header().isEmpty();
    }
    if (!found) {
        m_ctx.ui.warning(kNoBill);
        m_list.MonthQuery();
    }
}

std::optional<QString> BillBrowse::chooseBill(RecordSet& starting, const QString& table,
                                              dialogs::LastSearch* lastSearch)
{
    dialogs::LookupDialog dialog(m_ctx.connections.conn1(), m_ctx.ui, m_ctx.hostFolder + QStringLiteral("Search.ini"));
    DS_Search.setDataSet(&starting);
    dialog.setListSource(DS_Search);
    dialog.setStartingList(starting);
    dialog.setTableName(table);
    dialog.setExtraCondition(QStringLiteral("bill_kind"), m_ctx.identity.billKind);
    std::optional<QString> chosen;
    try {
        if (m_ctx.dialogs().showLookup(dialog)) {
            // Read before anything reloads: the row may be one of the dialog's own result.
            if (const std::optional<QVariant> id = dialog.fieldValue(QStringLiteral("MASTERBILLID")))
                chosen = text(*id);
            else
                chosen = QString();
            if (lastSearch)
                *lastSearch = dialog.lastSearch();
        }
    } catch (...) {
        // The dialog's result set goes with it: the data source must not point there.
        DS_Search.setDataSet(nullptr);
        throw;
    }
    DS_Search.setDataSet(nullptr);
    return chosen;
}

void BillBrowse::moveToBill(const QString& billId)
{
    RecordSet& list = m_ctx.header();
    if (!list.isActive())
        return;
    // A bill the list does not hold (another month's) leaves the current bill where it is.
    list.locate(hf::MASTERBILLID, billId);
}

void BillBrowse::headerSearch()
{
    if (const std::optional<QString> id = chooseBill(m_ctx.header(), QStringLiteral("TOVRA_MASTER"), nullptr))
        moveToBill(*id);
}

void BillBrowse::lineSearch()
{
    RecordSet& lines = m_ctx.lines();
    if (!lines.isActive())
        lines.open();
    if (const std::optional<QString> id = chooseBill(lines, QStringLiteral("TOVRA_SUB"), nullptr))
        moveToBill(*id);
}

void BillBrowse::filterSearch()
{
    if (m_list.refuseListReload())
        return;
    dialogs::LastSearch last;
    const std::optional<QString> id = chooseBill(m_ctx.header(), QStringLiteral("TOVRA_MASTER"), &last);
    if (!id)
        return;
    // The dialog's own statement, with its bound values: its column was checked against the
    // table's real columns when the search ran.
    if (!last.isEmpty())
        reopenBillList(last.sql, last.params);
    moveToBill(*id);
}

// ---- header display ----

void BillBrowse::stateChanged(DataSetState state)
{
    // While a bill is edited the project rule fills the project box itself: on the way back to
    // browsing the box is filled from the header again, whatever it was keyed by before.
    if (state != DataSetState::Browse) {
        m_projectKey.reset();
        // A bill being entered or changed takes its names and the provider's closing day as the
        // database has them now, not as they were when the list was read.
        m_projectNames.clear();
        m_departmentNames.clear();
        m_vouchers.clear();
        m_closeDays.clear();
    }
    DataSource1DataChange();
}

void BillBrowse::forgetDisplay()
{
    m_projectKey.reset();
    m_depKey.reset();
    m_voucherKey.reset();
    m_providerKey.reset();
    m_projectNames.clear();
    m_departmentNames.clear();
    m_vouchers.clear();
    m_closeDays.clear();
}

void BillBrowse::showDueDisplay()
{
    if (!m_displayDue)
        return;
    m_quietWhenLost = true;
    DataSource1DataChange();
    m_quietWhenLost = false;
}

void BillBrowse::DataSource1DataChange()
{
    if (m_displayHeld) {
        m_displayDue = true;
        return;
    }
    if (m_displaying || !m_header || !m_header->isActive())
        return;
    m_displayDue = false;
    m_displaying = true;
    const bool any = !m_header->isEmpty();
    auto value = [&](const QString& field) { return any ? m_header->field(field).asString() : QString(); };
    // The boxes are filled here and handed over together: the window redraws once per change.
    FormControls shown = m_ctx.model.get();
    auto publish = [this, &shown] {
        const FormControls& now = m_ctx.model.get();
        if (std::tie(now.bsSkinEdit1, now.bsSkinEdit2, now.ED_SourceID, now.ED_SourceMark, now.ED_SourceDate,
                     now.ED_SourceDEPNO, now.Label2) ==
            std::tie(shown.bsSkinEdit1, shown.bsSkinEdit2, shown.ED_SourceID, shown.ED_SourceMark, shown.ED_SourceDate,
                     shown.ED_SourceDEPNO, shown.Label2))
            return;
        m_ctx.model.update([&shown](FormControls& m) {
            m.bsSkinEdit1 = shown.bsSkinEdit1;
            m.bsSkinEdit2 = shown.bsSkinEdit2;
            m.ED_SourceID = shown.ED_SourceID;
            m.ED_SourceMark = shown.ED_SourceMark;
            m.ED_SourceDate = shown.ED_SourceDate;
            m.ED_SourceDEPNO = shown.ED_SourceDEPNO;
            m.Label2 = shown.Label2;
        });
    };
    try {
        // The bill-date and accounts-date entries follow the header's date pickers (header rules).
        if (m_header->state() == DataSetState::Browse)
            showProject(value(hf::PROJ_ID), shown);
        showDepartment(value(hf::DEP_NO), shown);
        showVoucher(value(hf::MASTERBILLID), shown);
        showCloseDay(value(hf::PROVIDER_ID), shown);
    } catch (const db::DbError& e) {
        // What was filled before the failure stays; the keys of what failed are not kept, so the
        // next change tries again.
        m_displaying = false;
        publish();
        if (!(m_quietWhenLost && e.isConnectionLost()))
            m_ctx.ui.warning(e.message());
        return;
    }
    m_displaying = false;
    publish();
}

QString BillBrowse::cachedValue(QHash<QString, QString>& cache, const QString& sql, const QString& param,
                                const QString& key)
{
    // A header without the key matches no row: nothing to ask.
    if (key.isEmpty())
        return {};
    auto known = cache.constFind(key);
    if (known == cache.cend())
        known = cache.insert(key, text(m_ctx.connections.conn1().selectValue(sql, {{param, key}})));
    return *known;
}

void BillBrowse::showProject(const QString& projectId, FormControls& shown)
{
    if (m_projectKey == projectId)
        return;
    const QString name = cachedValue(m_projectNames, kProjectName, QStringLiteral("PROJ_ID"), projectId);
    m_projectKey = projectId;
    shown.bsSkinEdit1 = name;
}

void BillBrowse::showDepartment(const QString& depNo, FormControls& shown)
{
    if (m_depKey == depNo)
        return;
    const QString name = cachedValue(m_departmentNames, kDepartmentName, QStringLiteral("DEP_NO"), depNo);
    m_depKey = depNo;
    shown.bsSkinEdit2 = name;
}

void BillBrowse::showVoucher(const QString& billId, FormControls& shown)
{
    if (m_voucherKey == billId)
        return;
    Voucher voucher;
    if (!billId.isEmpty()) {
        auto known = m_vouchers.constFind(billId);
        if (known == m_vouchers.cend()) {
            db::Statement s = m_ctx.connections.conn1().prepare(kVoucher);
            s.bind(QStringLiteral("SOURCE_ID"), billId);
            s.execute();
            if (s.next())
                voucher = {text(s.value(0)), text(s.value(1)), text(s.value(2)), text(s.value(3))};
            s.close();
            known = m_vouchers.insert(billId, voucher);
        }
        voucher = *known;
    }
    m_voucherKey = billId;
    shown.ED_SourceID = voucher.id;
    shown.ED_SourceMark = voucher.mark;
    shown.ED_SourceDate = voucher.date;
    shown.ED_SourceDEPNO = voucher.depNo;
}

void BillBrowse::showCloseDay(const QString& providerId, FormControls& shown)
{
    if (m_providerKey == providerId)
        return;
    const QString day = cachedValue(m_closeDays, kCloseDay, QStringLiteral("PROVIDER_ID"), providerId);
    m_providerKey = providerId;
    // No provider, no closing day or no whole number: the provider closes at the month's end.
    const int closeDay = files::strToIntDef(day.trimmed(), 31);
    m_ctx.state.ProviderCloseDay = closeDay;
    shown.Label2 = QString::number(closeDay);
}

// ---- line order ----

void BillBrowse::bsSkinDBGrid1TitleClick(const QString& fieldName)
{
    // The line number counts the lines as they stand; their order of entry is KEYINTIME.
    const QString key = fieldName.compare(lf::RECID, Qt::CaseInsensitive) == 0 ? lf::KEYINTIME : fieldName;
    m_ctx.lines().setIndexFieldName(key);
}

// ---- line hints ----

QString BillBrowse::hintMonth(const QDate& today) { return files::formatMonth(today.addDays(-31)); }

BillBrowse::LineHint BillBrowse::bsSkinDBGrid1MouseMove(const QString& selectedColumn)
{
    const RecordSet& lines = m_ctx.lines();
    const bool qty = selectedColumn.compare(lf::V_QTY, Qt::CaseInsensitive) == 0;
    const bool cost = selectedColumn.compare(lf::V_PRICE, Qt::CaseInsensitive) == 0;
    if ((!qty && !cost) || !lines.isActive() || lines.isEmpty()) {
        m_hintKey.clear();
        m_failedHintKey.clear();
        m_hint = {};
        return m_hint;
    }
    const QString productId = lines.field(lf::PROD_ID).asString();
    const QString stockId = m_header && m_header->isActive() && !m_header->isEmpty()
        ? m_header->field(hf::STOCK_ID).asString()
        : QString();
    const QString month = hintMonth(m_ctx.today());
    // What the hint is made of: the same line, column, product, location and month give the
    // same hint, so moving within one cell sends no query.
    const QString key = QStringList{qty ? QStringLiteral("Q") : QStringLiteral("C"),
                                    QString::number(lines.currentRow()), productId, qty ? stockId : QString(),
                                    qty ? month : QString()}
                            .join(QChar(0x1f));
    if (key == m_hintKey)
        return m_hint;
    QString failure;
    try {
        m_hint = qty ? quantityHint(productId, stockId) : costHint(productId);
    } catch (const db::DbError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty()) {
        m_hintKey = key;
        m_failedHintKey.clear();
        return m_hint;
    }
    // No hint, and the next move tries again. The mouse moves on and on over one cell: its
    // failure is told once, not at every move, until the cell changes or a lookup succeeds.
    m_hintKey.clear();
    m_hint = {};
    if (key != m_failedHintKey) {
        m_failedHintKey = key;  // before the box: it may let further moves through
        m_ctx.ui.warning(failure);
    }
    return m_hint;
}

BillBrowse::LineHint BillBrowse::quantityHint(const QString& productId, const QString& stockId)
{
    db::Connection& c = m_ctx.connections.conn1();
    const QString month = hintMonth(m_ctx.today());
    const QVariantMap product{{QStringLiteral("PROD_ID"), productId}};
    const QString now = text(c.selectValue(kProductQty, product));
    const QString store = text(
        c.selectValue(kStoreQty, {{QStringLiteral("PROD_ID"), productId}, {QStringLiteral("STOCK_ID"), stockId}}));
    const QVariantMap sales{{QStringLiteral("PROD_ID"), productId}, {QStringLiteral("MONTH"), month}};
    const QString shop = text(c.selectValue(kShopSales, sales));
    const QString office = text(c.selectValue(kOfficeSales, sales));
    return {true,
            QStringLiteral("現有數量: ") + now + QLatin1Char('\r') + QStringLiteral("分倉數量: ") + store +
                QLatin1Char('\r') + QStringLiteral("門市銷售: ") + shop + QLatin1Char('\r') +
                QStringLiteral("後台銷售: ") + office};
}

BillBrowse::LineHint BillBrowse::costHint(const QString& productId)
{
    db::Statement s = m_ctx.connections.conn1().prepare(kCosts);
    s.bind(QStringLiteral("PROD_ID"), productId);
    s.execute();
    QString standard, average;
    if (s.next()) {
        standard = text(s.value(0));
        average = text(s.value(1));
    }
    s.close();
    return {true, QStringLiteral("標準成本: ") + standard + QLatin1Char('\r') + QStringLiteral("平均成本: ") + average};
}

}  // namespace tovra::bill
