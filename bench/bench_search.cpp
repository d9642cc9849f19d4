// Finding a bill among 100,000: the bill-number search (the bill and its lines shown) and the
// line search for a product code across every bill's lines, each against its floor: the same
// statements on the engine's object API, on an attachment of their own, reading in a read
// transaction kept open as the module's. The bill-number floor reads the bill, asks what the
// header display asks (every lookup with a key: the search reloads the list, after which the
// names are read afresh) and reads the lines, every row held; the line-search floor reads the
// dialog's statement with its values, its first packet of 100 rows held. The plans go to stderr.
//
//   bench_search [--bills N] [--lines N] [--products N] [--repeat N]
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "bill/bill_connections.h"
#include "bill/bill_form.h"
#include "dialogs/lookup_dialog.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_ui.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

const QString kBill = QStringLiteral("select * from TOVRA_MASTER where masterbillid = :masterbillid");
const QString kLines = QStringLiteral("select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");
// What the window shows of a bill it moved to: the header display's lookups.
const QString kProject = QStringLiteral("select PROJ_NAME from PROJ_ITEM where PROJ_ID = :PROJ_ID");
const QString kDepartment = QStringLiteral("select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");
const QString kVoucher = QStringLiteral(
    "select masterbillid, REMARK, chg_date, DEP_NO from ACC_MAIN where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'F'");
const QString kCloseDay = QStringLiteral("select CLOSE_ACCDATE from PROVIDER where PROVIDER_ID = :PROVIDER_ID");

// The keys the header display looks up, of one bill.
struct DisplayKeys {
    QByteArray project, department, bill, provider;
};

DisplayKeys keysOf(const bench::bare::Statement& s, const unsigned char* row)
{
    return {s.text(row, s.columnIndex("PROJ_ID")), s.text(row, s.columnIndex("DEP_NO")),
            s.text(row, s.columnIndex("MASTERBILLID")), s.text(row, s.columnIndex("PROVIDER_ID"))};
}

// The floor of the bill-number search: its statements prepared once, as the module keeps its own.
struct NumberSearchFloor {
    explicit NumberSearchFloor(bench::bare::Attachment& a)
        : head(a, kBill)
        , lines(a, kLines)
        , project(a, kProject)
        , department(a, kDepartment)
        , voucher(a, kVoucher)
        , closeDay(a, kCloseDay)
    {
        // The search's list is read into a record set a packet at a time; the bill's lines are
        // read whole, in a snapshot of their own.
        head.setBrowsing(true);
    }
    bench::bare::Statement head, lines, project, department, voucher, closeDay;
    bench::bare::Rows heldHead, heldLines;
};

// One lookup of the header display: the first row read, the cursor closed.
void lookup(bench::bare::Statement& s, const char* param, const QByteArray& key)
{
    s.setText(param, key);
    s.open();
    s.fetch();
    s.close();
}

// The bill, every lookup of the display with a key, the lines: a search reloads the bill list,
// after which the display reads its names afresh (another clerk may have renamed them), even
// where a key is that of the bill shown before.
[[gnu::noinline]] double numberSearchFloorMs(NumberSearchFloor& f, const QByteArray& billId)
{
    const auto t0 = Clock::now();
    f.heldHead.clear();
    f.heldLines.clear();
    f.head.setText("MASTERBILLID", billId);
    f.head.fetchInto(f.heldHead, 100);  // the list's packet
    const DisplayKeys k = keysOf(f.head, f.heldHead.row(0));
    if (!k.project.isEmpty())
        lookup(f.project, "PROJ_ID", k.project);
    if (!k.department.isEmpty())
        lookup(f.department, "DEP_NO", k.department);
    if (!k.bill.isEmpty())
        lookup(f.voucher, "SOURCE_ID", k.bill);
    if (!k.provider.isEmpty())
        lookup(f.closeDay, "PROVIDER_ID", k.provider);
    f.lines.setText("MASTERBILLID", billId);
    f.lines.fetchInto(f.heldLines);
    return msSince(t0);
}

using BareParams = std::vector<std::pair<QByteArray, QByteArray>>;  // name, UTF-8 value

BareParams bareParams(const QVariantMap& params)
{
    BareParams out;
    for (auto it = params.begin(); it != params.end(); ++it)
        out.emplace_back(it.key().toUpper().toUtf8(), it.value().toString().toUtf8());
    return out;
}

// The dialog's statement with its values, its first packet held.
[[gnu::noinline]] double lineSearchFloorMs(bench::bare::Statement& s, const BareParams& params, bench::bare::Rows& held)
{
    const auto t0 = Clock::now();
    held.clear();
    for (const auto& [name, value] : params)
        s.setText(name.constData(), value);
    s.fetchInto(held, 100);
    return msSince(t0);
}

}  // namespace

int run(int argc, char** argv)
{
    const int bills = option(argc, argv, "--bills", 100000);
    const int lines = option(argc, argv, "--lines", 300000);
    const int products = option(argc, argv, "--products", 20000);
    const int repeat = option(argc, argv, "--repeat", 5);
    const QString month = QDate::currentDate().toString("yyyy/MM");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, bills, lines, bills / 13, month}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    ScriptedUi ui;
    test::ScriptedDialogs dialogs;
    bill::BillConnections connections = bill::BillConnections::fromHostFolder(host);
    bill::BillForm form(host, ui, connections);
    form.setDialogs(&dialogs);
    form.FormCreate();
    if (!form.FormShow())
        return 1;

    db::Connection reader = database.connect();
    // A bill of an earlier month, and a code its lines hold: neither is in the month list.
    const QString billId =
        reader.selectValue("select first 1 skip 1000 MASTERBILLID from TOVRA_MASTER order by MASTERBILLID").toString();
    const QString code = reader
                             .selectValue("select first 1 TEMPPRODID from TOVRA_SUB where MASTERBILLID = :ID",
                                          {{"ID", billId}})
                             .toString();
    {
        db::Statement s = reader.prepare(kBill);
        std::fprintf(stderr, "plan bill-number search: %s\n", qPrintable(s.plan()));
    }
    reader.close();

    bench::bare::Attachment bare(bench::bareTarget(database.params()));
    NumberSearchFloor floor(bare);

    // ---- the bill-number search: the prompt answered with the number, the bill and its lines shown
    const QByteArray bareId = billId.toUtf8();
    double bestSearch = 1e300, bestSearchFloor = 1e300;
    quint64 sent = 0, sentFloor = 0;
    for (int r = 0; r < repeat; ++r) {
        // From the month list each time, so that every lookup of the display has a new key.
        form.command("N5");
        ui.answer(billId);
        const quint64 q0 = connections.conn1().executedCount();
        const auto t0 = Clock::now();
        form.command("SpeedButton3");
        bestSearch = std::min(bestSearch, msSince(t0));
        sent = connections.conn1().executedCount() - q0;
        if (form.records().CDS_Instorage.recordCount() != 1) {
            std::fprintf(stderr, "the search did not find %s\n", qPrintable(billId));
            return 1;
        }
        const quint64 f0 = bare.executed;
        bestSearchFloor = std::min(bestSearchFloor, numberSearchFloorMs(floor, bareId));
        sentFloor = bare.executed - f0;
        if (floor.heldHead.count() != 1 || floor.heldLines.count() != form.records().CDS_InstorageSub.recordCount()) {
            std::fprintf(stderr, "the floor did not read what the window shows\n");
            return 1;
        }
    }

    // ---- the line search: "子檔查詢", the code searched exactly in TEMPPRODID
    double bestLine = 1e300, bestLineFloor = 1e300;
    dialogs::LastSearch last;
    int found = 0;
    std::optional<bench::bare::Statement> lineFloor;
    bench::bare::Rows heldFound;
    for (int r = 0; r < repeat; ++r) {
        double took = 0;
        dialogs.lookup = [&](dialogs::LookupDialog& d) {
            d.open();
            d.setFieldChoice(int(d.fieldNames().indexOf("TEMPPRODID")));
            d.setMatchMode(dialogs::MatchMode::Exact);
            d.setSearchText(code);
            const auto t0 = Clock::now();
            d.search();
            took = msSince(t0);
            found = d.CDS_Query.rowCount();
            last = d.lastSearch();
            d.cancel();
            return false;
        };
        form.command("N13");
        bestLine = std::min(bestLine, took);
        if (!lineFloor) {
            lineFloor.emplace(bare, last.sql);
            lineFloor->setBrowsing(true);  // the dialog shows its result a packet at a time
        }
        bestLineFloor = std::min(bestLineFloor, lineSearchFloorMs(*lineFloor, bareParams(last.params), heldFound));
        lineFloor->close();  // as the dialog's result goes when it closes
        if (heldFound.count() != found) {
            std::fprintf(stderr, "the floor found %d lines, the dialog %d\n", heldFound.count(), found);
            return 1;
        }
    }
    {
        db::Connection c = database.connect();
        db::Statement s = c.prepare(last.sql);
        std::fprintf(stderr, "plan line search: %s\n", qPrintable(s.plan()));
    }
    std::printf("bills: %d, lines: %d; bill %s; code %s found in %d lines\n", bills, lines, qPrintable(billId),
                qPrintable(code), found);
    std::printf("statements of a bill-number search: %llu (the floor's: %llu)\n", static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(sentFloor));
    std::printf("time bill_number_search: %.3f ms\n", bestSearch);
    std::printf("time bill_number_bare: %.3f ms\n", bestSearchFloor);
    std::printf("time line_search: %.3f ms\n", bestLine);
    std::printf("time line_search_bare: %.3f ms\n", bestLineFloor);
    std::printf("ratio bill_number_search: %.3f\n", bestSearch / bestSearchFloor);
    std::printf("ratio line_search: %.3f\n", bestLine / bestLineFloor);
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_search: %s\n", qPrintable(bench::bare::errorText(e)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search: %s\n", e.what());
    }
    return 1;
}
