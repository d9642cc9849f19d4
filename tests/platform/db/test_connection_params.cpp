#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/db/connection_params.h"

using tovra::db::ConnectionParams;
using tovra::db::loadConnectionParams;
using tovra::db::saveConnectionParams;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(ConnectionParams, WithoutTheFileFallsBackToTheEmbeddedDatabaseOfTheHostFolder)
{
    QTemporaryDir host;
    const ConnectionParams p = loadConnectionParams(host.path() + "/");
    EXPECT_EQ(p.database, QDir(host.path()).filePath("Data/POSDATA.GDB"));
    EXPECT_FALSE(p.isRemote());
    EXPECT_TRUE(p.user.isEmpty());
    EXPECT_TRUE(p.password.isEmpty());
}

TEST(ConnectionParams, ReadsTheTessalySectionWithoutRegardToCase)
{
    QTemporaryDir host;
    writeFile(host.filePath("dbconnections.ini"),
              "[Other]\r\nDatabase=/wrong.fdb\r\nPassword=no\r\n"
              "[tessaly]\r\nDriverName=Interbase\r\n  database = shop/3051:/srv/data/POSDATA.GDB \r\n"
              "USER_NAME=clerk\r\npassword=s3cret\r\n; Password=commented\r\n");
    const ConnectionParams p = loadConnectionParams(host.path());
    EXPECT_EQ(p.database, "shop/3051:/srv/data/POSDATA.GDB");
    EXPECT_TRUE(p.isRemote());
    EXPECT_EQ(p.user, "clerk");
    EXPECT_EQ(p.password, "s3cret");
}

TEST(ConnectionParams, ARelativeEmbeddedPathIsTakenFromTheHostFolder)
{
    QTemporaryDir host;
    writeFile(host.filePath("dbconnections.ini"), "[Tessaly]\nDatabase=Data/SHOP.GDB\n");
    EXPECT_EQ(loadConnectionParams(host.path()).database, QDir(host.path()).filePath("Data/SHOP.GDB"));
}

TEST(ConnectionParams, RemoteOrEmbeddedIsDecidedByTheDatabaseText)
{
    const struct {
        const char* database;
        bool remote;
    } cases[] = {{"/srv/POSDATA.GDB", false},
                 {"Data/POSDATA.GDB", false},
                 {"C:\\Tessaly\\Data\\POSDATA.GDB", false},
                 {"localhost:/srv/POSDATA.GDB", true},
                 {"127.0.0.1/3050:/srv/a.fdb", true},
                 {"/srv/odd:name.fdb", false}};
    for (const auto& c : cases)
        EXPECT_EQ((ConnectionParams{c.database, {}, {}}.isRemote()), c.remote) << c.database;
}

TEST(ConnectionParams, TheWriterKeepsOtherSectionsAndLeavesTheFileToItsOwner)
{
    QTemporaryDir host;
    const QString ini = host.filePath("dbconnections.ini");
    writeFile(ini, "[Other]\nDatabase=/x.fdb\n\n[Tessaly]\nDatabase=/old.fdb\nPassword=old\n");
    ::chmod(QFile::encodeName(ini).constData(), 0644);

    saveConnectionParams(ini, {"db/3050:/srv/new.fdb", "clerk", "pw1"});
    const ConnectionParams p = loadConnectionParams(host.path());
    EXPECT_EQ(p.database, "db/3050:/srv/new.fdb");
    EXPECT_EQ(p.user, "clerk");
    EXPECT_EQ(p.password, "pw1");

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Other]\nDatabase=/x.fdb"));
    EXPECT_FALSE(text.contains("old"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const QString fresh = host.filePath("new.ini");
    saveConnectionParams(fresh, {"/a.fdb", "u", "p"});
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
