// What opening a stored bill costs against its floor: the bill's lines read into the lines'
// record set, as the window reads them when the clerk moves to the bill, against a bare fetch
// of the same rows (the same query, prepared once on the engine's object API, every row
// fetched). Also the peak memory of a 50,000-line bill held open, and its bytes a line.
//
//   bench_load [--repeat N]
//
// Times are the best of the rounds (the machine may be shared); the ratios are what counts.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <numeric>

#include "bench_support.h"
#include "bill/bill_save.h"
#include "platform/db/connection.h"
#include "platform/db/statement_row_source.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

// The window's query for the lines of one bill.
const QString kBillLines = QStringLiteral(
    "select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");

double openMs(db::Connection& c, RecordSet& lines, const QString& id)
{
    lines.close();
    const auto t0 = Clock::now();
    lines.open(
        std::make_unique<db::StatementRowSource>(c, kBillLines, QVariantMap{{QStringLiteral("MASTERBILLID"), id}}));
    return msSince(t0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeat = option(argc, argv, "--repeat", 5);
    const QString source = QStringLiteral(TOVRA_SOURCE_DIR);
    try {
        test::TestDatabase database(source + "/db/schema.sql");
        // Other bills around the ones read, as in a shop's database.
        bench::seedBulk(database, {20000, 2000, 100000, 0, bench::kDate.left(7)}, source);
        db::Connection c = database.connect();
        bill::BillRecords records;
        const std::vector<int> sizes{100, 10000, 50000};
        for (int lines : sizes) {
            std::vector<int> products(static_cast<size_t>(lines));
            std::iota(products.begin(), products.end(), 1);
            for (int& p : products)
                p = (p * 7919) % 20000 + 1;
            bench::fillBill(records, QStringLiteral("LOAD%1").arg(lines), products);
            bill::saveBill(c, records.CDS_Instorage, records.CDS_InstorageSub, {});
            records.CDS_Instorage.cancel();
        }
        records.CDS_InstorageSub.close();

        bench::bare::Attachment bare(bench::bareTarget(database.params()));
        bench::bare::Statement fetch(bare, "select * from TOVRA_SUB where MASTERBILLID = ? order by keyintime");
        struct Row {
            int lines;
            double open, bare;
        };
        std::vector<Row> rows;
        RecordSet& lines = records.CDS_InstorageSub;
        for (int n : sizes) {
            const QString id = QStringLiteral("LOAD%1").arg(n);
            const QByteArray key = id.toUtf8();
            Row best{n, 1e300, 1e300};
            const int rounds = n <= 100 ? repeat * 20 : n <= 10000 ? repeat : std::max(3, repeat / 2);
            for (int r = 0; r < rounds + 1; ++r) {  // the first round warms the caches
                const double o = openMs(c, lines, id);
                if (lines.recordCount() != n)
                    throw std::runtime_error("the bill did not come back whole");
                bare.begin(true);
                const auto t0 = Clock::now();
                fetch.setText(0, key);
                const int got = fetch.fetchAll();
                const double b = msSince(t0);
                bare.commit();
                if (got != n)
                    throw std::runtime_error("the bare fetch did not find the bill");
                if (r > 0) {
                    best.open = std::min(best.open, o);
                    best.bare = std::min(best.bare, b);
                }
            }
            rows.push_back(best);
        }

        // Memory of the largest bill held open, as the window holds it: from before the open
        // (the previous bill closed and its memory given back) to the peak while it opens.
        lines.close();
        malloc_trim(0);
        bench::resetPeakMemory();
        const qint64 before = bench::residentMemory();
        openMs(c, lines, QStringLiteral("LOAD%1").arg(sizes.back()));
        const qint64 peak = bench::peakMemory() - before;
        const qint64 held = bench::residentMemory() - before;
        std::printf("memory open_%d: peak %.1f MB, held %.1f MB, %lld bytes a line at the peak\n", sizes.back(),
                    double(peak) / 1e6, double(held) / 1e6, static_cast<long long>(peak / sizes.back()));

        for (const Row& r : rows) {
            std::printf("time open_%d: %.2f ms\n", r.lines, r.open);
            std::printf("time bare_%d: %.2f ms\n", r.lines, r.bare);
        }
        for (const Row& r : rows)
            std::printf("ratio open_%d_vs_bare: %.3f\n", r.lines, r.open / r.bare);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_load: %s\n", e.what());
        return 1;
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_load: %s\n", qPrintable(bench::bare::errorText(e)));
        return 1;
    }
    return 0;
}
