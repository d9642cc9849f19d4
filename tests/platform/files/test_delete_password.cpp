// The deletion password of the host folder: only a salted hash on disk, in a file only its
// owner can read; exact matches only; a missing or damaged setting never matches.
#include "platform/files/delete_password.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tovra::files;

namespace {

class DeletePassword : public ::testing::Test {
protected:
    QString path() const { return deletePasswordPath(m_host.path()); }
    QByteArray fileBytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString storedHash() const
    {
        return IniFile::readString(path(), QStringLiteral("delete"), QStringLiteral("password_hash"));
    }
    QTemporaryDir m_host;
};

TEST_F(DeletePassword, MatchesExactlyThePasswordSet)
{
    setDeletePassword(m_host.path(), QStringLiteral("0427"));
    EXPECT_TRUE(deletePasswordSet(m_host.path()));
    EXPECT_TRUE(checkDeletePassword(m_host.path(), QStringLiteral("0427")));
    // Compared exactly: no trimming, no digit folding, no prefix.
    for (const char* answer :
         {"", "0428", " 0427", "0427 ", "04270", "427", "042", "\xef\xbc\x90\xef\xbc\x94\xef\xbc\x92\xef\xbc\x97"})
        EXPECT_FALSE(checkDeletePassword(m_host.path(), QString::fromUtf8(answer))) << answer;

    // Setting it again replaces it.
    setDeletePassword(m_host.path(), QStringLiteral("9999"));
    EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("0427")));
    EXPECT_TRUE(checkDeletePassword(m_host.path(), QStringLiteral("9999")));
}

TEST_F(DeletePassword, OnlyASaltedHashIsStoredInAFileOnlyItsOwnerCanRead)
{
    // An older file, wider open, with other content that must stay.
    writeFile("; kept comment\r\n[other]\r\nkey=value\r\n");
    ASSERT_TRUE(
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    setDeletePassword(m_host.path(), QStringLiteral("2468"));
    const QByteArray bytes = fileBytes();
    EXPECT_FALSE(bytes.contains("2468"));
    EXPECT_TRUE(bytes.startsWith("; kept comment\r\n[other]\r\nkey=value\r\n")) << bytes.constData();
    const QString first = storedHash();
    EXPECT_TRUE(first.startsWith(QStringLiteral("$argon2id$"))) << qPrintable(first);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(m_host.path()).entryList(QDir::Files), QStringList{QStringLiteral("DeletePassword.ini")});

    // Salted: the same password hashes differently each time.
    setDeletePassword(m_host.path(), QStringLiteral("2468"));
    EXPECT_NE(storedHash(), first);
}

TEST_F(DeletePassword, NoPasswordSetNeverMatches)
{
    EXPECT_FALSE(deletePasswordSet(m_host.path()));
    EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("0000")));
    writeFile("[delete]\nother=1\n");
    EXPECT_FALSE(deletePasswordSet(m_host.path()));
    EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("0000")));
    EXPECT_FALSE(checkDeletePassword(m_host.path(), QString()));
}

TEST_F(DeletePassword, ADamagedHashNeverMatches)
{
    setDeletePassword(m_host.path(), QStringLiteral("1357"));
    const QString good = storedHash();
    QString hugeCost = good;
    hugeCost.replace(QRegularExpression(QStringLiteral("m=\\d+")), QStringLiteral("m=4294967295"));
    QString manyPasses = good;
    manyPasses.replace(QRegularExpression(QStringLiteral("t=\\d+")), QStringLiteral("t=1000"));
    QString otherSalt = good;
    const qsizetype saltAt = good.lastIndexOf(QLatin1Char('$')) - 3;
    otherSalt[saltAt] = otherSalt[saltAt] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');

    // A hash whose costs are beyond any we write counts as no password at all, so a check
    // never allocates gigabytes or runs for minutes on a damaged file; the others are hashes
    // that simply never match.
    struct Case {
        QString value;
        bool countsAsSet;
    };
    const Case damaged[] = {
        {QStringLiteral("garbage"), false},
        {QStringLiteral("1357"), false},  // a plain password is never compared as one
        {good + QStringLiteral("$"), false},
        {hugeCost, false},
        {manyPasses, false},
        {good.left(good.size() - 5), true},
        {QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$AAAA$BBBB"), true},
        {otherSalt, true},
    };
    for (const Case& c : damaged) {
        IniFile::writeString(path(), QStringLiteral("delete"), QStringLiteral("password_hash"), c.value);
        EXPECT_EQ(deletePasswordSet(m_host.path()), c.countsAsSet) << qPrintable(c.value);
        EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("1357"))) << qPrintable(c.value);
    }
    writeFile("[delete]\npassword_hash=\xff\xfe\n");  // not even Big5
    EXPECT_FALSE(deletePasswordSet(m_host.path()));
    EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("1357")));
}

TEST_F(DeletePassword, OnlyFourDigitsCanBeSet)
{
    for (const char* bad :
         {"", "123", "12345", "12a4", " 1234", "1234\n", "\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93\xef\xbc\x94"}) {
        const QString password = QString::fromUtf8(bad);
        EXPECT_FALSE(deletePasswordProblem(password).isEmpty()) << bad;
        EXPECT_THROW(setDeletePassword(m_host.path(), password), Error) << bad;
        EXPECT_FALSE(QFile::exists(path())) << bad;
    }
    EXPECT_TRUE(deletePasswordProblem(QStringLiteral("0000")).isEmpty());
}

TEST_F(DeletePassword, AFileOthersMayReadOrWriteIsRefusedWithTheChmodToRun)
{
    setDeletePassword(m_host.path(), QStringLiteral("2468"));
    for (const mode_t mode : {0640, 0604, 0620, 0660}) {
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
        try {
            deletePasswordSet(m_host.path());
            ADD_FAILURE() << std::oct << mode << ": taken";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("chmod 600 ") + path())) << qPrintable(e.message());
        }
        EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("2468"))) << std::oct << mode;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0600), 0);
    EXPECT_TRUE(deletePasswordSet(m_host.path()));
    EXPECT_TRUE(checkDeletePassword(m_host.path(), QStringLiteral("2468")));
}

TEST_F(DeletePassword, FiveWrongAnswersInARowHoldTriesBackForAMinute)
{
    qint64 now = 1000000;
    deletePasswordTries().setClock([&now] { return now; });
    setDeletePassword(m_host.path(), QStringLiteral("2468"));
    auto wrong = [this](int n) {
        for (int i = 0; i < n; ++i)
            EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("1111")));
    };
    // Four wrong and a right one start the count again; cancelled prompts count for nothing.
    wrong(4);
    EXPECT_TRUE(checkDeletePassword(m_host.path(), QStringLiteral("2468")));
    wrong(4);
    EXPECT_FALSE(checkDeletePassword(m_host.path(), QString()));
    EXPECT_TRUE(deletePasswordSet(m_host.path()));
    wrong(1);
    // The fifth in a row: no more tries, not even the right answer, for a minute.
    try {
        deletePasswordSet(m_host.path());
        ADD_FAILURE() << "asked again";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("60 秒"))) << qPrintable(e.message());
    }
    EXPECT_FALSE(checkDeletePassword(m_host.path(), QStringLiteral("2468")));
    now += 59000;
    EXPECT_THROW(deletePasswordSet(m_host.path()), Error);
    QTemporaryDir otherHost;  // another host folder's password is its own
    setDeletePassword(otherHost.path(), QStringLiteral("2468"));
    EXPECT_TRUE(checkDeletePassword(otherHost.path(), QStringLiteral("2468")));
    now += 1000;
    EXPECT_TRUE(deletePasswordSet(m_host.path()));
    EXPECT_TRUE(checkDeletePassword(m_host.path(), QStringLiteral("2468")));
    deletePasswordTries().setClock([] { return qint64(0); });
}

TEST_F(DeletePassword, AFolderThatCannotBeWrittenIsAFileError)
{
    EXPECT_THROW(setDeletePassword(m_host.filePath(QStringLiteral("missing")), QStringLiteral("1234")), FileError);
}

}  // namespace
