/*
 * Carries out the month's commands: two exports over the list's scope, one of the bill shown, and
 * the summary. An export asks the port for a path, ends quietly when none comes back, and
 * otherwise hands the writing to the free function of the same name and tells the clerk the
 * outcome. The summary is read on command, and again when the header record set is reset while it
 * is on show; that second path goes through the event loop, with m_followPending holding a burst
 * of resets to one read.
 */
#include "bill/month_reports.h"

#include "bill/bill_fields.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include "bill/bill_list.h"
#include "bill/command_table.h"
#include "bill/month_export.h"
#include "forms/base/command.h"

namespace tovra::bill {

namespace {

const QString kNoBill = QStringLiteral("目前沒有單據可以匯出。");

// "2026/12" as a file name takes it: "2026-12"; a search's result has no month to name.
QString scopeName(const BillScope& scope)
{
    // A slash left in would make the suggested name look like a folder and a file.
    return scope.isMonth() ? QString(scope.month).replace(QLatin1Char('/'), QLatin1Char('-'))
                           : QStringLiteral("查詢結果");
}

}  // namespace

MonthReports::MonthReports(const BillContext& ctx, const BillList& list)
    : m_ctx(ctx)
    , m_list(list)
    , m_header(&ctx.header())
{
    m_header->addObserver(this);
}

MonthReports::~MonthReports()
{
    // Null once recordSetDestroyed has run, so a header that goes first is not touched here.
    if (m_header)
        m_header->removeObserver(this);
}

void MonthReports::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("ExportBillList"), [this] { exportBillList(); });
    commands.add(QStringLiteral("ExportBillLines"), [this] { exportBillLines(); });
    commands.add(QStringLiteral("ExportShownBill"), [this] { exportShownBill(); });
    commands.add(QStringLiteral("MonthSummary"), [this] { showSummary(); });
}

BillScope MonthReports::scope() const { return currentScope(m_list, m_ctx.header()); }

std::optional<QString> MonthReports::chooseFile(const QString& caption, const QString& name)
{
    // No port and a cancelled dialog look the same to the callers: both end the export.
    if (!m_port)
        return std::nullopt;
    return m_port->chooseExportFile(caption, name + QStringLiteral(".xlsx"));
}

void MonthReports::tellOutcome(int rows, bool cancelled, const QString& path)
{
    if (cancelled)
        m_ctx.ui.information(QStringLiteral("已取消匯出，未建立檔案。"));
    else
        m_ctx.ui.information(
            QStringLiteral("已匯出 %1 筆資料到「%2」。").arg(rows).arg(QDir::toNativeSeparators(path)));
}

void MonthReports::exportBillList()
{
    // Taken before the dialog opens, so the suggested name and the rows written belong to the same
    // scope.
    const BillScope s = scope();
    const std::optional<QString> path = chooseFile(QStringLiteral("匯出單據清單"),
                                                   QStringLiteral("進貨單清單_") + scopeName(s));
    if (!path)
        return;
    // The bill:: is needed: inside the class the plain name finds the member, which takes no
    // arguments.
    const ExportOutcome out = bill::exportBillList(m_ctx.connections.conn2(), s, m_ctx.header(), *path, m_ctx.ui);
    tellOutcome(out.rows, out.cancelled, *path);
}

void MonthReports::exportBillLines()
{
    const BillScope s = scope();
    const std::optional<QString> path = chooseFile(QStringLiteral("匯出單據明細"),
                                                   QStringLiteral("進貨明細_") + scopeName(s));
    if (!path)
        return;
    const ExportOutcome out = bill::exportBillLines(m_ctx.connections.conn2(), s, m_ctx.lines(), *path, m_ctx.ui);
    tellOutcome(out.rows, out.cancelled, *path);
}

void MonthReports::exportShownBill()
{
    RecordSet& header = m_ctx.header();
    if (!header.isActive() || header.isEmpty()) {
        m_ctx.ui.warning(kNoBill);
        return;
    }
    const QString bill = header.field(hf::MASTERBILLID).asString();
    const std::optional<QString> path = chooseFile(QStringLiteral("匯出本張單據"), QStringLiteral("進貨單_") + bill);
    if (!path)
        return;
    const ExportOutcome out = bill::exportShownBill(header, m_ctx.lines(), *path);
    // This export has no progress box to cancel. The count is of lines only: a bill with 5 lines
    // tells 5, whatever the header rows above them.
    tellOutcome(out.rows, false, *path);
}

void MonthReports::showSummary()
{
    BusyCursor busy(m_ctx.ui);
    QElapsedTimer t;
    t.start();
    // When the read throws, the assignment does not happen and the figures last shown stay.
    m_figures = m_summary.read(m_ctx.connections.conn2(), scope());
    m_readMs = double(t.nsecsElapsed()) / 1e6;
    if (m_port)
        m_port->showSummary(m_figures);
}

void MonthReports::resetDone()
{
    // Told while the list opens, before the list knows what it holds: read once it settled,
    // and once for a burst of resets.
    if (m_followPending || !m_port || !m_port->summaryShown())
        return;
    m_followPending = true;
    // With this as the timer's context, the call is dropped if the object is destroyed before it
    // fires.
    QTimer::singleShot(0, this, [this] { followList(); });
}

void MonthReports::followList()
{
    // Cleared before the read, so that a reset from here on can queue another one. The conditions
    // are tested again because the summary may have been closed or the header gone since the call
    // was queued.
    m_followPending = false;
    if (!m_port || !m_port->summaryShown() || !m_header || !m_header->isActive())
        return;
    runCommand(m_ctx.ui, [this] { showSummary(); });
}

}  // namespace tovra::bill
