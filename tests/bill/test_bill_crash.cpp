// A process saving bills is killed at random moments; every bill found afterwards must be whole.
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "support/test_database.h"

using namespace tovra;

// All runs share one database, so each check also covers the bills that earlier runs left behind.
TEST(BillSaveCrash, KilledAtRandomMomentsEveryStoredBillIsWhole)
{
    test::TestDatabase database(test::projectSchemaPath());
    // A fixed seed repeats the same delays, though where a kill lands still depends on the
    // machine's timing.
    QRandomGenerator rnd(20261222);
    int billsSeen = 0;
    for (int run = 0; run < 50; ++run) {
        QProcess child;
        child.start(QStringLiteral(CRASH_SAVER_PATH), {database.path(), QString::number(run % 5)});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
        // Let it get into its saves (attaching takes a little), then kill it without warning.
        child.waitForReadyRead(3000);
        // Waits 5 to 119 ms, as the upper bound is exclusive.
        QThread::msleep(rnd.bounded(5, 120));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        db::Connection c = database.connect();
        // The left join keeps a header without lines. Its count is 0, so a note of n=2 would be
        // compared with n=0 and fail.
        db::Statement heads = c.prepare(
            "select m.MASTERBILLID, m.NOTE, m.TOTAL_AMT, count(s.KEYINTIME), sum(s.AMT) from TOVRA_MASTER m "
            "left join TOVRA_SUB s on s.MASTERBILLID = m.MASTERBILLID group by 1, 2, 3");
        heads.execute();
        int bills = 0;
        while (heads.next()) {
            ++bills;
            const QString id = heads.value(0).toString();
            EXPECT_EQ(QStringLiteral("n=%1").arg(heads.value(3).toInt()), heads.value(1).toString())
                << "run " << run << " bill " << id.toStdString();
            EXPECT_DOUBLE_EQ(heads.value(4).toDouble(), heads.value(2).toDouble())
                << "run " << run << " bill " << id.toStdString();
        }
        // No line outlives its header either.
        EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB s where not exists "
                                "(select 1 from TOVRA_MASTER m where m.MASTERBILLID = s.MASTERBILLID)")
                      .toInt(),
                  0)
            << "run " << run;
        billsSeen = bills;
        c.close();
        // The database is kept between runs, so a broken bill would be reported again by every
        // later run.
        if (HasFailure())
            break;
    }
    // Without this, a child that never saved anything would pass all the checks above on an empty
    // table.
    EXPECT_GT(billsSeen, 0) << "the child never got a bill saved before it was killed";
}
