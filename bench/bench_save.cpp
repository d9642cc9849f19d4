// What saving a bill costs against its floor: the same statements (header insert, the line
// inserts and the product updates) issued bare, prepared once, in one transaction, with the
// values already at hand. The difference is what walking the lines and turning their fields
// into parameters adds.
//
//   bench_save [--repeat N]
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bill/bill_records.h"
#include "bill/bill_save.h"
#include "platform/db/connection.h"
#include "support/test_database.h"
#include "bench_support.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;

namespace {

// Each bill takes the products after the previous bill's, as receipts of different goods do,
// so that no run meets the product rows the run before it has just updated.
void fillBill(bill::BillRecords& r, const QString& id, int lines)
{
    static int firstProduct = 0;
    const int offset = firstProduct;
    firstProduct = (firstProduct + lines) % 20000;
    r.CDS_Instorage.close();
    r.CDS_InstorageSub.close();
    r.CDS_Instorage.open();
    r.CDS_InstorageSub.open();
    RecordSet& l = r.CDS_InstorageSub;
    l.disableControls();
    for (int i = 0; i < lines; ++i) {
        l.append();
        l.setValue("MASTERBILLID", id);
        l.setValue("KEYINTIME", QStringLiteral("261222-120000 %1").arg(i, 5, 10, QLatin1Char('0')));
        l.setValue("PROD_ID", QStringLiteral("B%1").arg((offset + i) % 20000, 5, 10, QLatin1Char('0')));
        l.setValue("PROD_NAME", QStringLiteral("礦泉水 600ml"));
        l.setValue("V_QTY", 2.0);
        l.setValue("QTY", 24.0);
        l.setValue("V_UNIT", QStringLiteral("箱"));
        l.setValue("STD_COST", 8.5);
        l.setValue("V_PRICE", 204.0);
        l.setValue("AMT", 408.0);
        l.setValue("PACK1_QTY", 12.0);
        l.post();
    }
    l.enableControls();
    r.CDS_Instorage.append();
    r.CDS_Instorage.setValue("MASTERBILLID", id);
    r.CDS_Instorage.setValue("BILL_DATE", "2026/12/22");
    r.CDS_Instorage.setValue("PROVIDER_ID", "P001");
    r.CDS_Instorage.setValue("TOTAL_AMT", 408.0 * lines);
}

// The floor: the same rows, their parameter values already at hand, bound by position.
double bareMs(db::Connection& c, const QString& id, const QList<QVariantList>& lineRows)
{
    const auto t0 = Clock::now();
    db::TransactionGuard tx(c);
    db::Statement h = c.prepare("insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, TOTAL_AMT) values(?, ?, ?, ?)");
    db::Statement s = c.prepare(bill::lineInsertStatement());
    db::Statement p = c.prepare("update PRODUCT set NEAR_INDATE = ?, P_LTCOST = ? where PROD_ID = ?");
    h.bind(0, id);
    h.bind(1, QStringLiteral("2026/12/22"));
    h.bind(2, QStringLiteral("P001"));
    h.bind(3, 408.0 * lineRows.size());
    h.execute();
    const QString date = QStringLiteral("2026/12/22");
    for (const QVariantList& row : lineRows) {
        for (int i = 0; i < row.size(); ++i)
            s.bind(i, row[i]);
        s.execute();
        p.bind(0, date);
        p.bind(1, 8.5);
        p.bind(2, row[2]);
        p.execute();
    }
    tx.commit();
    return msSince(t0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int repeat = 4;
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLatin1(argv[i]) == "--repeat")
            repeat = std::max(1, atoi(argv[i + 1]));
    test::TestDatabase database(bench::schemaPath());
    db::Connection c = database.connect();
    c.execute("execute block as declare i integer = 0; begin while (i < 20000) do begin "
              "insert into PRODUCT(PROD_ID) values('B' || lpad(:i, 5, '0')); i = i + 1; end end");
    bill::BillRecords records;
    int serial = 0;
    struct Row {
        int lines;
        double save, bare;
    };
    std::vector<Row> rows;
    for (int lines : {1000, 10000}) {
        double bestSave = 1e300, bestBare = 1e300;
        // Small bills are cheap to repeat, and their figure is the noisier one (it is mostly the
        // commit's page writes), so they get more rounds.
        const int rounds = lines <= 1000 ? repeat * 3 : repeat;
        for (int r = 0; r < rounds; ++r) {
            // Each side runs first in every other round, so neither always meets the other's
            // pages still being written.
            auto runBare = [&] {
                const QString bareId = QStringLiteral("BARE%1").arg(++serial);
                fillBill(records, bareId, lines);
                const QList<QVariantList> lineRows = bill::lineParameterRows(c, records.CDS_InstorageSub, {});
                records.CDS_Instorage.cancel();
                bestBare = std::min(bestBare, bareMs(c, bareId, lineRows));
            };
            auto runSave = [&] {
                const QString id = QStringLiteral("SAVE%1").arg(++serial);
                fillBill(records, id, lines);
                const auto t0 = Clock::now();
                bill::saveBill(c, records.CDS_Instorage, records.CDS_InstorageSub, {});
                bestSave = std::min(bestSave, msSince(t0));
                records.CDS_Instorage.cancel();
            };
            if (r % 2 == 0) {
                runBare();
                runSave();
            } else {
                runSave();
                runBare();
            }
        }
        rows.push_back({lines, bestSave, bestBare});
    }
    for (const Row& r : rows) {
        std::printf("time save_%d: %.1f ms\n", r.lines, r.save);
        std::printf("time bare_%d: %.1f ms\n", r.lines, r.bare);
    }
    for (const Row& r : rows)
        std::printf("ratio save_%d_vs_bare: %.3f\n", r.lines, r.save / r.bare);
    return 0;
}
