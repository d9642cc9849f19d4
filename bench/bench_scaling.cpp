// How the cost of a line grows with the bill: bills of 1,000, 10,000, 50,000 and 100,000 lines
// saved (the module's save: the deletes, the header, the lines, the products' updates, one
// transaction) and opened again (the lines read into the lines' record set as the window reads
// them), on a product table of a fixed size. Nothing per line may walk the lines already there,
// so a line of the largest bill should cost what one of the smallest does (within 1.2 of it).
// Also the memory a line held open takes: the process's resident memory from before the open
// (the bill before closed and its memory given back) to after it, over the lines.
//
//   bench_scaling [--products N] [--repeat N]
//
// Times are the best of the rounds (the machine may be shared); the ratios are what counts.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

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

const QString kBillLines = QStringLiteral(
    "select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");

// The products in a random order; each bill takes the next ones, round the table again when it
// is used up.
class ProductCycle {
public:
    explicit ProductCycle(int products) : m_ids(size_t(products))
    {
        std::iota(m_ids.begin(), m_ids.end(), 1);
        std::shuffle(m_ids.begin(), m_ids.end(), std::mt19937(20261222));
    }
    std::vector<int> take(int n)
    {
        std::vector<int> out;
        out.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            out.push_back(m_ids[m_next]);
            m_next = (m_next + 1) % m_ids.size();
        }
        return out;
    }

private:
    std::vector<int> m_ids;
    size_t m_next = 0;
};

double openMs(db::Connection& c, RecordSet& lines, const QString& id)
{
    lines.close();
    const auto t0 = Clock::now();
    lines.open(
        std::make_unique<db::StatementRowSource>(c, kBillLines, QVariantMap{{QStringLiteral("MASTERBILLID"), id}}));
    return msSince(t0);
}

struct Size {
    int lines;
    double save = 1e300, open = 1e300;  // best, ms
    qint64 heldBytes = 0;  // resident memory the open bill took
    double perLine() const { return (save + open) / lines; }
};

int run(int argc, char** argv)
{
    const int repeat = option(argc, argv, "--repeat", 3);
    const std::vector<int> sizes{1000, 10000, 50000, 100000};
    const int products = std::max(option(argc, argv, "--products", 120000), sizes.back());
    const QString source = QStringLiteral(TOVRA_SOURCE_DIR);
    test::TestDatabase database(source + "/db/schema.sql");
    bench::seedBulk(database, {products, 0, 0, 0, bench::kDate.left(7)}, source);
    db::Connection c = database.connect();
    bill::BillRecords records;
    bill::SaveOptions options;
    options.accountsDate = bench::kDate;
    ProductCycle cycle(products);
    RecordSet& lines = records.CDS_InstorageSub;
    int serial = 0;
    // A save leaves the old versions of the product rows it updated behind; a scan of the table
    // after it, off the clock, removes them before the next save meets them.
    auto settle = [&] { c.selectValue(QStringLiteral("select count(*) from PRODUCT where P_LTCOST is not null")); };
    // One bill saved and opened: the times of both.
    auto round = [&](int n, Size& best) {
        QString id = QStringLiteral("SCALE%1").arg(++serial, 6, 10, QLatin1Char('0'));
        bench::fillBill(records, id, cycle.take(n));
        const auto t0 = Clock::now();
        bill::saveBill(c, records.CDS_Instorage, records.CDS_InstorageSub, options);
        const double save = msSince(t0);
        records.CDS_Instorage.cancel();
        settle();
        const double open = openMs(c, lines, id);
        if (lines.recordCount() != n)
            throw std::runtime_error("the bill did not come back whole");
        best.save = std::min(best.save, save);
        best.open = std::min(best.open, open);
        return id;
    };

    Size warm{1000};
    round(1000, warm);  // the first save prepares its statements and fills the engine's caches
    std::vector<Size> rows;
    for (int n : sizes) {
        Size best{n};
        // Small bills are cheap to repeat and their figures the noisier ones.
        const int rounds = n <= 1000 ? repeat * 5 : n <= 10000 ? repeat : std::max(2, repeat - 1);
        QString id;
        for (int r = 0; r < rounds; ++r)
            id = round(n, best);
        lines.close();
        records.CDS_Instorage.close();
        malloc_trim(0);
        const qint64 before = bench::residentMemory();
        openMs(c, lines, id);
        best.heldBytes = bench::residentMemory() - before;
        lines.close();
        rows.push_back(best);
        std::fprintf(stderr, "%d lines: save %.1f ms, open %.1f ms\n", n, best.save, best.open);
    }

    const Size& small = rows.front();
    const Size& large = rows.back();
    for (const Size& s : rows)
        std::printf("lines %d: save %.2f us a line, open %.2f us a line, %lld bytes a line held\n", s.lines,
                    1000 * s.save / s.lines, 1000 * s.open / s.lines, static_cast<long long>(s.heldBytes / s.lines));
    for (const Size& s : rows) {
        std::printf("time save_%d: %.1f ms\n", s.lines, s.save);
        std::printf("time open_%d: %.1f ms\n", s.lines, s.open);
    }
    std::printf("bytes per line held %d: %lld\n", large.lines, static_cast<long long>(large.heldBytes / large.lines));
    std::printf("ratio save_per_line_100k_vs_1k: %.3f\n", (large.save / large.lines) / (small.save / small.lines));
    std::printf("ratio open_per_line_100k_vs_1k: %.3f\n", (large.open / large.lines) / (small.open / small.lines));
    std::printf("ratio per_line_100k_vs_1k: %.3f\n", large.perLine() / small.perLine());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_scaling: %s\n", e.what());
    }
    return 1;
}
