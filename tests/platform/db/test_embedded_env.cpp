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
