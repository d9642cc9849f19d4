// Connection 1 of a bill window is attached on a worker thread while the window is built.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bill/bill_connections.h"
#include "harness/bill_harness.h"
#include "platform/db/db_error.h"
#include "platform/os/diagnostics_log.h"
#include "support/test_database.h"

using namespace tovra;

namespace {

// The worker gets two statements the schema accepts and one naming a column that does not exist.
// The bad one must neither spoil the attach nor keep the statements after it from being prepared.
TEST(BillConnections, TheStartUpStatementsWaitPreparedAndABadOneIsLeftForItsOwnPrepare)
{
    test::TestDatabase database(test::projectSchemaPath());
    bill::BillConnections connections(database.params());
    const QString stock = "SELECT STOCK_ID FROM STOCK_ITEM ORDER BY STOCK_ID";
    const QString bad = "select NO_SUCH_COLUMN from STOCK_ITEM";
    connections.openInBackground({stock, bad, "select * from SYS_FORMDATA where Form_name = :Form_name"});
    db::Connection& c = connections.conn1();
    ASSERT_TRUE(c.isOpen());
    // Three statements were handed over and one was refused, so two wait: the stock list and the
    // SYS_FORMDATA select, which comes after the bad one.
    EXPECT_EQ(c.idleStatementCount(), 2);
    db::Statement s = c.prepare(stock);
    EXPECT_EQ(c.idleStatementCount(), 1) << "the prepared one is handed out";
    s.execute();
    try {
        // Nothing waits for this text, so it goes to the server now and the error reaches the
        // caller that wants the statement.
        c.prepare(bad);
        ADD_FAILURE() << "a statement the server refuses must fail where it is used";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("NO_SUCH_COLUMN")) << e.what();
    }
}

// Attempt 0 meets the failure of the background attach. Attempt 1 must throw as well, so a failed
// attach never turns into a connection handed out unopened.
TEST(BillConnections, AFailedAttachReachesTheFirstUseAndIsTriedAgainAfter)
{
    QTemporaryDir dir;
    // The folder exists and the file does not, so the error has to name the file, which the
    // message check relies on.
    const QString missing = dir.path() + "/NO_SUCH.GDB";
    bill::BillConnections connections(db::ConnectionParams{missing, {}, {}});
    connections.openInBackground({"select 1 from RDB$DATABASE"});
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            connections.conn1();
            ADD_FAILURE() << "attempt " << attempt << ": a missing database was opened";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains("NO_SUCH.GDB")) << e.what();
        }
    }
}

TEST(BillConnections, AWindowClosedWhileItsConnectionOpensWaitsForIt)
{
    test::TestDatabase database(test::projectSchemaPath());
    // No call to conn1() takes the worker's result here. The destructor alone has to deal with an
    // attach that may still be running, and three rounds vary the timing.
    for (int i = 0; i < 3; ++i) {
        bill::BillConnections connections(database.params());
        connections.openInBackground({"select * from TOVRA_MASTER"});
    }  // destroyed at once: the worker must not outlive the connection it uses
    bill::BillConnections connections(database.params());
    EXPECT_TRUE(connections.conn1().isOpen());
}

// A log that cannot be opened gives an empty text, so a test also needs a positive match: a check
// that something is absent would pass on it.
QString logText(const QString& folder)
{
    QFile f(diagnostics::logPath(folder));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Opening with WriteOnly truncates, so a second call replaces the file's whole content. The file
// ends up accessible to its owner alone, as it holds a password. A failed ASSERT leaves just this
// helper, not the calling test.
void writePrivate(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// The window's first step in the host folder opens the administrator's log, which then hears
// where the bills go (never the password) or why no database was opened at all.
TEST(BillConnections, TheLogHearsTheDatabaseTargetOrTheConnectionFilesRefusal)
{
    QTemporaryDir host;
    const QString folder = host.path() + "/";
    const QString ini = folder + "dbconnections.ini";
    writePrivate(ini, "[Tessaly]\nDatabase=dbserver/3050:/srv/POSDATA.GDB\nUser_Name=TOVRA\nPassword=n0tInTheLog\n");
    const bill::BillConnections connections = bill::BillConnections::fromHostFolder(folder);
    EXPECT_EQ(connections.params().password, "n0tInTheLog");
    // One letter is missing from the section name, so the file is readable but has no [Tessaly]
    // section, and the refusal must say so.
    writePrivate(ini, "[Tesaly]\nDatabase=dbserver/3050:/srv/POSDATA.GDB\nPassword=n0tInTheLog\n");
    EXPECT_THROW(bill::BillConnections::fromHostFolder(folder), db::ConnectionFileError);
    // Logging ends here, but the log file stays in the folder and is read back below.
    diagnostics::removeLog();

    const QString log = logText(folder);
    EXPECT_TRUE(
        log.contains("info tovra.config: database dbserver/3050:/srv/POSDATA.GDB (server) as user TOVRA from " + ini))
        << qPrintable(log);
    EXPECT_TRUE(
        log.contains("warning tovra.config: connection file refused: 連線設定檔 " + ini + " 沒有 [Tessaly] 一節"))
        << qPrintable(log);
    EXPECT_FALSE(log.contains("n0tInTheLog")) << qPrintable(log);
}

TEST(BillConnections, TheLogHearsEachSaveAndDeletionAndAFailedSaveWithItsCodes)
{
    test::BillHarness h;
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    h.addBill("B1", today, 2);
    // Added after B1 is stored, whose lines satisfy it. From here the server refuses any line with
    // product BAD.
    h.exec("alter table TOVRA_SUB add constraint CK_NOT_BAD check (PROD_ID <> 'BAD')");
    // Installed before the window is created, since the start-up lines checked at the end are
    // written while it starts.
    diagnostics::installLog(h.folder());
    h.create();
    ASSERT_TRUE(h.show());
    ASSERT_TRUE(h.press("F7"));
    h.lines().last();
    h.lines().edit();
    h.lines().setValue("PROD_ID", "BAD");
    h.lines().post();
    // The post above succeeded because it reaches the record set alone; the constraint speaks when
    // F8 stores the line. The bill stays in editing, so the corrected line can be saved by the
    // next F8.
    EXPECT_FALSE(h.press("F8"));
    h.lines().edit();
    h.lines().setValue("PROD_ID", "A1005");
    h.lines().post();
    ASSERT_TRUE(h.press("F8")) << qPrintable(h.messages().join('|'));
    // Queued ahead, because the deletion asks its question while F6 is being handled.
    h.answer(true);
    ASSERT_TRUE(h.press("F6")) << qPrintable(h.messages().join('|'));
    diagnostics::removeLog();

    const QString log = logText(h.folder());
    const QStringList lines = log.split('\n');
    // Finds the first log line holding the part, or an empty text, on which the contains and
    // endsWith checks below fail.
    auto line = [&lines](const QString& part) {
        for (const QString& l : lines)
            if (l.contains(part))
                return l;
        return QString();
    };
    const QString failed = line("warning tovra.bill: bill B1 not saved (changed, 2 lines) after ");
    EXPECT_TRUE(failed.contains("CK_NOT_BAD")) << qPrintable(log);
    EXPECT_TRUE(failed.contains("[gdsCode 335544558, SQLSTATE 23000]")) << qPrintable(failed);
    // The duration differs from run to run, so the text before it and the unit after it are
    // checked.
    EXPECT_TRUE(line("info tovra.bill: bill B1 saved (changed, 2 lines) in ").endsWith(" ms")) << qPrintable(log);
    EXPECT_TRUE(line("info tovra.bill: bill B1 deleted (2 lines) in ").endsWith(" ms")) << qPrintable(log);
    EXPECT_FALSE(line("info tovra.startup: " + QDir::toNativeSeparators(h.folder() + "Corvane.ini") +
                      " [privite] userid A001 storeid 01")
                     .isEmpty())
        << qPrintable(log);
    EXPECT_FALSE(
        line("info tovra.startup: " + QDir::toNativeSeparators(h.folder() + "Corvane.dat") + " STOCK_ID A01").isEmpty())
        << qPrintable(log);
}

}  // namespace
