// What saving a bill costs against its floor, as a shop saves: on the large data set, each bill
// receiving products drawn at random that no bill before it in the run has updated, every
// stored line column filled as a clerk's lines are. The floor is the same work — the two
// deletes, the header, the line inserts and the product updates — issued on the engine's object
// API with prepared statements bound by position, in one transaction, in the same run.
//
//   bench_save [--products N] [--repeat N] [--lines N]   (--lines: that one size only)
//
// Times are the best of the rounds (the machine may be shared); the ratios are what counts.
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <random>

#include "bench_support.h"
#include "bill/bill_save.h"
#include "platform/db/connection.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

using tovra::bench::kDate;

// The products of the large data set in a random order; each bill takes the next ones, so no
// bill meets a product row that an earlier bill of the run has updated (and its old version).
class ProductPool {
public:
    explicit ProductPool(int products) : m_ids(size_t(products))
    {
        for (int i = 0; i < products; ++i)
            m_ids[size_t(i)] = i + 1;
        std::shuffle(m_ids.begin(), m_ids.end(), m_rng);
    }
    std::vector<int> take(int n)
    {
        if (m_next + size_t(n) > m_ids.size())
            throw std::runtime_error("every product of the data set is used");
        std::vector<int> out(m_ids.begin() + qsizetype(m_next), m_ids.begin() + qsizetype(m_next + size_t(n)));
        m_next += size_t(n);
        return out;
    }

private:
    std::mt19937 m_rng{20261222};
    std::vector<int> m_ids;
    size_t m_next = 0;
};

// The floor's statements, prepared once, on an attachment of their own.
struct Floor {
    explicit Floor(const db::ConnectionParams& p)
        : att(bench::bareTarget(p))
        , delMaster(att, "delete from TOVRA_MASTER where MASTERBILLID = ?")
        , delSub(att, "delete from TOVRA_SUB where MASTERBILLID = ?")
        , header(att, bill::headerInsertStatement())
        , line(att, bill::lineInsertStatement())
        , product(att, "update PRODUCT set NEAR_INDATE = ?, P_LTCOST = ? where PROD_ID = ?")
    {
    }
    bench::bare::Attachment att;
    bench::bare::Statement delMaster, delSub, header, line, product;
};

// A value as a client holds it before binding: UTF-8 bytes or a double, or null.
struct BareValue {
    bool null = true;
    bool text = false;
    QByteArray utf8;
    double real = 0;
};

BareValue bareValue(const QVariant& v)
{
    BareValue b;
    if (!v.isValid() || v.isNull())
        return b;
    b.null = false;
    if (v.typeId() == QMetaType::QString) {
        b.text = true;
        b.utf8 = v.toString().toUtf8();
    } else {
        b.real = v.toDouble();
    }
    return b;
}

std::vector<BareValue> bareValues(const QVariantList& row)
{
    std::vector<BareValue> out;
    out.reserve(size_t(row.size()));
    for (const QVariant& v : row)
        out.push_back(bareValue(v));
    return out;
}

void set(bench::bare::Statement& s, int i, const BareValue& v)
{
    if (v.null)
        s.setNull(i);
    else if (v.text)
        s.setText(i, v.utf8);
    else
        s.setDouble(i, v.real);
}

void set(bench::bare::Statement& s, const std::vector<BareValue>& row)
{
    for (size_t i = 0; i < row.size(); ++i)
        set(s, int(i), row[i]);
}

// What the floor sends for one bill, in the client's own form, made before the clock starts.
struct BareBill {
    BareValue id, date;
    std::vector<BareValue> header;
    std::vector<std::vector<BareValue>> lines;
    std::vector<std::pair<BareValue, BareValue>> products;  // cost, code
};

BareBill bareBill(db::Connection& c, bill::BillRecords& r, const QString& id, const bill::SaveOptions& o)
{
    BareBill b;
    b.id = bareValue(id);
    b.date = bareValue(kDate);
    b.header = bareValues(bill::headerParameterRow(c, r.CDS_Instorage, o));
    db::Statement st = c.prepare(bill::lineInsertStatement());
    const int costAt = st.parameterPositions("STD_COST").value(0);
    const int codeAt = st.parameterPositions("PROD_ID").value(0);
    for (const QVariantList& row : bill::lineParameterRows(c, r.CDS_InstorageSub, o)) {
        b.lines.push_back(bareValues(row));
        if (bill::roundHalfEven(row[costAt].toDouble()) != 0)
            b.products.push_back({bareValue(row[costAt]), bareValue(row[codeAt])});
    }
    return b;
}

// Not inlined, so that a profiler can tell the floor from the save.
[[gnu::noinline]] double bareMs(Floor& f, const BareBill& b)
{
    const auto t0 = Clock::now();
    f.att.begin();
    set(f.delMaster, 0, b.id);
    f.delMaster.execute();
    set(f.delSub, 0, b.id);
    f.delSub.execute();
    set(f.header, b.header);
    f.header.execute();
    size_t p = 0;
    for (const auto& row : b.lines) {
        set(f.line, row);
        f.line.execute();
        if (p < b.products.size()) {
            set(f.product, 0, b.date);
            set(f.product, 1, b.products[p].first);
            set(f.product, 2, b.products[p].second);
            f.product.execute();
            ++p;
        }
    }
    f.att.commit();
    return msSince(t0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeat = option(argc, argv, "--repeat", 4);
    const int onlyLines = option(argc, argv, "--lines", 0);
    const std::vector<int> sizes = onlyLines > 0 ? std::vector<int>{onlyLines} : std::vector<int>{1000, 10000, 50000};
    // Best of four rounds by default: with two, the best of a 50,000-line save swung from 0.97
    // to 1.33 of the floor on this shared disk. Small bills are cheap to repeat and their figure
    // is the noisier one (mostly the commit's page writes: with four rounds the best of 1,000
    // lines swung from 0.96 to 1.27), so they get five times as many.
    auto roundsOf = [&](int lines) { return std::max(2, lines <= 1000 ? repeat * 5 : repeat); };
    // Enough products that no bill of the run meets one an earlier bill has updated: the large
    // data set's 200,000, more when the rounds need them.
    int needed = 2 * 1000;
    for (int lines : sizes)
        needed += lines * (2 * roundsOf(lines) + 1);
    const int products = std::max(option(argc, argv, "--products", 200000), needed);
    const QString source = QStringLiteral(TOVRA_SOURCE_DIR);
    try {
        test::TestDatabase database(source + "/db/schema.sql");
        bench::seedBulk(database, {products, 0, 0, 0, kDate.left(7)}, source);
        db::Connection c = database.connect();
        Floor floor(database.params());
        ProductPool pool(products);
        bill::BillRecords records;
        bill::SaveOptions options;
        options.accountsDate = kDate;
        int serial = 0;

        // Each bill leaves the old versions of the product rows it updated behind, and the
        // engine removes them while the next bill runs, which so pays for the one before it
        // (measured: a third more page writes for whichever side runs second). A scan of the
        // table after each bill, off the clock, removes them then.
        auto settle = [&] { c.selectValue(QStringLiteral("select count(*) from PRODUCT where P_LTCOST is not null")); };
        auto runBare = [&](int lines) {
            const QString id = QStringLiteral("BARE%1").arg(++serial, 6, 10, QLatin1Char('0'));
            bench::fillBill(records, id, pool.take(lines));
            const BareBill b = bareBill(c, records, id, options);
            records.CDS_Instorage.cancel();
            const double ms = bareMs(floor, b);
            settle();
            return ms;
        };
        auto runSave = [&](int lines) {
            const QString id = QStringLiteral("SAVE%1").arg(++serial, 6, 10, QLatin1Char('0'));
            bench::fillBill(records, id, pool.take(lines));
            const auto t0 = Clock::now();
            bill::saveBill(c, records.CDS_Instorage, records.CDS_InstorageSub, options);
            const double ms = msSince(t0);
            records.CDS_Instorage.cancel();
            settle();
            return ms;
        };
        // Both sides once before the clock counts: the first statements of a run pay for the
        // engine's caches and the first save for preparing its statements.
        runBare(1000);
        runSave(1000);

        struct Row {
            int lines;
            double save, bare;
        };
        std::vector<Row> rows;
        for (int lines : sizes) {
            const int rounds = roundsOf(lines);
            // Off the clock, one bill of this size first: the first one of a size writes about
            // a third fewer pages than those after it (measured), and would flatter whichever
            // side it fell to.
            runBare(lines);
            Row best{lines, 1e300, 1e300};
            auto save = [&] { best.save = std::min(best.save, runSave(lines)); };
            auto bare = [&] { best.bare = std::min(best.bare, runBare(lines)); };
            for (int r = 0; r < rounds; ++r) {
                // Each side runs first in every other round, so neither always follows the other.
                if (r % 2 == 0) {
                    bare();
                    save();
                } else {
                    save();
                    bare();
                }
            }
            rows.push_back(best);
        }
        for (const Row& r : rows) {
            std::printf("time save_%d: %.1f ms\n", r.lines, r.save);
            std::printf("time bare_%d: %.1f ms\n", r.lines, r.bare);
        }
        for (const Row& r : rows)
            std::printf("ratio save_%d_vs_bare: %.3f\n", r.lines, r.save / r.bare);
        const Row& small = rows.front();
        const Row& large = rows.back();
        std::printf("ratio save_per_line_%d_vs_%d: %.3f\n", large.lines, small.lines,
                    (large.save / large.lines) / (small.save / small.lines));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_save: %s\n", e.what());
        return 1;
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_save: %s\n", qPrintable(bench::bare::errorText(e)));
        return 1;
    }
    return 0;
}
