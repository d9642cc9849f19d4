// From ShowMdiForm to the first bill shown, on a large database, against its floor: what
// showing the first bill needs at the least — attaching, the month query with its first
// packet of 100 bills, and the first bill's lines — issued bare. Also against the same with
// every bill of the month read, as a client without packets would.
//
//   bench_startup [--bills N] [--month-bills N] [--lines N] [--products N] [--repeat N]
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench_support.h"
#include "bill/ui/form_tovra_bill.h"
#include "platform/db/connection.h"
#include "platform/db/connection_params.h"
#include "plugin/host_link.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

// With wholeMonth, every bill of the month is read instead of the first packet: the month query
// as a client that reads its whole result would issue it.
double floorMs(const db::ConnectionParams& params, const QString& month, bool wholeMonth = false)
{
    const auto t0 = Clock::now();
    db::Connection c(params);
    c.open();
    db::Statement list = c.prepare(
        "select * from TOVRA_MASTER where BILL_DATE STARTING WITH :BILL_DATE order by MASTERBILLID desc");
    list.bind("BILL_DATE", month);
    list.execute();
    QString first;
    for (int i = 0; (wholeMonth || i < 100) && list.next(); ++i)
        if (i == 0)
            first = list.value("MASTERBILLID").toString();
    db::Statement lines = c.prepare("select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");
    lines.bind("MASTERBILLID", first);
    lines.execute();
    while (lines.next()) {
    }
    list.close();
    return msSince(t0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int bills = option(argc, argv, "--bills", 100000);
    const int monthBills = option(argc, argv, "--month-bills", 3000);
    const int lines = option(argc, argv, "--lines", 300000);
    const int products = option(argc, argv, "--products", 20000);
    const int repeat = option(argc, argv, "--repeat", 15);
    const QString month = QDate::currentDate().toString("yyyy/MM");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, bills, lines, monthBills, month}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;
    db::Connection count = database.connect();
    const int listed =
        count.selectValue("select count(*) from TOVRA_MASTER where BILL_DATE starting with :M", {{"M", month}}).toInt();
    count.close();

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 800);
    main.show();
    plugin::HostLink link([&](QWidget* parent) { return new TFormTovraBill(host, parent); });

    double bestStart = 1e300, bestFloor = 1e300, bestWhole = 1e300;
    for (int r = 0; r < repeat; ++r) {
        bestFloor = std::min(bestFloor, floorMs(database.params(), month));
        const auto t0 = Clock::now();
        link.showMdiForm(&app, nullptr, 1, &main);
        QCoreApplication::processEvents();  // the first paint of the window and its first bill
        bestStart = std::min(bestStart, msSince(t0));
        link.closeForm();
        QCoreApplication::processEvents();
    }
    // After every start: reading 3,000 bills would leave the caches cold for the next one.
    for (int r = 0; r < repeat; ++r)
        bestWhole = std::min(bestWhole, floorMs(database.params(), month, true));
    std::printf("bills in the month: %d of %d\n", listed, bills);
    std::printf("time startup: %.1f ms\n", bestStart);
    std::printf("time floor: %.1f ms\n", bestFloor);
    std::printf("time floor_whole_month: %.1f ms\n", bestWhole);
    std::printf("ratio startup_vs_whole_month: %.3f\n", bestStart / bestWhole);
    std::printf("ratio startup_vs_floor: %.3f\n", bestStart / bestFloor);
    return 0;
}
