// Eight clerks, each a process of its own with its own connections, post 250 new bills of one
// date at once on a Firebird server started for this test: every number of the date is handed
// out exactly once, every bill is stored whole and none is written over another.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <firebird/Interface.h>
#include <memory>

#include "platform/db/connection.h"
#include "support/firebird_server.h"
#include "support/test_database.h"

using namespace tovra;

namespace {

constexpr int kClerks = 8;
constexpr int kBills = 250;
const QString kDay = QStringLiteral("2031/03/14");

// The clerks commit about 4,000 times. With forced writes every commit waits for the disk, and
// the test took from 1 s to 26 s by what else the disk was doing; what it checks (numbers and
// bills under concurrency) does not depend on when the pages reach the disk.
void writeAsynchronously(const db::ConnectionParams& p)
{
    using namespace Firebird;
    ThrowStatusWrapper st(fb_get_master_interface()->getStatus());
    IXpbBuilder* dpb = fb_get_master_interface()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    IProvider* prov = fb_get_master_interface()->getDispatcher();
    IAttachment* att = prov->attachDatabase(&st, p.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                            dpb->getBuffer(&st));
    att->detach(&st);
    dpb->dispose();
    prov->release();
    st.dispose();
}

TEST(MultiClerk, EightClerksPostingAtOnceGetEveryNumberOnceAndLoseNoBill)
{
    QString why;
    std::unique_ptr<test::FirebirdServer> server = test::FirebirdServer::start(&why);
    if (!server) {
        if (!test::FirebirdServer::installed())
            GTEST_SKIP() << why.toStdString();
        FAIL() << why.toStdString();
    }
    const db::ConnectionParams params = server->databaseFrom(test::cachedSchemaDatabase(test::projectSchemaPath()),
                                                             server->uniqueFileName("clerks"));
    writeAsynchronously(params);
    db::Connection c(params);
    c.open();
    c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");

    std::vector<std::unique_ptr<QProcess>> clerks;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kClerks; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(CLERK_PATH), {});
        ASSERT_TRUE(p->waitForStarted());
        p->write(QStringLiteral("%1\n%2\n%3\n%4\n%5\nclerk%6\n")
                     .arg(params.database, params.user, params.password, kDay)
                     .arg(kBills)
                     .arg(i)
                     .toUtf8());
        // Written out now: without an event loop nothing else would hand it over before this
        // test waits for the clerk, and the clerks would start one after the other.
        EXPECT_TRUE(p->waitForBytesWritten(10000));
        p->closeWriteChannel();
        clerks.push_back(std::move(p));
    }
    QStringList handedOut;
    for (int i = 0; i < kClerks; ++i) {
        QProcess& p = *clerks[size_t(i)];
        ASSERT_TRUE(p.waitForFinished(120000)) << "clerk " << i << " still posting";
        std::printf("clerk %d done after %lld ms\n", i, clock.elapsed());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList mine = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(mine.size(), kBills) << "clerk " << i;
        handedOut += mine;
    }

    QSet<QString> expected;
    for (int n = 1; n <= kClerks * kBills; ++n)
        expected.insert(QStringLiteral("20310314%1").arg(n, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(handedOut.size(), kClerks * kBills);
    EXPECT_EQ(QSet<QString>(handedOut.cbegin(), handedOut.cend()), expected);

    // What is stored: every number once, each bill with its own clerk's two lines.
    QSet<QString> stored;
    QHash<QString, int> perClerk;
    db::Statement s = c.prepare(
        "select m.MASTERBILLID, m.NOTE, count(l.KEYINTIME), sum(case when l.REMARK = m.NOTE then 1 else 0 end) "
        "from TOVRA_MASTER m left join TOVRA_SUB l on l.MASTERBILLID = m.MASTERBILLID "
        "where m.BILL_DATE = :D group by m.MASTERBILLID, m.NOTE");
    s.bind("D", kDay);
    s.execute();
    int rows = 0;
    while (s.next()) {
        ++rows;
        const QString bill = s.value(0).toString();
        stored.insert(bill);
        ++perClerk[s.value(1).toString()];
        EXPECT_EQ(s.value(2).toInt(), 2) << bill.toStdString();
        EXPECT_EQ(s.value(3).toInt(), 2) << bill.toStdString() << " holds another clerk's lines";
    }
    EXPECT_EQ(rows, kClerks * kBills);
    EXPECT_EQ(stored, expected);
    for (int i = 0; i < kClerks; ++i)
        EXPECT_EQ(perClerk.value(QStringLiteral("clerk%1").arg(i)), kBills) << "clerk " << i;
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB where BILL_DATE = :D", {{"D", kDay}}).toInt(),
              2 * kClerks * kBills);
    EXPECT_EQ(c.selectValue("select LAST_ID from TEMP_TOVRAID where BILL_DATE = :D", {{"D", kDay}}).toInt(),
              kClerks * kBills + 1);
}

}  // namespace
