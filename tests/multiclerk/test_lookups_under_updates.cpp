// A product that other clerks' saves keep updating is found by every lookup of it, and a lookup
// that fails says so instead of reporting the product as missing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "bill/bill_connections.h"
#include "bill/product_lookups.h"
#include "support/db_backend.h"

using namespace tovra;
using tovra::test::Backend;

namespace {

class LookupsUnderUpdates : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::Connection c = connect();
        c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");
    }
};

INSTANTIATE_TEST_SUITE_P(Clerks, LookupsUnderUpdates, test::BothBackends(), test::backendName);

// Every save updates the rows of the products it received, committed at once, as several clerks
// receiving the same two products do. A lookup that skipped such a row would ask the clerk
// whether to create a product that exists.
TEST_P(LookupsUnderUpdates, EveryLookupFindsAProductThatOthersKeepUpdating)
{
    constexpr int kUpdaters = 4;
    constexpr int kReaders = 8;
    constexpr qint64 kMilliseconds = 4000;
    const QStringList products = {"W0600", "A1001"};
    std::atomic<bool> stop{false};
    std::atomic<long> updates{0};
    std::vector<std::thread> updaters;
    for (int t = 0; t < kUpdaters; ++t) {
        updaters.emplace_back([&, t] {
            db::Connection c(m_params);
            c.open();
            db::Statement up = c.prepare(
                "update PRODUCT set NEAR_INDATE = :D, P_LTCOST = :COST where PROD_ID = :PROD_ID");
            for (long n = t; !stop; ++n) {
                up.bind("D", "2031/03/14");
                up.bind("COST", double(n % 997));
                up.bind("PROD_ID", products[int(n % 2)]);
                try {
                    up.execute();
                    ++updates;
                } catch (const db::DbError& e) {
                    if (!e.isLockConflict())  // two saves on one row: the later one is refused
                        throw;
                }
            }
        });
    }
    std::atomic<long> reads{0};
    std::atomic<long> misses{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            bill::BillConnections connections(m_params);
            bill::ProductLookups lookups(connections);
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < kMilliseconds) {
                for (const QString& code : products) {
                    reads += 2;
                    if (!lookups.byCode(bill::CodeKind::ProdId, code))
                        ++misses;
                    if (!lookups.product(code))
                        ++misses;
                }
            }
        });
    }
    for (std::thread& t : readers)
        t.join();
    stop = true;
    for (std::thread& t : updaters)
        t.join();
    EXPECT_EQ(misses, 0) << "of " << reads << " lookups, while " << updates << " updates were committed";
    EXPECT_GT(updates, 0);
}

TEST_P(LookupsUnderUpdates, ALookupThatFailsIsAnErrorNotAMissingProduct)
{
    bill::BillConnections connections(m_params);
    bill::ProductLookups lookups(connections);
    ASSERT_TRUE(lookups.byCode(bill::CodeKind::ProdId, "W0600"));
    // The administrator ends the clerk's attachment: every read after it fails.
    const qint64 id = connections.conn1().selectValue("select CURRENT_CONNECTION from RDB$DATABASE").toLongLong();
    db::Connection admin = connect();
    admin.execute("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :A", {{"A", id}});
    const std::pair<const char*, std::function<void()>> failing[] = {
        {"by code", [&] { lookups.byCode(bill::CodeKind::ProdId, "W0600"); }},
        {"by any code", [&] { lookups.byCode(bill::CodeKind::Any, "W0600"); }},
        {"by pack barcode", [&] { lookups.byPack1Barcode("4710088412345"); }},
        {"sales package", [&] { lookups.salesPackage("2900000999996"); }},
        {"product", [&] { lookups.product("W0600"); }},
        {"stock item", [&] { lookups.stockItemExists("A01"); }},
    };
    for (const auto& [what, read] : failing)
        EXPECT_THROW(read(), db::DbError) << what;
}

}  // namespace
