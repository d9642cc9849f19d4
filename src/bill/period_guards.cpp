#include "bill/period_guards.h"

#include "bill/bill_fields.h"

#include <QDate>

#include "bill/bill_delete.h"
#include "platform/db/db_error.h"
#include "platform/files/delete_password.h"
#include "platform/files/texts.h"
#include "platform/recordset/errors.h"

namespace tovra::bill {

namespace {

// The accounts keep a backup table per closing, named BKDEP and the closing day's digits; the
// greatest name is the latest closing. The name is trimmed first: RDB$RELATION_NAME is padded.
const QString kPeriodClosing = QStringLiteral(
    "select SUBSTRING(TRIM(MAX(RDB$RELATION_NAME)) FROM 6 FOR 8) from RDB$RELATIONS "
    "WHERE RDB$RELATION_NAME LIKE 'BKDEP%' ");
const QString kCostClosing = QStringLiteral("select MAX(SAL_DATE) from X_DAYACC_MASTER ");
// Offset rows of purchase payments that really offset something against the bill.
const QString kOffsetRow = QStringLiteral(
    "select MASTERBILLID from PAY_SUB where PATCH_AMT <> 0 and FLAG = :FLAG and TRAN_BILLID = :TRAN_BILLID");

std::optional<QString> textOrNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

[[noreturn]] void refuse() { throw Abort(); }

}  // namespace

ClosingFacts readClosingFacts(db::Connection& conn)
{
    ClosingFacts f;
    f.periodClosing = textOrNull(conn.selectValue(kPeriodClosing));
    f.costClosing = textOrNull(conn.selectValue(kCostClosing));
    return f;
}

QString periodClosingDate(const QString& digits)
{
    return digits.mid(0, 4) + QLatin1Char('/') + digits.mid(4, 2) + QLatin1Char('/') + digits.mid(6, 2);
}

bool startCostRecomputation(const QString& hostFolder, const BillSettings& settings, ProgramStarter& starter,
                            WindowFinder& windows, const QString& billId)
{
    if (settings.RI_AVG != 0)
        return false;
    // One copy at a time: a second one would recompute the same costs over the first.
    if (windows.exists(WindowQuery::byClass(QString::fromLatin1(PeriodGuards::kRecomputationWindow))))
        return false;
    return starter.start(
        siblingProgram(hostFolder, QString::fromLatin1(PeriodGuards::kRecomputationProgram), {billId}));
}

PeriodGuards::PeriodGuards(QString hostFolder, BillRecords& records, const BillSettings& settings, BillState& state,
                           BillConnections& connections, Ui& ui)
    : m_hostFolder(std::move(hostFolder))
    , m_records(records)
    , m_settings(settings)
    , m_state(state)
    , m_connections(connections)
    , m_ui(ui)
{
}

PeriodGuards::~PeriodGuards() = default;

void PeriodGuards::setPrograms(ProgramStarter& starter, WindowFinder& windows)
{
    m_starter = &starter;
    m_windows = &windows;
}

ProgramStarter& PeriodGuards::starter()
{
    if (!m_starter) {
        m_ownStarter = std::make_unique<DetachedProgramStarter>();
        m_starter = m_ownStarter.get();
    }
    return *m_starter;
}

WindowFinder& PeriodGuards::windows()
{
    if (!m_windows) {
        m_ownWindows = systemWindowFinder();
        m_windows = m_ownWindows.get();
    }
    return *m_windows;
}

QString PeriodGuards::billField(const QString& name) const { return m_records.CDS_Instorage.field(name).asString(); }

void PeriodGuards::editGuard()
{
    const ClosingFacts facts = readClosingFacts(m_connections.conn1());
    const QString billDate = billField(hf::BILL_DATE);

    // The bill's own date is read only where a comparison needs it, so a bill outside every
    // closing is never refused for the form of its date.
    const QString period = facts.periodClosing.value_or(QString()).trimmed();
    if (period.size() == 8 && files::strToDate(periodClosingDate(period)) > files::strToDate(billDate)) {
        m_ui.warning(QStringLiteral("單據日期已關帳,不可修改,請洽系統設計師."));
        refuse();
    }
    const QString cost = facts.costClosing.value_or(QString()).trimmed();
    if (cost.size() == 10 && files::strToDate(cost) >= files::strToDate(billDate)) {
        m_ui.warning(QStringLiteral("單據日期已成本關帳,不可修改,!."));
        refuse();
    }
    if (m_records.CDS_Instorage.field(hf::PAYED_AMT).asFloat() != 0) {
        m_ui.information(QStringLiteral("該單已沖帳,不得修改..!"));
        refuse();
    }
}

void PeriodGuards::deleteGuard()
{
    const ClosingFacts facts = readClosingFacts(m_connections.conn1());
    const QString billId = billField(hf::MASTERBILLID);
    const QString billDate = billField(hf::BILL_DATE);

    // Deleting compares the date texts as they are, whatever length the closing digits have.
    if (facts.periodClosing && billDate < periodClosingDate(facts.periodClosing->trimmed())) {
        m_ui.warning(QStringLiteral("單據日期以關帳,不可刪除,請洽系統設計師."));
        refuse();
    }
    const QString cost = facts.costClosing.value_or(QString()).trimmed();
    if (cost.size() == 10 && files::strToDate(cost) >= files::strToDate(billDate)) {
        m_ui.warning(QStringLiteral("單據日期已成本關帳,不可刪除,!."));
        refuse();
    }
    m_state.DeletedBillId = billId;
    if (!m_ui.confirm(QStringLiteral("確定刪除該筆資料.  Exit now?")))
        refuse();
    if (reconciled(billId)) {
        // Without a password set nobody could ever answer right: say so rather than ask.
        if (!files::deletePasswordSet(m_hostFolder)) {
            m_ui.warning(QStringLiteral("尚未設定刪除密碼,已沖帳的單據不可刪除,請洽系統管理員..!"));
            refuse();
        }
        if (!m_ui.confirm(QStringLiteral("該單已沖帳,確定刪除..!")))
            refuse();
        askPassword();
    }
    deleteFromDatabase(billId);
}

bool PeriodGuards::reconciled(const QString& billId)
{
    db::Statement s = m_connections.conn1().prepare(kOffsetRow);
    s.bind(QStringLiteral("FLAG"), QStringLiteral("進貨"));
    s.bind(QStringLiteral("TRAN_BILLID"), billId);
    s.execute();
    return s.next();
}

void PeriodGuards::askPassword()
{
    // A cancelled prompt is an empty answer, and an empty answer never matches.
    const QString answer = m_ui.passwordPrompt(QStringLiteral("輸入密碼"), QStringLiteral("****")).value_or(QString());
    if (!files::checkDeletePassword(m_hostFolder, answer)) {
        m_ui.warning(QStringLiteral("輸入密碼錯誤..!"));
        refuse();
    }
}

void PeriodGuards::deleteFromDatabase(const QString& billId)
{
    std::optional<QString> failure;
    {
        BusyCursor busy(m_ui);
        try {
            deleteBill(m_connections.conn2(), billId);
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    // The bill is still whole in the database; the row stays in the list with its lines.
    if (failure) {
        m_ui.warning(QStringLiteral("單據未刪除...!\n%1").arg(*failure));
        refuse();
    }
}

void PeriodGuards::afterDelete()
{
    if (m_settings.Auto_Avg != 0)
        return;
    startCostRecomputation(m_hostFolder, m_settings, starter(), windows(), m_state.DeletedBillId);
}

}  // namespace tovra::bill
