// Connection 1 of a bill window is attached on a worker thread while the window is built.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "bill/bill_connections.h"
#include "platform/db/db_error.h"
#include "support/test_database.h"

using namespace tovra;

namespace {

TEST(BillConnections, TheStartUpStatementsWaitPreparedAndABadOneIsLeftForItsOwnPrepare)
{
    test::TestDatabase database(test::projectSchemaPath());
    bill::BillConnections connections(database.params());
    const QString stock = "SELECT STOCK_ID FROM STOCK_ITEM ORDER BY STOCK_ID";
    const QString bad = "select NO_SUCH_COLUMN from STOCK_ITEM";
    connections.openInBackground({stock, bad, "select * from SYS_FORMDATA where Form_name = :Form_name"});
    db::Connection& c = connections.conn1();
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(c.idleStatementCount(), 2);
    db::Statement s = c.prepare(stock);
    EXPECT_EQ(c.idleStatementCount(), 1) << "the prepared one is handed out";
    s.execute();
    try {
        c.prepare(bad);
        ADD_FAILURE() << "a statement the server refuses must fail where it is used";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("NO_SUCH_COLUMN")) << e.what();
    }
}

TEST(BillConnections, AFailedAttachReachesTheFirstUseAndIsTriedAgainAfter)
{
    QTemporaryDir dir;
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
    for (int i = 0; i < 3; ++i) {
        bill::BillConnections connections(database.params());
        connections.openInBackground({"select * from TOVRA_MASTER"});
    }  // destroyed at once: the worker must not outlive the connection it uses
    bill::BillConnections connections(database.params());
    EXPECT_TRUE(connections.conn1().isOpen());
}

}  // namespace
