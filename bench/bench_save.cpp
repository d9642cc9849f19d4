// What saving a bill costs against its floor, as a shop saves: on the large data set, each bill
// receiving products drawn at random that no bill before it in the run has updated, every
// stored line column filled as a clerk's lines are. The floor is the same work — the two
// deletes, the header, the line inserts and the product updates — issued on the engine's object
// API with prepared statements bound by position, in one transaction, in the same run.
//
//   bench_save [--products N] [--rounds N] [--lines N] [--forced-writes 0|1] [--work 1]
//
// --rounds: the rounds of the largest size (7 by default; smaller bills get more, see roundsOf).
// --lines: that one size only. Every size runs twice, with the database's forced writes on and
// off (--forced-writes: that one only): on, each commit waits for the disk; off, the same
// statements are timed with the disk out of the way, which shows the client side more plainly.
// --work 1: what the engine did for each side's last bill of a size (pages fetched, marked,
// read and written, records inserted, updated, deleted and read by index, versions cleaned),
// read from the monitoring tables off the clock.
//
// The machine may be shared, so a round's times swing with whatever else runs. Each round
// saves one bill each way, one right after the other (in turn the module first, then the floor
// first), so that both meet much the same load, and its figure is the pair's ratio. The ratio
// printed is the median of those; the quartiles and extremes follow it, and beside the wall
// time, the CPU time of the process (the embedded engine works in it): the CPU ratio leaves out
// what neither side does itself, the disk's wait above all. The best-of ratio, the quickest
// module save over the quickest floor, is printed too, as the bench gave it before: two minima
// from different rounds, it is the figure luck moves most.
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include <ibase.h>

#include "bench_support.h"
#include "bill/bill_save.h"
#include "platform/db/connection.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::cpuMs;
using tovra::bench::msSince;
using tovra::bench::option;
using tovra::bench::Spread;
using tovra::bench::spreadOf;
using tovra::bench::threadCpuMs;

namespace {

using tovra::bench::kDate;

// One side's one bill: its wall time, the process's CPU time and that of the thread that saves,
// in milliseconds.
struct Sample {
    double wall = 0, cpu = 0, thread = 0;
};

// Times `run` both ways.
template <class F> Sample timed(F&& run)
{
    const double cpu0 = cpuMs(), thread0 = threadCpuMs();
    const auto t0 = Clock::now();
    run();
    const double wall = msSince(t0);
    return {wall, cpuMs() - cpu0, threadCpuMs() - thread0};
}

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
[[gnu::noinline]] void bareSave(Floor& f, const BareBill& b)
{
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
}

// Forced writes switched for the whole database, as gfix -write does, through an attachment
// made for it alone; the engine applies the setting to every attachment at once.
void setForcedWrites(const bench::bare::Target& t, bool on)
{
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(master->getStatus());
    Firebird::IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, t.user.constData());
    if (!t.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, t.password.constData());
    dpb->insertString(&st, isc_dpb_config, t.remote ? "Providers = Remote" : "Providers = Engine12");
    dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
    Firebird::IProvider* prov = master->getDispatcher();
    Firebird::IAttachment* att = prov->attachDatabase(&st, t.database.constData(), dpb->getBufferLength(&st),
                                                      dpb->getBuffer(&st));
    att->detach(&st);
    dpb->dispose();
    prov->release();
    st.dispose();
}

// What the engine did for one attachment so far, from the monitoring tables.
struct EngineWork {
    static constexpr int kCount = 13;
    qint64 n[kCount] = {};
    EngineWork operator-(const EngineWork& o) const
    {
        EngineWork d;
        for (int i = 0; i < kCount; ++i)
            d.n[i] = n[i] - o.n[i];
        return d;
    }
};
const char* const kWorkNames[EngineWork::kCount] = {
    "page_fetches", "page_marks", "page_reads", "page_writes", "record_inserts", "record_updates",   "record_deletes",
    "idx_reads",    "seq_reads",  "backouts",   "purges",      "expunges",       "backversion_reads"};

// Reads the counters of other attachments in a transaction of its own each time: the engine
// takes one snapshot of the monitoring tables per transaction.
class WorkMonitor {
public:
    explicit WorkMonitor(db::Connection c) : m_c(std::move(c)) { }
    EngineWork of(qint64 attachment)
    {
        m_c.startTransaction();
        db::Statement s = m_c.prepare(
            QStringLiteral("select io.MON$PAGE_FETCHES, io.MON$PAGE_MARKS, io.MON$PAGE_READS, io.MON$PAGE_WRITES, "
                           "r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES, r.MON$RECORD_IDX_READS, "
                           "r.MON$RECORD_SEQ_READS, r.MON$RECORD_BACKOUTS, r.MON$RECORD_PURGES, r.MON$RECORD_EXPUNGES, "
                           "r.MON$BACKVERSION_READS "
                           "from MON$ATTACHMENTS a join MON$IO_STATS io on io.MON$STAT_ID = a.MON$STAT_ID "
                           "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID where a.MON$ATTACHMENT_ID = :ID"));
        s.bind(QStringLiteral("ID"), attachment);
        s.execute();
        EngineWork w;
        if (s.next())
            for (int i = 0; i < EngineWork::kCount; ++i)
                w.n[i] = s.value(i).toLongLong();
        s.close();
        m_c.commit();
        return w;
    }

private:
    db::Connection m_c;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeat = option(argc, argv, "--rounds", 7);
    const int onlyLines = option(argc, argv, "--lines", 0);
    const bool work = option(argc, argv, "--work", 0) > 0;
    // option() reads at least 1, so "--forced-writes 0" is told apart by its text.
    std::vector<bool> modes{true, false};
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--forced-writes") == 0)
            modes = {qstrcmp(argv[i + 1], "0") != 0};
    const std::vector<int> sizes = onlyLines > 0 ? std::vector<int>{onlyLines} : std::vector<int>{1000, 10000, 50000};
    // Small bills are cheap to repeat and their figure is the noisier one (mostly the commit's
    // page writes), so they get more rounds; a median wants at least five pairs.
    auto roundsOf = [&](int lines) {
        return std::max(5, lines <= 1000 ? repeat * 10 : lines <= 10000 ? repeat * 2 : repeat);
    };
    // Enough products that no bill of the run meets one an earlier bill has updated: the large
    // data set's 200,000, more when the rounds need them.
    int needed = 0;
    for (size_t m = 0; m < modes.size(); ++m) {
        needed += 2 * 1000;  // each pass's warm-up
        for (int lines : sizes)
            needed += lines * (2 * roundsOf(lines) + 1);
    }
    const int products = std::max(option(argc, argv, "--products", 200000), needed);
    const QString source = QStringLiteral(TOVRA_SOURCE_DIR);
    try {
        test::TestDatabase database(source + "/db/schema.sql");
        bench::seedBulk(database, {products, 0, 0, 0, kDate.left(7)}, source);
        ProductPool pool(products);
        bill::BillRecords records;
        bill::SaveOptions options;
        options.accountsDate = kDate;
        int serial = 0;

        // Both sides attach anew for each pass: the engine switches forced writes only while
        // the database is open nowhere else.
        struct Sides {
            explicit Sides(const test::TestDatabase& d) : c(d.connect()), floor(d.params()) { }
            db::Connection c;
            Floor floor;
        };
        std::unique_ptr<Sides> sides;
        std::unique_ptr<WorkMonitor> monitor;
        qint64 saveAttachment = 0, bareAttachment = 0;
        auto attach = [&] {
            sides = std::make_unique<Sides>(database);
            if (!work)
                return;
            monitor = std::make_unique<WorkMonitor>(database.connect());
            saveAttachment =
                sides->c.selectValue(QStringLiteral("select current_connection from rdb$database")).toLongLong();
            bench::bare::Statement id(sides->floor.att, QStringLiteral("select current_connection from rdb$database"));
            id.open();
            id.fetch();
            bareAttachment = qint64(id.real(id.message(), 0));
            id.close();
        };
        auto detach = [&] {
            monitor.reset();
            sides.reset();
        };
        EngineWork lastSave, lastBare;
        auto measured = [&](qint64 attachment, EngineWork& into, auto&& run) {
            const EngineWork before = monitor ? monitor->of(attachment) : EngineWork{};
            const Sample t = timed(run);
            if (monitor)
                into = monitor->of(attachment) - before;
            return t;
        };

        // Each bill leaves the old versions of the product rows it updated behind, and the
        // engine removes them while the next bill runs, which so pays for the one before it
        // (measured: a third more page writes for whichever side runs second). A scan of the
        // table after each bill, off the clock, removes them then.
        auto settle = [&] {
            sides->c.selectValue(QStringLiteral("select count(*) from PRODUCT where P_LTCOST is not null"));
        };
        quint64 saveStatements = 0, bareStatements = 0;
        auto runBare = [&](int lines) {
            const QString id = QStringLiteral("BARE%1").arg(++serial, 6, 10, QLatin1Char('0'));
            bench::fillBill(records, id, pool.take(lines));
            const BareBill b = bareBill(sides->c, records, id, options);
            records.CDS_Instorage.cancel();
            const quint64 sent = sides->floor.att.executed;
            const Sample t = measured(bareAttachment, lastBare, [&] { bareSave(sides->floor, b); });
            bareStatements = sides->floor.att.executed - sent;
            settle();
            return t;
        };
        auto runSave = [&](int lines) {
            const QString id = QStringLiteral("SAVE%1").arg(++serial, 6, 10, QLatin1Char('0'));
            bench::fillBill(records, id, pool.take(lines));
            const quint64 sent = sides->c.executedCount();
            const Sample t = measured(saveAttachment, lastSave, [&] {
                bill::saveBill(sides->c, records.CDS_Instorage, records.CDS_InstorageSub, options);
            });
            saveStatements = sides->c.executedCount() - sent;
            records.CDS_Instorage.cancel();
            settle();
            return t;
        };

        struct Row {
            int lines = 0;
            std::vector<Sample> save, bare;  // round by round
            quint64 saveStatements = 0, bareStatements = 0;
            EngineWork saveWork, bareWork;

            // The pairs' ratios, of wall or of CPU time.
            Spread paired(double Sample::*of) const
            {
                std::vector<double> r;
                for (size_t i = 0; i < save.size(); ++i)
                    r.push_back(save[i].*of / bare[i].*of);
                return spreadOf(r);
            }
            static double best(const std::vector<Sample>& v)
            {
                double b = INFINITY;
                for (const Sample& s : v)
                    b = std::min(b, s.wall);
                return b;
            }
            static Spread of(const std::vector<Sample>& v, double Sample::*what)
            {
                std::vector<double> c;
                for (const Sample& s : v)
                    c.push_back(s.*what);
                return spreadOf(c);
            }
        };
        struct Pass {
            bool forcedWrites;
            std::vector<Row> rows;
        };
        std::vector<Pass> passes;
        for (bool forced : modes) {
            detach();
            setForcedWrites(bench::bareTarget(database.params()), forced);
            // Read in a transaction of its own: the monitoring tables are one snapshot per
            // transaction.
            db::Connection check = database.connect();
            check.startTransaction();
            const QVariant applied = check.selectValue(QStringLiteral("select MON$FORCED_WRITES from MON$DATABASE"));
            check.commit();
            if (applied.toInt() != (forced ? 1 : 0))
                throw std::runtime_error("the database's forced writes could not be switched");
            attach();
            // Both sides once before the clock counts: the first statements of a run pay for
            // the engine's caches and the first save for preparing its statements.
            runBare(1000);
            runSave(1000);
            Pass pass{forced, {}};
            for (int lines : sizes) {
                const int rounds = roundsOf(lines);
                // Off the clock, one bill of this size first: the first one of a size writes
                // about a third fewer pages than those after it (measured), and would flatter
                // whichever side it fell to.
                runBare(lines);
                Row row;
                row.lines = lines;
                for (int r = 0; r < rounds; ++r) {
                    // Each side runs first in every other round, so neither always follows the
                    // other: floor, module, module, floor, floor...
                    if (r % 2 == 0) {
                        row.bare.push_back(runBare(lines));
                        row.save.push_back(runSave(lines));
                    } else {
                        row.save.push_back(runSave(lines));
                        row.bare.push_back(runBare(lines));
                    }
                }
                row.saveStatements = saveStatements;
                row.bareStatements = bareStatements;
                row.saveWork = lastSave;
                row.bareWork = lastBare;
                pass.rows.push_back(row);
            }
            passes.push_back(pass);
        }
        // Forced writes on keeps the names the ratios always had; off adds "_fw_off".
        auto suffix = [](const Pass& p) { return p.forcedWrites ? "" : "_fw_off"; };
        if (work) {
            // The floor sends the same texts, so the engine plans them alike.
            db::Connection c = database.connect();
            for (const QString& sql : bill::saveStatements()) {
                const QString plan = c.prepare(sql).plan();
                std::printf("plan %s: %s\n", qPrintable(sql.left(40)), plan.isEmpty() ? "(none)" : qPrintable(plan));
            }
        }
        for (const Pass& p : passes) {
            for (const Row& r : p.rows) {
                std::printf("statements save_%d%s: %llu (floor %llu)\n", r.lines, suffix(p),
                            static_cast<unsigned long long>(r.saveStatements),
                            static_cast<unsigned long long>(r.bareStatements));
                if (work)
                    for (int i = 0; i < EngineWork::kCount; ++i)
                        std::printf("work save_%d%s %s: %lld (floor %lld)\n", r.lines, suffix(p), kWorkNames[i],
                                    r.saveWork.n[i], r.bareWork.n[i]);
            }
        }
        for (const Pass& p : passes) {
            for (const Row& r : p.rows) {
                for (auto [side, v] : {std::pair{"save", &r.save}, std::pair{"bare", &r.bare}}) {
                    const Spread w = Row::of(*v, &Sample::wall);
                    std::printf("time %s_%d%s: median %.1f ms (%.1f-%.1f), best %.1f ms; cpu median %.1f ms, "
                                "of its thread %.1f ms\n",
                                side, r.lines, suffix(p), w.median, w.min, w.max, Row::best(*v),
                                Row::of(*v, &Sample::cpu).median, Row::of(*v, &Sample::thread).median);
                }
            }
        }
        for (const Pass& p : passes) {
            for (const Row& r : p.rows) {
                const Spread w = r.paired(&Sample::wall), c = r.paired(&Sample::cpu), t = r.paired(&Sample::thread);
                std::printf("spread save_%d_vs_bare%s: %zu pairs; wall quartiles %.3f-%.3f, range %.3f-%.3f; "
                            "cpu median %.3f (quartiles %.3f-%.3f); thread cpu median %.3f (quartiles %.3f-%.3f); "
                            "best-of %.3f\n",
                            r.lines, suffix(p), w.count, w.low, w.high, w.min, w.max, c.median, c.low, c.high, t.median,
                            t.low, t.high, Row::best(r.save) / Row::best(r.bare));
            }
        }
        // The median of the pairs' wall-time ratios.
        for (const Pass& p : passes)
            for (const Row& r : p.rows)
                std::printf("ratio save_%d_vs_bare%s: %.3f\n", r.lines, suffix(p), r.paired(&Sample::wall).median);
        for (const Pass& p : passes) {
            const Row& small = p.rows.front();
            const Row& large = p.rows.back();
            const double smallMs = Row::of(small.save, &Sample::wall).median;
            const double largeMs = Row::of(large.save, &Sample::wall).median;
            std::printf("ratio save_per_line_%d_vs_%d%s: %.3f\n", large.lines, small.lines, suffix(p),
                        (largeMs / large.lines) / (smallMs / small.lines));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_save: %s\n", e.what());
        return 1;
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_save: %s\n", qPrintable(bench::bare::errorText(e)));
        return 1;
    }
    return 0;
}
