#pragma once
// What the benches share: timing, their command-line sizes, and a host folder on bulk data.
#include <QProcess>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/db/connection.h"
#include "platform/db/connection_params.h"
#include "support/test_database.h"

namespace tovra::bench {

using Clock = std::chrono::steady_clock;

// The project's source folder, built in by tovra_bench, so that a bench runs from any folder.
inline QString sourceDir() { return QStringLiteral(TOVRA_SOURCE_DIR); }
inline QString schemaPath() { return sourceDir() + QStringLiteral("/db/schema.sql"); }

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The value after `name` on the command line (at least 1), else `fallback`.
inline int option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return std::max(1, atoi(argv[i + 1]));
    return fallback;
}

struct BulkData {
    int products, bills, lines, monthBills;
    QString month;  // "YYYY/MM", the month that gets monthBills
};

// Fills `database` with the demo data and db/seed_large.sql's bulk, and writes a host folder
// at `host` (ending in "/") whose settings and dbconnections.ini point at it. sourceDir is the
// project's, adminPath the tovra-admin the demo files are made with. False, with the reason
// on stderr, when the folder's files cannot be made.
inline bool prepareBulkHost(const test::TestDatabase& database, const QString& host, const BulkData& d,
                            const QString& sourceDir, const QString& adminPath)
{
    std::fprintf(stderr, "seeding %d bills (%d this month), %d lines, %d products...\n", d.bills, d.monthBills,
                 d.lines, d.products);
    const auto t0 = Clock::now();
    {
        db::Connection c = database.connect();
        c.runScript(sourceDir + "/db/seed_demo.sql");
        c.runScript(sourceDir + "/db/seed_large.sql", {}, {d.products, d.bills, d.lines, d.monthBills, d.month});
    }
    std::fprintf(stderr, "seeded in %.0f s\n", msSince(t0) / 1000);
    QProcess files;
    files.start(sourceDir + "/scripts/make-demo-files", {host, adminPath});
    if (!files.waitForFinished(60000) || files.exitCode() != 0) {
        std::fprintf(stderr, "make-demo-files failed: %s\n", files.readAllStandardError().constData());
        return false;
    }
    db::saveConnectionParams(host + "dbconnections.ini", database.params());
    return true;
}

}  // namespace tovra::bench
