// A purchase order of 1,000 open lines imported into a new bill (every line appended and its
// fields assigned one by one, each through its field rules) against its floor: the import's own
// statements on the engine's object API (the order's state, then its lines, every row of every
// column fetched and held) and the one stock-location check the import makes, each in a
// transaction of its own as the module's: what the line rules and the record set add to reading the order.
//
//   bench_order_import [--lines N] [--repeat N]
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "bill/bill_connections.h"
#include "bill/bill_form.h"
#include "support/scripted_ui.h"

using namespace tovra;
using namespace tovra::bill;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

// The import's statement for an order of a given provider, and the stock-location check.
const QString kOrderLines = QStringLiteral(
    "SELECT a.*,b.*,c.* FROM BUYBILL_SUB B LEFT OUTER JOIN BUYBILL_MASTER A \n"
    "ON A.MASTERBILLID = B.MASTERBILLID \n"
    " left outer join product c \n"
    " on c.prod_id = b.prod_id \n"
    "WHERE A.MASTERBILLID = :MASTERBILLID AND A.PROVIDER_ID = :PROVIDER_ID "
    "AND A.DISABLE_FLAG = 'False' AND B.IN_QTY < B.QTY + b.give_qty \norder by b.keyintime");
const QString kStockItem = QStringLiteral("select STOCK_ID from STOCK_ITEM where STOCK_ID = :STOCK_ID");
// Before the import: whether the order has open lines, and lines received at all.
const QString kOrderState = QStringLiteral(
    "select count(*), sum(iif(coalesce(b.IN_QTY, 0) < b.QTY + b.give_qty, 1, 0)), sum(iif(b.IN_QTY > 0, 1, 0)) "
    "from BUYBILL_SUB b join BUYBILL_MASTER a on a.MASTERBILLID = b.MASTERBILLID "
    "where a.MASTERBILLID = :MASTERBILLID and a.DISABLE_FLAG = 'False' ");

// Holds the floor's three statements and its fetched rows across rounds: run() builds it once, so
// constructing the statements stays outside the time importFloorMs measures.
struct ImportFloor {
    explicit ImportFloor(bench::bare::Attachment& a) : state(a, kOrderState), read(a, kOrderLines), stock(a, kStockItem)
    {
    }
    bench::bare::Statement state, read, stock;
    bench::bare::Rows held;
};

// Returns the milliseconds for one pass over the three statements, whose rows stay in f.held so
// that the caller can check their number. The stock location comes in as an argument because the
// import takes it from the bill's header, not from the order.
[[gnu::noinline]] double importFloorMs(ImportFloor& f, const QByteArray& order, const QByteArray& provider,
                                       const QByteArray& stockId)
{
    const auto t0 = Clock::now();
    // Clearing the rows of the previous round is part of the measured time from the second round
    // on.
    f.held.clear();
    f.state.setText("MASTERBILLID", order);
    f.state.open();
    // One fetch is enough: aggregates without a group by give exactly one row, even for an order
    // with no lines.
    f.state.fetch();
    f.state.close();
    f.read.setText("MASTERBILLID", order);
    f.read.setText("PROVIDER_ID", provider);
    f.read.fetchInto(f.held);
    f.stock.setText("STOCK_ID", stockId);
    f.stock.open();
    f.stock.fetch();
    f.stock.close();
    return msSince(t0);
}

}  // namespace

// Seeds one order, then in each round times the import through the form and the floor on a
// separate attachment. Returns 0 only if the last import brought in exactly n lines; database
// exceptions pass through to main.
int run(int argc, char** argv)
{
    const int n = option(argc, argv, "--lines", 1000);
    const int repeat = option(argc, argv, "--repeat", 3);
    const QString day = QDate::currentDate().toString("yyyy/MM/dd");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    // The product count stays above the line count, since each order line takes a product of its
    // own: 1,000 lines give 2,000 products, 5,000 lines give 5,100.
    if (!bench::prepareBulkHost(database, host, {std::max(n + 100, 2000), 10, 100, 10, day.left(7)}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    {
        // This connection and its statement live only inside the block, so they are gone before
        // the form is created.
        db::Connection setup = database.connect();
        QStringList ids;
        db::Statement s = setup.prepare(QStringLiteral("select first :N PROD_ID from PRODUCT order by PROD_ID"));
        s.bind(QStringLiteral("N"), n);
        s.execute();
        while (s.next())
            ids << s.value(0).toString();
        // Provider P001 and the flag 'False' are what kOrderLines filters on; with other values
        // the floor would read no rows.
        setup.execute(QStringLiteral("insert into BUYBILL_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, DISABLE_FLAG) "
                                     "values('BENCH1', :D, 'P001', 'False')"),
                      {{QStringLiteral("D"), day}});
        // Every line is open, as 0 received is less than 10 + 0. The padded counter makes the text
        // order of KEYINTIME the insertion order (7 becomes 00007), which holds up to 99,999.
        for (int i = 0; i < int(ids.size()); ++i)
            setup.execute(
                QStringLiteral(
                    "insert into BUYBILL_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, "
                    "UNITNAME, QTY, GIVE_QTY, IN_QTY, V_QTY, V_UNIT, V_GIVE_QTY, B_PRICE, U_DIS, V_PRICE, "
                    "STD_COST, AMT, SALE_PRICE, PACK_QTY) values('BENCH1', :K, :P, :P, '品名', '個', 10, 0, 0, "
                    "10, '個', 0, 50, 100, 50, 50, 500, 80, 1)"),
                {{QStringLiteral("K"), QStringLiteral("240101-000000 %1").arg(i, 5, 10, QLatin1Char('0'))},
                 {QStringLiteral("P"), ids[i]}});
        if (ids.size() < n) {
            std::fprintf(stderr, "only %lld products\n", static_cast<long long>(ids.size()));
            return 1;
        }
    }

    ScriptedUi ui;
    BillConnections connections = BillConnections::fromHostFolder(host);
    BillForm form(host, ui, connections);
    form.FormCreate();
    if (!form.FormShow())
        return 1;
    RecordSet& head = form.records().CDS_Instorage;
    RecordSet& lines = form.records().CDS_InstorageSub;

    bench::bare::Attachment bare(bench::bareTarget(database.params()));
    ImportFloor floor(bare);
    double bestImport = 1e300, bestBare = 1e300;
    int imported = 0;
    quint64 sent = 0, sentFloor = 0;
    for (int r = 0; r < repeat; ++r) {
        if (!form.command(QStringLiteral("F5")))
            return 1;
        // The provider goes in before the clock starts and before SOURCEID, because the import's
        // statement selects by provider as well as by order.
        head.setValue("PROVIDER_ID", "P001");
        // Taken from the new bill's header, so that the floor checks the same location as the
        // import.
        const QByteArray stockId = head.field("STOCK_ID").asString().toUtf8();
        const quint64 q0 = connections.conn1().executedCount();
        const auto t0 = Clock::now();
        // This one assignment runs the whole import before it returns, so the time, the statement
        // count and the row count can be read straight after it.
        head.setValue("SOURCEID", "BENCH1");
        bestImport = std::min(bestImport, msSince(t0));
        sent = connections.conn1().executedCount() - q0;
        // Must be read before F9 and cancelUpdates below, which end the round's bill off the
        // clock.
        imported = lines.rowCount();
        form.command(QStringLiteral("F9"));
        lines.cancelUpdates();

        const quint64 f0 = bare.executed;
        bestBare = std::min(bestBare, importFloorMs(floor, "BENCH1", "P001", stockId));
        sentFloor = bare.executed - f0;
        // Unequal counts would make the ratio compare different work, so the run stops. Two empty
        // results would agree here; the final comparison with n catches that case.
        if (floor.held.count() != imported) {
            std::fprintf(stderr, "the floor read %d lines, the import %d\n", floor.held.count(), imported);
            return 1;
        }
    }
    std::fprintf(stderr, "lines imported: %d, messages: %lld\n", imported, static_cast<long long>(ui.log().size()));
    std::printf("statements of an import: %llu (the floor's: %llu); rows held by the floor: %.1f MB\n",
                static_cast<unsigned long long>(sent), static_cast<unsigned long long>(sentFloor),
                double(floor.held.bytes()) / 1e6);
    std::printf("time import_%d: %.1f ms\n", n, bestImport);
    std::printf("time read_bare_%d: %.1f ms\n", n, bestBare);
    // Each minimum is taken over all rounds separately, so the two may come from different rounds.
    // An import of 30 ms against a floor of 10 ms prints 3.00.
    std::printf("ratio import_vs_bare: %.2f\n", bestImport / bestBare);
    return imported == n ? 0 : 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        // An exception unwinds run() first, so its form, connections and temporary folder are
        // destroyed before the message is printed and 1 is returned.
        return run(argc, argv);
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_order_import: %s\n", qPrintable(bench::bare::errorText(e)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_order_import: %s\n", e.what());
    }
    return 1;
}
