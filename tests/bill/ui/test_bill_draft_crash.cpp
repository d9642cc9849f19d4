// A clerk entering a bill (draft_clerk, a process of its own) is killed without warning at random
// moments: each next start brings back every line that was posted before the kill, and the
// database holds nothing of the bill. Stopped by SIGTERM while a line is being typed, the window
// closes for the host and its draft holds that line too.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

#include "bill_window_host.h"

using namespace tovra;

namespace {

struct Entered {
    QStringList posted;  // "CODE QTY", in order
    QString typing;
};

struct DraftCrash : test::BillWindowHost {
    QString provider;
    QStringList codes;
    int bills = 0;
    int lines = 0;

    void fill(db::Connection& c) override
    {
        c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");
        for (const test::DemoCode& code : test::buyableDemoCodes(c, 40, provider))
            codes << code.barcode;
        ASSERT_EQ(codes.size(), 40);
        counts(c);
    }
    void counts(db::Connection& c)
    {
        bills = c.selectValue("select count(*) from TOVRA_MASTER").toInt();
        lines = c.selectValue("select count(*) from TOVRA_SUB").toInt();
    }
    // Nothing of a draft was stored: the database has the bills it had.
    void expectDatabaseUntouched(int round)
    {
        db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
        c.open();
        EXPECT_EQ(c.selectValue("select count(*) from TOVRA_MASTER").toInt(), bills) << "round " << round;
        EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB").toInt(), lines) << "round " << round;
        c.close();
    }
    void start(QProcess& child, const QStringList& args)
    {
        child.start(QStringLiteral(DRAFT_CLERK_PATH), QStringList{host} + args);
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    }
    static void read(QProcess& child, Entered& e)
    {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.startsWith("posted "))
                e.posted << line.mid(7);
            else if (line.startsWith("typing "))
                e.typing = line.mid(7);
        }
    }
    // Reads until `done` holds, the child ends or 20 s passed.
    static void readUntil(QProcess& child, Entered& e, const std::function<bool()>& done)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && child.state() == QProcess::Running && t.elapsed() < 20000) {
            child.waitForReadyRead(50);
            read(child, e);
        }
    }
    // The next start: Yes to the question; the lines it brought back, and the bill's state.
    QStringList restored(QString& state)
    {
        QProcess child;
        start(child, {"restore"});
        EXPECT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        QStringList back;
        for (const QByteArray& raw : child.readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith("line "))
                back << line.mid(5);
            else if (line.startsWith("state "))
                state = line.mid(6);
        }
        return back;
    }
};

TEST_F(DraftCrash, KilledAtRandomMomentsTheNextStartBringsBackEveryPostedLine)
{
    QRandomGenerator rnd(20261225);
    for (int round = 0; round < 6; ++round) {
        Entered e;
        {
            QProcess child;
            start(child, {"enter", QString::number(round + 1), provider, codes.join(',')});
            const int want = int(rnd.bounded(1, 20));
            readUntil(child, e, [&] { return e.posted.size() >= want; });
            ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardError().toStdString();
            // Somewhere between one line and the next, or in the middle of one.
            QThread::msleep(rnd.bounded(0, 25));
            ::kill(pid_t(child.processId()), SIGKILL);
            ASSERT_TRUE(child.waitForFinished(10000));
            read(child, e);
        }
        ASSERT_FALSE(e.posted.isEmpty());
        QString state;
        const QStringList back = restored(state);
        EXPECT_EQ(state, "new") << "round " << round;
        // Every posted line, in order; one more when the kill fell between a line's post and
        // its report.
        EXPECT_EQ(back.mid(0, e.posted.size()), e.posted) << "round " << round;
        EXPECT_LE(back.size(), e.posted.size() + 1) << "round " << round;
        expectDatabaseUntouched(round);
        if (HasFailure())
            break;
    }
}

TEST_F(DraftCrash, SigtermWhileALineIsTypedWritesTheDraftWithThatLine)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        Entered e;
        QProcess child;
        start(child, {"enter", "7", provider, codes.join(','), "3"});
        readUntil(child, e, [&] { return !e.typing.isEmpty(); });
        ASSERT_EQ(e.posted.size(), 3) << child.readAllStandardError().toStdString();
        ::kill(pid_t(child.processId()), signal);
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

        QString state;
        EXPECT_EQ(restored(state), e.posted + QStringList{e.typing});
        EXPECT_EQ(state, "new");
        expectDatabaseUntouched(0);
    }
}

}  // namespace
