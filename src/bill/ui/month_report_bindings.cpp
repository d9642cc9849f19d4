/*
 * Connects the month's reports to the bill window: it adds the menu items, asks for the export
 * file and shows the summary. Control goes round in a circle: an item sends a command to the form,
 * and the form's reports call back through the port interface this object implements. The object
 * must therefore be registered as port while it lives and withdrawn before it goes. It keeps two
 * things between calls, the summary window and the last export folder.
 */
#include "bill/ui/month_report_bindings.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QWidget>

#include "bill/bill_fields.h"
#include "bill/bill_form.h"
#include "bill/ui/controls.h"
#include "bill/ui/month_summary_window.h"

namespace tovra {

namespace {

// The dialog hands back the chosen filter as this same text, and chooseExportFile compares it
// whole, so list and comparison must share these constants.
const QString kXlsxFilter = QStringLiteral("Excel 活頁簿 (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV 逗號分隔，UTF-8 (*.csv)");

}  // namespace

MonthReportBindings::MonthReportBindings(QWidget* window, bill::BillForm& form) : m_window(window), m_form(form)
{
    m_form.monthReports().setPort(this);
}

MonthReportBindings::~MonthReportBindings()
{
    // The port is withdrawn first, so the reports cannot call an object that is being taken apart.
    m_form.monthReports().setPort(nullptr);
    // The summary is a child of the window. Had it been deleted already, the QPointer would give
    // null and the delete would do nothing.
    delete m_summary.data();
}

void MonthReportBindings::addMenuItems(QMenu* menu)
{
    bill::BillForm& form = m_form;
    // Makes a handler that holds its own copy of the name and a reference to the form, so it stays
    // valid after this method returns.
    const auto command = [&form](const QString& name) { return [&form, name] { form.command(name); }; };
    menu->addSeparator();
    QAction* summary = menuItem(menu, QStringLiteral("MonthSummary"), QStringLiteral("本月摘要(&S)..."));
    summary->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    summary->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The menu shows the key; the window hears it while the menu is closed, and owns it as it
    // owns its other shortcuts (a menu is a window of its own).
    summary->setParent(m_window);
    m_window->addAction(summary);
    QObject::connect(summary, &QAction::triggered, m_window, command(QStringLiteral("MonthSummary")));

    auto* exports = new QMenu(QStringLiteral("匯出(&E)"), menu);
    exports->setObjectName(QStringLiteral("ExportMenu"));
    // The submenu and the action that opens it both carry this name; a search by object name tells
    // them apart by type.
    menu->addMenu(exports)->setObjectName(QStringLiteral("ExportMenu"));
    const std::pair<const char*, QString> items[] = {{"ExportBillList", QStringLiteral("單據清單(&L)...")},
                                                     {"ExportBillLines", QStringLiteral("單據明細(&D)...")},
                                                     {"ExportShownBill", QStringLiteral("本張單據(&B)...")}};
    for (const auto& [name, text] : items) {
        QAction* a = menuItem(exports, QString::fromLatin1(name), text);
        QObject::connect(a, &QAction::triggered, m_window, command(QString::fromLatin1(name)));
    }
}

// Only picks the path; nothing is written here. Cancelling returns nullopt and leaves the
// remembered folder as it was.
std::optional<QString> MonthReportBindings::chooseExportFile(const QString& caption, const QString& suggestedName)
{
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // With the summary open, the dialog belongs to it and so does not open behind it.
    QWidget* over = m_summary && m_summary->isVisible() ? static_cast<QWidget*>(m_summary) : m_window;
    QFileDialog dialog(over, caption, QDir(m_folder).filePath(suggestedName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Qt's own dialog on every desktop: its texts are set here in the window's language.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The first filter is the one preselected, which agrees with the xlsx suffix set next.
    dialog.setNameFilters({kXlsxFilter, kCsvFilter});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("儲存位置："));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("檔案名稱："));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("存檔類型："));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("儲存"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // The type chosen decides the suffix of a name typed without one, and a CSV name typed
    // chooses its type.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == kCsvFilter ? QStringLiteral("csv") : QStringLiteral("xlsx"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().first();
    m_folder = QFileInfo(path).absolutePath();
    return path;
}

void MonthReportBindings::showSummary(const bill::MonthFigures& figures)
{
    if (!m_summary) {
        bill::BillForm& form = m_form;
        // The window is made on the first call and reused, so the number format is read from the
        // TOTAL_MONEY field just once.
        m_summary = new MonthSummaryWindow(
            m_window, [&form](const QString& name) { form.command(name); },
            form.records().CDS_Instorage.field(hf::TOTAL_MONEY).displayFormat());
        // Over the middle of the bill window, which it belongs to.
        const QRect over = m_window->window()->frameGeometry();
        // A summary taller than the bill window would start above it. With the bill window's top
        // at 100 and height 600, a summary 760 high would land at 19, and the next step moves it
        // down to 100.
        m_summary->move(over.center() - QPoint(m_summary->width() / 2, m_summary->height() / 2));
        if (m_summary->y() < over.top())
            m_summary->move(m_summary->x(), over.top());
    }
    m_summary->setFigures(figures);
    m_summary->show();
    // show() alone does not bring forward a window that is already open behind another.
    m_summary->raise();
    m_summary->activateWindow();
}

// Closing the summary only hides it, so the pointer alone does not tell whether it is on screen.
bool MonthReportBindings::summaryShown() const { return m_summary && m_summary->isVisible(); }

MonthSummaryWindow* MonthReportBindings::summaryWindow() const { return m_summary; }

}  // namespace tovra
