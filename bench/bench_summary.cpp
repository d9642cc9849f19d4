// The month's summary on a month of 3,000 bills (the large demo data): its aggregate
// statements as the window reads them on connection 2, against their floor, the same
// statements issued bare through the engine's object API and fetched to the end. Printed too:
// the first summary of a window (which also reads the category names), and the summary page's
// own build (its tables and chart filled) and paint, and the month's lines exported to a
// workbook and to CSV.
//
//   bench_summary [--bills N] [--month-bills N] [--lines N] [--products N] [--repeat N] [--shot FILE]
#include <QApplication>
#include <QDate>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "bill/bill_form.h"
#include "bill/month_export.h"
#include "bill/month_summary.h"
#include "bill/ui/form_tovra_bill.h"
#include "bill/ui/month_summary_window.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

QString textOption(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

// A statement of the summary as the floor issues it: the month's condition, its parameter
// written "?" for the object API.
QByteArray bareText(const QString& sql)
{
    return QString(sql).replace(QLatin1String("{scope}"), QStringLiteral("m.BILL_DATE starting with ?")).toUtf8();
}

// The exports' progress box, answered by no one.
class SilentUi : public Ui {
public:
    void warning(const QString&) override { }
    void information(const QString&) override { }
    void message(const QString&) override { }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> prompt(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    void setBusy(bool) override { }
    void focus(const QString&) override { }
    void setClipboardText(const QString&) override { }
    void injectLeftArrow() override { }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int bills = option(argc, argv, "--bills", 20000);
    const int monthBills = option(argc, argv, "--month-bills", 3000);
    const int lines = option(argc, argv, "--lines", 200000);
    const int products = option(argc, argv, "--products", 20000);
    const int repeat = option(argc, argv, "--repeat", 20);
    const QString shot = textOption(argc, argv, "--shot");
    const QString month = QDate::currentDate().toString("yyyy/MM");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, bills, lines, monthBills, month}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    TFormTovraBill window(host);
    window.resize(1260, 740);
    if (!window.startUp())
        return 1;
    window.show();
    QCoreApplication::processEvents();
    bill::BillForm& form = window.form();
    db::Connection& conn2 = form.connections().conn2();
    const bill::BillScope scope = form.monthReports().scope();
    if (!scope.isMonth()) {
        std::fprintf(stderr, "the list does not hold the month\n");
        return 1;
    }

    // The window's first summary reads the category names besides the aggregates.
    bill::MonthSummary summary;
    auto t0 = Clock::now();
    bill::MonthFigures figures = summary.read(conn2, scope);
    const double first = msSince(t0);

    bench::BareAttachment bare(database.params());
    const QString statements[] = {bill::MonthSummary::byDayAndProviderStatement(),
                                  bill::MonthSummary::byCategoryStatement(), bill::MonthSummary::biggestStatement()};
    std::vector<std::unique_ptr<bench::BareStatement>> floor;
    for (const QString& sql : statements) {
        floor.push_back(std::make_unique<bench::BareStatement>(bare, bareText(sql).constData()));
        floor.back()->set(0, bench::bareValue(month));
    }

    double bestSummary = 1e300, bestFloor = 1e300;
    int floorRows = 0;
    for (int r = 0; r < repeat; ++r) {
        t0 = Clock::now();
        figures = summary.read(conn2, scope);
        bestSummary = std::min(bestSummary, msSince(t0));

        t0 = Clock::now();
        bare.begin(true);
        floorRows = 0;
        for (auto& s : floor)
            floorRows += s->fetchAll();
        bare.commit();
        bestFloor = std::min(bestFloor, msSince(t0));
    }

    // The page: built from the figures, then painted as the screen would show it.
    double bestBuild = 1e300, bestPaint = 1e300;
    QPixmap picture;
    for (int r = 0; r < std::max(1, repeat / 4); ++r) {
        t0 = Clock::now();
        MonthSummaryWindow page(
            &window, [](const QString&) {}, QStringLiteral("#,#0"));
        page.setFigures(figures);
        page.show();
        QCoreApplication::processEvents();
        bestBuild = std::min(bestBuild, msSince(t0));
        t0 = Clock::now();
        picture = page.grab();
        bestPaint = std::min(bestPaint, msSince(t0));
    }
    if (!shot.isEmpty())
        picture.save(shot);

    // The month's lines to a file, as the clerk's export writes them.
    SilentUi silent;
    double exportTimes[2] = {0, 0};
    int exported = 0;
    const char* suffixes[2] = {"xlsx", "csv"};
    for (int f = 0; f < 2; ++f) {
        t0 = Clock::now();
        exported = bill::exportBillLines(conn2, scope, form.records().CDS_InstorageSub,
                                         dir.filePath(QStringLiteral("lines.") + QLatin1String(suffixes[f])), silent)
                       .rows;
        exportTimes[f] = msSince(t0);
    }

    std::printf("month %s: %d bills, %d lines, %lld providers, %lld categories; floor rows %d\n", qPrintable(month),
                figures.bills, figures.lines, static_cast<long long>(figures.providers.size()),
                static_cast<long long>(figures.categories.size()), floorRows);
    std::printf("time first_summary: %.3f ms\n", first);
    std::printf("time summary: %.3f ms\n", bestSummary);
    std::printf("time floor: %.3f ms\n", bestFloor);
    std::printf("time page_build: %.3f ms\n", bestBuild);
    std::printf("time page_paint: %.3f ms\n", bestPaint);
    std::printf("time export_lines_xlsx: %.1f ms (%d lines)\n", exportTimes[0], exported);
    std::printf("time export_lines_csv: %.1f ms\n", exportTimes[1]);
    std::printf("ratio summary_vs_floor: %.3f\n", bestSummary / bestFloor);
    return 0;
}
