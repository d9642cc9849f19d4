#pragma once
// What the window offers about the month as a whole, beside the one bill it shows: the
// exports of the bill list, the bill lines and the bill shown (month_export), and the summary
// of the month (month_summary), for the month or the search result the list holds now.
//
// The exports and the summary read on connection 2: connection 1 holds the list's cursor,
// which fetches its packets while the clerk pages. The summary, once on show, follows the
// list: whenever the list is read again (a month item, a search, the re-read after a change)
// it is read again too, once the list has settled.
#include <QObject>
#include <QString>
#include <optional>

#include "bill/bill_context.h"
#include "bill/month_summary.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class BillList;
class CommandTable;

// The window's side of the month's reports.
class MonthReportPort {
public:
    virtual ~MonthReportPort() = default;
    // The save-file dialog: the path the clerk chose (its suffix says CSV or XLSX), nothing
    // when cancelled. suggestedName is a file name without a folder.
    virtual std::optional<QString> chooseExportFile(const QString& caption, const QString& suggestedName) = 0;
    // Shows the summary, or shows it anew when it is on show already.
    virtual void showSummary(const MonthFigures& figures) = 0;
    // Whether the summary is on show now.
    virtual bool summaryShown() const = 0;
};

class MonthReports : public QObject, private RecordSetObserver {
public:
    // ctx and list must outlive this object.
    MonthReports(const BillContext& ctx, const BillList& list);
    ~MonthReports() override;
    MonthReports(const MonthReports&) = delete;
    MonthReports& operator=(const MonthReports&) = delete;

    // The window hands its side in; until then nothing is chosen and nothing is shown.
    void setPort(MonthReportPort* port) { m_port = port; }

    // ExportBillList, ExportBillLines, ExportShownBill and MonthSummary.
    void registerCommands(CommandTable& commands);

    // The scope the list stands for now.
    BillScope scope() const;
    void exportBillList();
    void exportBillLines();
    void exportShownBill();
    void showSummary();
    // The figures last shown; their reading, in milliseconds.
    const MonthFigures& figures() const { return m_figures; }
    double readMilliseconds() const { return m_readMs; }

private:
    void resetDone() override;
    void recordSetDestroyed() override { m_header = nullptr; }
    void followList();
    std::optional<QString> chooseFile(const QString& caption, const QString& name);
    void tellOutcome(int rows, bool cancelled, const QString& path);

    const BillContext& m_ctx;
    const BillList& m_list;
    RecordSet* m_header;
    MonthReportPort* m_port = nullptr;
    MonthSummary m_summary;
    MonthFigures m_figures;
    double m_readMs = 0;
    bool m_followPending = false;
};

}  // namespace tovra::bill
