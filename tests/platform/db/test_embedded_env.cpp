// Two processes on one embedded database file: needs the private engine root. This binary
// applies it before its first connection, as the demo host and the admin tool do.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/db/connection.h"
#include "platform/db/embedded_env.h"
#include "support/test_database.h"

using namespace tovra::db;

TEST(EmbeddedEnvironment, LetsASecondProcessWorkOnAnOpenDatabase)
{
    QTemporaryDir dir;
    const EmbeddedEnvironment env = prepareEmbeddedEnvironment(dir.path());
    EXPECT_TRUE(QFileInfo(env.firebirdRoot + "/intl/libfbintl.so").isFile());
    EXPECT_FALSE(QFileInfo(env.firebirdRoot + "/intl/libfbintl.so").isSymLink());
    EXPECT_TRUE(QFileInfo(env.lockFolder).isDir());
    applyEmbeddedEnvironment(env);

    tovra::test::TestDatabase db(QStringLiteral(TOVRA_DB_TEST_SCHEMA));
    Connection mine(db.params());
    mine.open();
    mine.execute("insert into PRODUCT (PROD_ID, PROD_NAME) values ('MINE', '本機')");

    // isql, another process, on the same file while we stay attached.
    QProcess isql;
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    env.applyTo(penv);
    isql.setProcessEnvironment(penv);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-q", "-ch", "UTF8", db.path()});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write("insert into PRODUCT (PROD_ID, PROD_NAME) values ('OTHER', '他處');\ncommit;\n"
               "select count(*) from PRODUCT;\n");
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    const QString out = QString::fromUtf8(isql.readAll());
    EXPECT_FALSE(out.contains("Statement failed")) << out.toStdString();
    EXPECT_FALSE(out.contains("lock")) << out.toStdString();

    EXPECT_EQ(mine.selectValue("select PROD_NAME from PRODUCT where PROD_ID = 'OTHER'").toString(), "他處");
}

namespace {

// FIREBIRD and FIREBIRD_LOCK as the demo scripts set them for a host folder.
QProcessEnvironment demoEnvironment(const QString& hostFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.insert(QStringLiteral("TOVRA_HOST_FOLDER"), hostFolder);
    QProcess sh;
    sh.setProcessEnvironment(env);
    const QString script = qEnvironmentVariable("TOVRA_SOURCE_DIR") + QStringLiteral("/scripts/firebird-env");
    sh.start(QStringLiteral("bash"),
             {QStringLiteral("-c"),
              QStringLiteral("set -eu; source \"$0\"; printf '%s\\n%s\\n' \"$FIREBIRD\" \"$FIREBIRD_LOCK\""), script});
    if (!sh.waitForFinished(30000) || sh.exitCode() != 0) {
        ADD_FAILURE() << "firebird-env failed: " << sh.readAllStandardError().toStdString();
        return env;
    }
    const QStringList vars = QString::fromUtf8(sh.readAllStandardOutput()).split(QLatin1Char('\n'));
    env.insert(QStringLiteral("FIREBIRD"), vars.value(0));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), vars.value(1));
    return env;
}

// Runs isql on `database` and waits until it has run `sql` (up to a line it prints).
bool startIsql(QProcess& isql, const QProcessEnvironment& env, const QString& database, const QByteArray& sql,
               const QByteArray& until)
{
    isql.setProcessEnvironment(env);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), database});
    if (!isql.waitForStarted())
        return false;
    isql.write(sql);
    QByteArray out;
    while (!out.contains(until) && isql.waitForReadyRead(30000))
        out += isql.readAll();
    isql.setProperty("out", out);
    return out.contains(until);
}

}  // namespace

TEST(EmbeddedEnvironment, TheDemoSetUpLetsTwoProcessesShareOneFileAndOthersAreToldWhyNot)
{
    // This process keeps the engine's default mode (with a lock folder of its own: the default
    // one may belong to the server's user), as a host started without the demo scripts does.
    QTemporaryDir ownLock;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(ownLock.path()));
    qunsetenv("FIREBIRD");
    tovra::test::TestDatabase db(QStringLiteral(TOVRA_DB_TEST_SCHEMA));

    QTemporaryDir host;
    const QProcessEnvironment demo = demoEnvironment(host.path());
    EXPECT_EQ(demo.value(QStringLiteral("FIREBIRD")), QDir(host.path()).filePath(QStringLiteral("firebird")));
    EXPECT_EQ(demo.value(QStringLiteral("FIREBIRD_LOCK")), QDir(host.path()).filePath(QStringLiteral("firebird-lock")));
    EXPECT_FALSE(QFileInfo(host.path() + "/firebird/intl/libfbintl.so").isSymLink());

    // The first process holds the file open...
    QProcess first;
    ASSERT_TRUE(startIsql(first, demo, db.path(),
                          "insert into PRODUCT (PROD_ID, PROD_NAME) values ('FIRST', '甲');\ncommit;\n"
                          "select 'first-ready' from rdb$database;\n",
                          "first-ready"))
        << first.property("out").toByteArray().toStdString();
    // ...while a second one works on it beside it.
    QProcess second;
    const bool secondRan = startIsql(second, demo, db.path(),
                                     "insert into PRODUCT (PROD_ID, PROD_NAME) values ('SECOND', '乙');\ncommit;\n"
                                     "select 'saw-' || PROD_NAME from PRODUCT where PROD_ID = 'FIRST';\n",
                                     "saw-甲");
    second.closeWriteChannel();
    second.waitForFinished(30000);
    const QString secondOut = QString::fromUtf8(second.property("out").toByteArray() + second.readAll());
    EXPECT_TRUE(secondRan) << secondOut.toStdString();
    EXPECT_FALSE(secondOut.contains(QLatin1String("Statement failed"))) << secondOut.toStdString();

    // A process without that set-up is refused, in the clerk's words, not with the engine's alone.
    {
        tovra::db::Connection outsider(db.params());
        try {
            outsider.open();
            ADD_FAILURE() << "a default-mode engine opened a file held in SuperClassic mode";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("無法開啟資料庫 ") + db.path())) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("A shared database for several clerks"))) << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("incompatible"))) << e.what();
        }
    }

    // The first process sees what the second saved; once both are gone, the file opens as usual.
    // (isql reads in a snapshot: end the one it began with before looking.)
    first.write("commit;\nselect 'saw-' || PROD_NAME from PRODUCT where PROD_ID = 'SECOND';\n");
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(30000));
    const QString firstOut = QString::fromUtf8(first.property("out").toByteArray() + first.readAll());
    EXPECT_TRUE(firstOut.contains(QStringLiteral("saw-乙"))) << firstOut.toStdString();
    EXPECT_FALSE(firstOut.contains(QLatin1String("Statement failed"))) << firstOut.toStdString();

    Connection after(db.params());
    after.open();
    EXPECT_EQ(after.selectValue("select count(*) from PRODUCT where PROD_ID in ('FIRST', 'SECOND')").toInt(), 2);
}
