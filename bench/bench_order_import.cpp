// A purchase order of 1,000 open lines imported into a new bill (every line appended and its
// fields assigned one by one, each through its field rules) against the same order lines read
// bare with the import's own statement: what the line rules and the record set add to reading
// the order.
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = option(argc, argv, "--lines", 1000);
    const int repeat = option(argc, argv, "--repeat", 3);
    const QString day = QDate::currentDate().toString("yyyy/MM/dd");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {std::max(n + 100, 2000), 10, 100, 10, day.left(7)}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    db::Connection bare = database.connect();
    {
        QStringList ids;
        db::Statement s = bare.prepare(QStringLiteral("select first :N PROD_ID from PRODUCT order by PROD_ID"));
        s.bind(QStringLiteral("N"), n);
        s.execute();
        while (s.next())
            ids << s.value(0).toString();
        bare.execute(QStringLiteral("insert into BUYBILL_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, DISABLE_FLAG) "
                                    "values('BENCH1', :D, 'P001', 'False')"),
                     {{QStringLiteral("D"), day}});
        for (int i = 0; i < int(ids.size()); ++i)
            bare.execute(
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

    // The import's statement, read bare: every column of every row.
    db::Statement read = bare.prepare(
        QStringLiteral("SELECT a.*,b.*,c.* FROM BUYBILL_SUB B LEFT OUTER JOIN BUYBILL_MASTER A \n"
                       "ON A.MASTERBILLID = B.MASTERBILLID \n left outer join product c \n on c.prod_id = b.prod_id \n"
                       "WHERE A.MASTERBILLID = :MASTERBILLID AND A.PROVIDER_ID = :PROVIDER_ID "
                       "AND A.DISABLE_FLAG = 'False' AND B.IN_QTY < B.QTY + b.give_qty \norder by b.keyintime"));
    double bestImport = 1e300, bestBare = 1e300;
    int imported = 0;
    for (int r = 0; r < repeat; ++r) {
        if (!form.command(QStringLiteral("F5")))
            return 1;
        head.setValue("PROVIDER_ID", "P001");
        auto t0 = Clock::now();
        head.setValue("SOURCEID", "BENCH1");
        bestImport = std::min(bestImport, msSince(t0));
        imported = lines.rowCount();
        form.command(QStringLiteral("F9"));
        lines.cancelUpdates();

        t0 = Clock::now();
        read.bind(QStringLiteral("MASTERBILLID"), QStringLiteral("BENCH1"));
        read.bind(QStringLiteral("PROVIDER_ID"), QStringLiteral("P001"));
        read.execute();
        QVariant sink;
        while (read.next())
            for (int c = 0; c < read.columnCount(); ++c)
                sink = read.value(c);
        bestBare = std::min(bestBare, msSince(t0));
    }
    std::fprintf(stderr, "lines imported: %d, messages: %lld\n", imported, static_cast<long long>(ui.log().size()));
    std::printf("time import_%d: %.1f ms\n", n, bestImport);
    std::printf("time read_bare_%d: %.1f ms\n", n, bestBare);
    std::printf("ratio import_vs_bare: %.2f\n", bestImport / bestBare);
    return imported == n ? 0 : 1;
}
