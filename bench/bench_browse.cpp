// Paging through the month's bills with the next-bill key, from the month list just loaded: each
// move asks what the header display shows, reads the bill's lines and shows them. Against its
// floor: the same statements on the engine's object API, prepared once, in the module's
// transactions (each lookup and the lines in a snapshot of their own) — each display lookup
// whose key no bill shown since the list was loaded had, then the lines, every row held — and
// one plain repaint of a grid of the same size and columns showing those lines. Also printed:
// the lines read with a statement prepared for each move against the one kept, what every move
// cost before statements were kept prepared.
//
//   bench_browse [--bills N] [--month-bills N] [--lines N] [--products N] [--moves N] [--repeat N]
#include <QApplication>
#include <QDate>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "bill/bill_fields.h"
#include "bill/bill_form.h"
#include "bill/ui/form_tovra_bill.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

const QString kMonthList = QStringLiteral(
    "select * from TOVRA_MASTER where BILL_DATE STARTING WITH :BILL_DATE order by MASTERBILLID desc");
const QString kLines = QStringLiteral("select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");
// The header display's lookups.
const QString kProject = QStringLiteral("select PROJ_NAME from PROJ_ITEM where PROJ_ID = :PROJ_ID");
const QString kDepartment = QStringLiteral("select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");
const QString kVoucher = QStringLiteral(
    "select masterbillid, REMARK, chg_date, DEP_NO from ACC_MAIN where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'F'");
const QString kCloseDay = QStringLiteral("select CLOSE_ACCDATE from PROVIDER where PROVIDER_ID = :PROVIDER_ID");

// The keys the header display looks up, of one bill.
struct DisplayKeys {
    QByteArray project, department, bill, provider;
};

struct BrowseFloor {
    explicit BrowseFloor(bench::bare::Attachment& a)
        : lines(a, kLines)
        , project(a, kProject)
        , department(a, kDepartment)
        , voucher(a, kVoucher)
        , closeDay(a, kCloseDay)
    {
    }
    bench::bare::Statement lines, project, department, voucher, closeDay;
    bench::bare::Rows held;
};

void lookup(bench::bare::Statement& s, const char* param, const QByteArray& key)
{
    s.setText(param, key);
    s.open();
    s.fetch();
    s.close();
}

// A display lookup whose key was not read since the list was loaded; an empty key asks nothing.
void lookupOnce(bench::bare::Statement& s, const char* param, const QByteArray& key, QSet<QByteArray>& read)
{
    if (key.isEmpty() || read.contains(key))
        return;
    read.insert(key);
    lookup(s, param, key);
}

// Moves from bills[0], shown as the list was loaded, to bills[moves]: each bill's display
// lookups, lines and one repaint.
[[gnu::noinline]] double browseFloorMs(BrowseFloor& f, bench::bare::PlainGrid& grid,
                                       const std::vector<DisplayKeys>& bills, int moves, int* linesRead)
{
    const DisplayKeys& first = bills[0];
    QSet<QByteArray> projects{first.project}, departments{first.department}, vouchers{first.bill},
        providers{first.provider};
    const auto t0 = Clock::now();
    for (int m = 1; m <= moves; ++m) {
        const DisplayKeys& k = bills[size_t(m)];
        lookupOnce(f.project, "PROJ_ID", k.project, projects);
        lookupOnce(f.department, "DEP_NO", k.department, departments);
        lookupOnce(f.voucher, "SOURCE_ID", k.bill, vouchers);
        lookupOnce(f.closeDay, "PROVIDER_ID", k.provider, providers);
        f.held.clear();
        f.lines.setText("MASTERBILLID", k.bill);
        *linesRead += f.lines.fetchInto(f.held);
        grid.repaint(f.lines, f.held);
    }
    return msSince(t0) / moves;
}

// The lines alone, read with the statement kept or with one prepared for each move.
double readMs(bench::bare::Attachment& a, bench::bare::Statement* kept, const std::vector<DisplayKeys>& bills,
              int moves, int round)
{
    bench::bare::Rows held;
    const auto t0 = Clock::now();
    for (int m = 1; m <= moves; ++m) {
        held.clear();
        if (kept) {
            kept->setText("MASTERBILLID", bills[size_t(m)].bill);
            kept->fetchInto(held);
        } else {
            // A text of its own each time, so that the engine prepares it anew.
            bench::bare::Statement fresh(a, kLines + QStringLiteral(" /* %1 */").arg(round * moves + m));
            fresh.setText("MASTERBILLID", bills[size_t(m)].bill);
            fresh.fetchInto(held);
        }
    }
    return msSince(t0) / moves;
}

int run(int argc, char** argv)
{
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

    // The floor's own copy of the month list, read off the clock as the window's was.
    bench::bare::Attachment bare(bench::bareTarget(database.params()));
    std::vector<DisplayKeys> keys;
    {
        bench::bare::Statement s(bare, kMonthList);
        s.setBrowsing(true);
        s.setText("BILL_DATE", month.toUtf8());
        s.open();
        while (int(keys.size()) < moves + 1 && s.fetch()) {
            const unsigned char* row = s.message();
            keys.push_back({s.text(row, s.columnIndex("PROJ_ID")), s.text(row, s.columnIndex("DEP_NO")),
                            s.text(row, s.columnIndex("MASTERBILLID")), s.text(row, s.columnIndex("PROVIDER_ID"))});
        }
        s.close();
    }
    for (int i = 0; i <= moves; ++i)
        if (QString::fromUtf8(keys[size_t(i)].bill) != ids[i]) {
            std::fprintf(stderr, "the floor's month list is not the window's\n");
            return 1;
        }
    BrowseFloor floor(bare);
    // A plain grid of the window's line grid: its columns, size and column widths.
    const auto* shownGrid = window.findChild<QTableView*>(QStringLiteral("bsSkinDBGrid1"));
    QStringList columns;
    std::vector<int> widths;
    for (const char* c : lineGridColumns()) {
        widths.push_back(shownGrid->columnWidth(int(columns.size())));
        columns << QString::fromLatin1(c);
    }
    bench::bare::PlainGrid grid(columns, shownGrid->size(), widths);
    QCoreApplication::processEvents();

    bill::BillForm& form = window.form();
    db::Connection& conn1 = form.connections().conn1();
    double bestMove = 1e300, bestFloor = 1e300, bestKept = 1e300, bestPrepare = 1e300;
    int shownLines = 0, floorLines = 0;
    quint64 sent = 0, sentFloor = 0;
    bench::bare::Statement kept(bare, kLines);
    for (int r = 0; r < repeat; ++r) {
        // The month list loaded again: what the display read on the round before is read afresh.
        form.command("N5");
        QCoreApplication::processEvents();
        const quint64 q0 = conn1.executedCount();
        auto t0 = Clock::now();
        for (int m = 0; m < moves; ++m) {
            form.command("dbSBtnNext");
            QCoreApplication::processEvents();  // the clerk sees the bill and its lines
            shownLines += form.records().CDS_InstorageSub.recordCount();
        }
        bestMove = std::min(bestMove, msSince(t0) / moves);
        sent = conn1.executedCount() - q0;

        const quint64 f0 = bare.executed;
        bestFloor = std::min(bestFloor, browseFloorMs(floor, grid, keys, moves, &floorLines));
        sentFloor = bare.executed - f0;
        QCoreApplication::processEvents();

        bestKept = std::min(bestKept, readMs(bare, &kept, keys, moves, r));
        bestPrepare = std::min(bestPrepare, readMs(bare, nullptr, keys, moves, r));
    }
    std::printf("moves: %d, lines per bill: %.1f (window) %.1f (floor)\n", moves, double(shownLines) / (repeat * moves),
                double(floorLines) / (repeat * moves));
    std::printf("statements of %d moves: %llu (the floor's: %llu)\n", moves, static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(sentFloor));
    std::printf("time move: %.3f ms\n", bestMove);
    std::printf("time floor: %.3f ms\n", bestFloor);
    std::printf("time read_kept: %.3f ms\n", bestKept);
    std::printf("time read_with_own_prepare: %.3f ms\n", bestPrepare);
    std::printf("ratio own_prepare_vs_kept: %.3f\n", bestPrepare / bestKept);
    std::printf("ratio move_vs_floor: %.3f\n", bestMove / bestFloor);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_browse: %s\n", qPrintable(bench::bare::errorText(e)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_browse: %s\n", e.what());
    }
    return 1;
}
