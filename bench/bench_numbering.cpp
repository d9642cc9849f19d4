// Bill numbers under load: eight clerks, each with its own connections, take numbers of one date
// as fast as they can on a Firebird server over loopback, through the numbering of the bill
// window; the floor is the same eight taking the bare increment (UPDATE ... RETURNING in a
// transaction of its own, retried the same way on a lock conflict) on the same server.
//
//   bench_numbering [--clerks N] [--numbers N]   (numbers per clerk)
#include <QCoreApplication>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "bill/bill_connections.h"
#include "bill/numbering.h"
#include "platform/db/connection.h"
#include "platform/db/lock_retry.h"
#include "support/firebird_server.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;

namespace {

const QString kDay = QStringLiteral("2031/03/14");

// Runs `body` on `clerks` threads at once; returns the numbers taken per second.
template <class Body> double perSecond(int clerks, int numbers, Body body)
{
    std::atomic<bool> go{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clerks; ++i)
        threads.emplace_back([&] {
            try {
                body(go, numbers);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                ++failed;
            }
        });
    const auto t0 = Clock::now();
    go = true;
    for (std::thread& t : threads)
        t.join();
    const double ms = msSince(t0);
    if (failed)
        std::fprintf(stderr, "%d clerks failed\n", failed.load());
    return clerks * numbers / (ms / 1000.0);
}

void waitFor(const std::atomic<bool>& go)
{
    while (!go)
        std::this_thread::yield();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int clerks = bench::option(argc, argv, "--clerks", 8);
    const int numbers = bench::option(argc, argv, "--numbers", 250);
    QString why;
    auto server = test::FirebirdServer::start(&why);
    if (!server) {
        std::fprintf(stderr, "no Firebird server: %s\n", qPrintable(why));
        return 1;
    }
    const db::ConnectionParams params = server->databaseFrom(test::cachedSchemaDatabase(bench::schemaPath()),
                                                             server->uniqueFileName("numbering"));
    {
        db::Connection c(params);
        c.open();
        c.execute("insert into TEMP_TOVRAID(BILL_DATE, LAST_ID) values(:D, 1)", {{"D", kDay}});
    }

    auto runBare = [&] {
        return perSecond(clerks, numbers, [&](const std::atomic<bool>& go, int n) {
            db::Connection c(params);
            c.open();
            waitFor(go);
            for (int i = 0; i < n; ++i) {
                for (int attempt = 0;; ++attempt) {
                    try {
                        db::TransactionGuard tx(c);
                        {
                            db::Statement s = c.prepare(
                                "UPDATE TEMP_TOVRAID SET LAST_ID = LAST_ID + 1 WHERE BILL_DATE = :D RETURNING LAST_ID");
                            s.bind("D", kDay);
                            s.execute();
                            s.next();
                        }
                        tx.commit();
                        break;
                    } catch (const db::DbError& e) {
                        if (!e.isLockConflict())
                            throw;
                        std::this_thread::sleep_for(db::lockRetryWait(attempt + 1));
                    }
                }
            }
        });
    };

    auto runOurs = [&] {
        return perSecond(clerks, numbers, [&](const std::atomic<bool>& go, int n) {
            bill::BillConnections connections(params);
            bill::BillSettings settings;
            bill::BillNumbering numbering(connections, settings);
            connections.conn2();
            waitFor(go);
            for (int i = 0; i < n; ++i)
                numbering.allocate(kDay);
        });
    };
    // Alternated, best of three each: the counter row's back versions and the server's caches
    // then weigh on both alike.
    double bare = 0, ours = 0;
    for (int round = 0; round < 3; ++round) {
        bare = std::max(bare, runBare());
        ours = std::max(ours, runOurs());
    }

    {
        db::Connection c(params);
        c.open();
        const int last = c.selectValue("select LAST_ID from TEMP_TOVRAID where BILL_DATE = :D", {{"D", kDay}}).toInt();
        if (last != 1 + 6 * clerks * numbers) {
            std::fprintf(stderr, "counter at %d, expected %d\n", last, 1 + 6 * clerks * numbers);
            return 1;
        }
    }
    std::printf("clerks: %d, numbers per clerk: %d\n", clerks, numbers);
    std::printf("bare increments per second: %.0f\n", bare);
    std::printf("bill numbers per second: %.0f\n", ours);
    std::printf("time number_allocation: %.3f ms\n", 1000.0 / ours);
    std::printf("ratio number_allocation: %.2f\n", bare / ours);
    return 0;
}
