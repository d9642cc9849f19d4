/*
 * Checks how database connection settings are read from, and written to, an INI file in a host
 * folder. Tests that need a file build it in a temporary folder of their own and call the loader
 * or the writer on it; the others pass bytes or text straight in, so no state passes between
 * tests. A missing file gives the embedded database, while a file that is present but unusable
 * must raise a ConnectionFileError that names the file and the fault without showing the password.
 * The last tests cover the writer, whose output has to satisfy the loader's rules on permissions
 * and encoding.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/connection_params.h"

using tovra::db::connectionFileBytes;
using tovra::db::ConnectionFileError;
using tovra::db::ConnectionParams;
using tovra::db::loadConnectionParams;
using tovra::db::parseConnectionFile;
using tovra::db::saveConnectionParams;

namespace {

// Written as the README asks: readable by its owner only.
void writeFile(const QString& path, const QByteArray& bytes, mode_t mode = 0600)
{
    QFile f(path);
    // A failed ASSERT returns from this helper only; the test that called it is marked failed but
    // keeps running.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The mode is set after the write, so the umask has no say in it and a mode without write
    // permission cannot hinder the writing.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// The refusal's text when the host folder's connection file is loaded by a process that has no
// right to read it: as root, a child that has become nobody.
QString refusalOfAnUnreadableFile(const QString& hostFolder)
{
    if (::geteuid() != 0) {
        try {
            loadConnectionParams(hostFolder);
        } catch (const ConnectionFileError& e) {
            return e.message();
        }
        // Reached when the load raised no refusal. The empty text then fails the caller's checks
        // on the message.
        return {};
    }
    // The child's exception cannot cross the process boundary, so its text travels through this
    // pipe.
    int out[2];
    if (::pipe(out) != 0)
        return {};
    // Giving up root cannot be undone, so a child does it and the test process keeps its rights
    // for the remaining tests.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        QByteArray text;
        // The group goes first: once the user is no longer root, setgid would be refused. If
        // either call fails, the text stays empty and the caller's checks fail.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            try {
                loadConnectionParams(hostFolder);
            } catch (const ConnectionFileError& e) {
                text = e.message().toUtf8();
            }
        }
        // The child then leaves by _exit, which skips the exit handlers and buffered output it
        // inherited from the test process.
        [[maybe_unused]] const ssize_t n = ::write(out[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray text;
    char buf[512];
    // Runs until read returns 0, which needs every write end closed, the parent's own copy
    // included. Reading before waitpid also means the child cannot hang on a full pipe.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, n);
    ::close(out[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(text);
}

TEST(ConnectionParams, WithoutTheFileFallsBackToTheEmbeddedDatabaseOfTheHostFolder)
{
    QTemporaryDir host;
    // The added slash shows that a host folder given with a trailing separator yields the same
    // database path.
    const ConnectionParams p = loadConnectionParams(host.path() + "/");
    EXPECT_EQ(p.database, QDir(host.path()).filePath("Data/POSDATA.GDB"));
    EXPECT_FALSE(p.isRemote());
    EXPECT_TRUE(p.user.isEmpty());
    EXPECT_TRUE(p.password.isEmpty());
}

TEST(ConnectionParams, ReadsTheTessalySectionWithoutRegardToCase)
{
    QTemporaryDir host;
    // The decoy section comes first, so a reader that ignored sections would pick up /wrong.fdb.
    // The wanted section mixes key cases, CRLF line ends and blanks around key and value.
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

// As every other INI file of the module: the first of a repeated key, and Big5 values.
TEST(ConnectionParams, ReadsLikeTheOtherIniFiles)
{
    QTemporaryDir host;
    writeFile(host.filePath("dbconnections.ini"),
              "[Tessaly]\nDatabase=srv:/first.fdb\nDatabase=srv:/second.fdb\n"
              "User_Name=\xA9\xB1\xAD\xFB\nPassword=pw\n");  // 店員 in Big5
    const ConnectionParams p = loadConnectionParams(host.path());
    EXPECT_EQ(p.database, "srv:/first.fdb");
    EXPECT_EQ(p.user, QStringLiteral("店員"));
}

TEST(ConnectionParams, ARelativeEmbeddedPathIsTakenFromTheHostFolder)
{
    QTemporaryDir host;
    writeFile(host.filePath("dbconnections.ini"), "[Tessaly]\nDatabase=Data/SHOP.GDB\n");
    EXPECT_EQ(loadConnectionParams(host.path()).database, QDir(host.path()).filePath("Data/SHOP.GDB"));
}

// A file that is there but does not name a usable connection is never a silent fall-back to
// the local file: the clerk's bills would go where the other clerks never see them.
TEST(ConnectionParams, AFileThatCannotServeIsRefusedNamingTheFileAndTheFault)
{
    // One unusable file: its bytes, its permissions and the words its refusal must contain.
    struct Case {
        const char* fault;
        QByteArray bytes;
        mode_t mode;
        const char* says;  // part of the message besides the file's name
    };
    // The first three files have sound contents, so only their mode can cause the refusal. The
    // binary one needs an explicit length because it holds NUL bytes: 13 covers the 8 bytes up to
    // the second NUL and then "[Tess". Its literal is split after \x7f because the E that follows
    // would be read as another hex digit.
    const Case cases[] = {
        {"readable by others", "[Tessaly]\nDatabase=srv:/a.fdb\nPassword=Secret-7Q\n", 0644, "chmod 600"},
        {"writable by the group", "[Tessaly]\nDatabase=srv:/a.fdb\n", 0620, "chmod 600"},
        {"unreadable", "[Tessaly]\nDatabase=srv:/a.fdb\n", 0000, "無法讀取連線設定檔"},
        {"binary garbage",
         QByteArray("\x7f"
                    "ELF\x02\x01\x00\x00[Tessaly]",
                    13),
         0600, "不是文字檔"},
        {"a line that is no INI", "[Tessaly]\nDatabase srv:/a.fdb\n", 0600, "第 2 行"},
        {"a section cut short", "[Tessaly\nDatabase=srv:/a.fdb\n", 0600, "第 1 行"},
        {"misspelt section", "[Tesaly]\nDatabase=srv:/a.fdb\n", 0600, "沒有 [Tessaly] 一節（檔案中的節：[Tesaly]）"},
        {"empty file", "", 0600, "沒有 [Tessaly] 一節"},
        {"no Database line", "[Tessaly]\nUser_Name=TOVRA\nPassword=Secret-7Q\n", 0600, "沒有 Database= 一行"},
        {"empty Database", "[Tessaly]\nDatabase=  \n", 0600, "沒有 Database= 一行"},
        {"Database only in another section", "[Other]\nDatabase=srv:/a.fdb\n[Tessaly]\n", 0600, "沒有 Database= 一行"},
        {"value not Big5", "[Tessaly]\nDatabase=srv:/\x81\x20.fdb\n", 0600, "Database 無法讀取"},
    };
    for (const Case& c : cases) {
        QTemporaryDir host;
        const QString ini = host.filePath("dbconnections.ini");
        writeFile(ini, c.bytes, c.mode);
        // Stays empty if nothing is refused, so the checks below fail in that case too.
        QString message;
        // QTemporaryDir creates a folder only its owner may enter. It is opened up so that the
        // other user gets as far as the file, and the refusal is about the file itself.
        if (c.mode == 0000) {
            // Root reads any file: there the file is root's alone, and another user reads it.
            ASSERT_EQ(::chmod(QFile::encodeName(host.path()).constData(), 0755), 0);
            if (::geteuid() == 0)
                ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
            message = refusalOfAnUnreadableFile(host.path());
        } else {
            try {
                loadConnectionParams(host.path());
                ADD_FAILURE() << c.fault << ": no refusal";
            } catch (const ConnectionFileError& e) {
                message = e.message();
            }
        }
        EXPECT_TRUE(message.contains(ini)) << c.fault << ": " << qPrintable(message);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << c.fault << ": " << qPrintable(message);
        // A password unlike any temporary folder's name, which the message does show.
        EXPECT_FALSE(message.contains("Secret-7Q")) << c.fault;
    }
}

TEST(ConnectionParams, AFolderOrABrokenLinkInTheFilesPlaceIsRefusedToo)
{
    QTemporaryDir host;
    const QString ini = host.filePath("dbconnections.ini");
    // QFile::exists reports false for a link whose target is gone, so a plain existence check
    // would take this for a missing file and fall back to the embedded database.
    ASSERT_TRUE(QFile::link(host.filePath("gone.ini"), ini));
    EXPECT_THROW(loadConnectionParams(host.path()), ConnectionFileError);
    // Removes the link itself, freeing the name for the folder.
    QFile::remove(ini);
    ASSERT_TRUE(QDir(host.path()).mkdir("dbconnections.ini"));
    ::chmod(QFile::encodeName(ini).constData(), 0700);
    EXPECT_THROW(loadConnectionParams(host.path()), ConnectionFileError);
}

TEST(ConnectionParams, ThePasswordIsNeverPartOfARefusal)
{
    // Invalid Big5 in the password: the message says which key, not what it holds.
    try {
        // The literal is split after \x81 because the c of "cret" is a hex digit and would join
        // the escape.
        parseConnectionFile("[Tessaly]\nDatabase=srv:/a.fdb\nPassword=se\x81"
                            "cret\n",
                            "/h/dbconnections.ini");
        ADD_FAILURE() << "no refusal";
    } catch (const ConnectionFileError& e) {
        EXPECT_TRUE(e.message().contains("Password")) << qPrintable(e.message());
        // Even two letters of the password count. The fixed path matters here, since a random
        // temporary name could contain "se" by chance; so would the word Database if the message
        // used it.
        EXPECT_FALSE(e.message().contains("se")) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains("cret")) << qPrintable(e.message());
    }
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
    // Starts at 0644, a mode the loader refuses, so the load after the save succeeds only if the
    // writer has tightened it.
    writeFile(ini, "[Other]\nDatabase=/x.fdb\n\n[Tessaly]\nDatabase=/old.fdb\nPassword=old\n", 0644);

    saveConnectionParams(ini, {"db/3050:/srv/new.fdb", QStringLiteral("店員"), "pw1"});
    const ConnectionParams p = loadConnectionParams(host.path());
    EXPECT_EQ(p.database, "db/3050:/srv/new.fdb");
    EXPECT_EQ(p.user, QStringLiteral("店員"));
    EXPECT_EQ(p.password, "pw1");

    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[Other]\nDatabase=/x.fdb"));
    EXPECT_TRUE(text.contains("User_Name=\xA9\xB1\xAD\xFB\n"));  // Big5, as it is read
    // Covers both the old path and the old password. A leftover line above the new one would win,
    // because the first of a repeated key is taken.
    EXPECT_FALSE(text.contains("old"));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Here there is no earlier file, so the writer has to create one, with the same owner-only
    // mode.
    const QString fresh = host.filePath("new.ini");
    saveConnectionParams(fresh, {"/a.fdb", "u", "p"});
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ConnectionParams, AValueThatWouldNotReadBackIsNotWritten)
{
    // A leading blank would be trimmed on reading, a line break would end the value early, and the
    // Korean letter has no Big5 code. Quotes around a value are refused as well.
    for (const QString& password :
         {QStringLiteral(" pw"), QStringLiteral("\"pw\""), QStringLiteral("p\nw"), QStringLiteral("p한w")}) {
        try {
            // The empty first argument means there is no existing file content to keep, so the
            // password alone is at fault.
            connectionFileBytes({}, {"srv:/a.fdb", "TOVRA", password});
            ADD_FAILURE() << "written: " << qPrintable(password);
        } catch (const ConnectionFileError& e) {
            EXPECT_FALSE(e.message().contains("pw")) << qPrintable(e.message());
        }
    }
}

}  // namespace
