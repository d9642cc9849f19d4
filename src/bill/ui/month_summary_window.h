#pragma once
// The month at a glance: the summary of bill::MonthFigures as a window beside the bill window.
// Its figures (bills, lines, 小計, 稅額, 免稅額, 總計), the tables of the providers, the product
// categories and the biggest receipts, and a chart of the month's days whose bars are the
// totals by provider. It shows what it is handed; it reads nothing itself. It stays open while
// the clerk works on, and is handed the figures again when the list changes.
//
// Controls by object name: SummaryTitle, SummaryBills, SummaryLines, SummaryAmt, SummaryTax,
// SummaryFree, SummaryMoney, SummaryProviders, SummaryCategories, SummaryBiggest,
// SummaryChart, and the buttons SummaryExportList, SummaryExportLines, SummaryPrint, SummaryPdf,
// SummaryClose.
#include <QDialog>
#include <QString>
#include <functional>

#include "bill/month_summary.h"

class QChartView;
class QLabel;
class QPagedPaintDevice;
class QTableWidget;

namespace tovra {

class MonthSummaryWindow : public QDialog {
public:
    // command runs a command of the bill window by its name (the exports); numberFormat is the
    // window's display format of the totals ("#,#0").
    MonthSummaryWindow(QWidget* parent, std::function<void(const QString&)> command, QString numberFormat);

    void setFigures(const bill::MonthFigures& figures);
    const bill::MonthFigures& figures() const { return m_figures; }

    // The page without its buttons, fit to the device's page (a PDF writer, a printer).
    void paintPage(QPagedPaintDevice& device);
    // Asks where, then writes the page as a PDF; a refused write is told and leaves no file.
    void saveAsPdf();
    // The print preview, whose print button prints the page.
    void printPage();

private:
    QWidget* buildFigures();
    // nameColumn takes the room the other columns leave.
    QTableWidget* table(const char* name, const QStringList& titles, int nameColumn);
    void fillProviders();
    void fillCategories();
    void fillBiggest();
    void fillChart();
    QString money(double value) const;

    std::function<void(const QString&)> m_command;
    QString m_numberFormat;
    bill::MonthFigures m_figures;
    QWidget* m_page = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_bills = nullptr;
    QLabel* m_lines = nullptr;
    QLabel* m_amt = nullptr;
    QLabel* m_tax = nullptr;
    QLabel* m_free = nullptr;
    QLabel* m_money = nullptr;
    QTableWidget* m_providers = nullptr;
    QTableWidget* m_categories = nullptr;
    QTableWidget* m_biggest = nullptr;
    QChartView* m_chart = nullptr;
    QString m_lastPdfFolder;
};

}  // namespace tovra
