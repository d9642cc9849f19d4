// Paging through the month's bills with the next-bill key: each move reads the bill's lines and
// shows them. Against its floor: the same lines read bare with one prepared statement, the
// least a move can cost. Also printed: the same read with a statement prepared for each move,
// what every move cost before statements were kept prepared by their connection.
//
//   bench_browse [--bills N] [--month-bills N] [--lines N] [--products N] [--moves N] [--repeat N]
#include <QApplication>
#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench_support.h"
#include "bill/bill_form.h"
#include "bill/ui/form_tovra_bill.h"
#include "platform/db/connection.h"
#include "platform/db/connection_params.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

const QString kLines = QStringLiteral("select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");

int readLines(db::Statement& s, const QString& bill)
{
    s.bind("MASTERBILLID", bill);
    s.execute();
    int n = 0;
    while (s.next())
        ++n;
    return n;
}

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
    const int moves = option(argc, argv, "--moves", 200);
    const int repeat = option(argc, argv, "--repeat", 5);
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
    RecordSet& list = window.form().records().CDS_Instorage;
    QStringList ids;  // the bills the moves go through, in the list's order
    for (int i = 0; i < moves + 1 && i < list.recordCount(); ++i)
        ids << list.valueAt(i, list.fieldIndex("MASTERBILLID")).toString();
    if (ids.size() < moves + 1) {
        std::fprintf(stderr, "the month has only %lld bills\n", static_cast<long long>(ids.size()));
        return 1;
    }

    db::Connection bare = database.connect();
    double bestMove = 1e300, bestFloor = 1e300, bestPrepare = 1e300;
    int shownLines = 0, readLinesCount = 0;
    for (int r = 0; r < repeat; ++r) {
        window.form().command("dbSBtnFirst");
        QCoreApplication::processEvents();
        auto t0 = Clock::now();
        for (int m = 0; m < moves; ++m) {
            window.form().command("dbSBtnNext");
            QCoreApplication::processEvents();  // the clerk sees the bill and its lines
            shownLines += window.form().records().CDS_InstorageSub.recordCount();
        }
        bestMove = std::min(bestMove, msSince(t0) / moves);

        db::Statement s = bare.prepare(kLines);
        t0 = Clock::now();
        for (int m = 1; m <= moves; ++m)
            readLinesCount += readLines(s, ids[m]);
        bestFloor = std::min(bestFloor, msSince(t0) / moves);

        t0 = Clock::now();
        for (int m = 1; m <= moves; ++m) {
            // A text of its own each time, so that no kept statement is handed out.
            db::Statement fresh = bare.prepare(kLines + QStringLiteral(" /* %1 */").arg(r * moves + m));
            readLines(fresh, ids[m]);
        }
        bestPrepare = std::min(bestPrepare, msSince(t0) / moves);
    }
    std::printf("moves: %d, lines per bill: %.1f (window) %.1f (bare)\n", moves, double(shownLines) / (repeat * moves),
                double(readLinesCount) / (repeat * moves));
    std::printf("time move: %.3f ms\n", bestMove);
    std::printf("time floor: %.3f ms\n", bestFloor);
    std::printf("time read_with_own_prepare: %.3f ms\n", bestPrepare);
    std::printf("ratio own_prepare_vs_floor: %.3f\n", bestPrepare / bestFloor);
    std::printf("ratio move_vs_floor: %.3f\n", bestMove / bestFloor);
    return 0;
}
