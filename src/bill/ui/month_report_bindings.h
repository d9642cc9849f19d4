#pragma once
// The window's side of the month's reports (bill::MonthReports): the menu items that run them,
// Ctrl+M for the summary, the save-file dialog in the window's language, and the summary's own
// window. Bindings only: what is exported and summed is the bill's logic.
//
// Component names: the month menu's items MonthSummary ("本月摘要", Ctrl+M) and, in its
// submenu "匯出" (ExportMenu), ExportBillList, ExportBillLines and ExportShownBill.
#include <QPointer>
#include <QString>
#include <optional>

#include "bill/month_reports.h"
#include "platform/widgets/db_controls.h"

class QMenu;
class QWidget;

namespace tovra {

namespace bill {
class BillForm;
}
class MonthSummaryWindow;

class MonthReportBindings : public bill::MonthReportPort {
public:
    // Hands itself to the form's reports as their port; form and window must outlive it.
    MonthReportBindings(QWidget* window, bill::BillForm& form);
    ~MonthReportBindings() override;
    MonthReportBindings(const MonthReportBindings&) = delete;
    MonthReportBindings& operator=(const MonthReportBindings&) = delete;

    // The items join menu (the month menu), after a separator; Ctrl+M works anywhere in the
    // window.
    void addMenuItems(QMenu* menu);

    std::optional<QString> chooseExportFile(const QString& caption, const QString& suggestedName) override;
    void showSummary(const bill::MonthFigures& figures) override;
    bool summaryShown() const override;

    // The summary's window once it was first shown, else null.
    MonthSummaryWindow* summaryWindow() const;

private:
    QWidget* m_window;
    bill::BillForm& m_form;
    QPointer<MonthSummaryWindow> m_summary;
    QString m_folder;  // where the last export went
};

}  // namespace tovra
