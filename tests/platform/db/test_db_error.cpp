// What callers branch on, and how a failed attach reads for the clerk: no engine needed, the
// engine's error is made up as the engine gives it.
#include <gtest/gtest.h>

#include "platform/db/db_error.h"

using tovra::db::attachError;
using tovra::db::DbError;

namespace {

const QString kPath = QStringLiteral("/shop/host/Data/POSDATA.GDB");

// Each engine code answers the one question it belongs to, and no other.
TEST(DbErrorKinds, EachEngineCodeAnswersItsOwnQuestion)
{
    const struct {
        const char* what;
        int sqlCode;
        long gdsCode;
        bool lockConflict, duplicateKey, connectionLost;
    } cases[] = {
        {"update conflicts with concurrent update", -913, 335544451L, true, false, false},
        {"deadlock", -913, 335544336L, true, false, false},
        {"lock conflict on no wait transaction", -901, 335544345L, true, false, false},
        {"concurrent transaction number is", -901, 335544878L, true, false, false},
        {"violation of PRIMARY or UNIQUE KEY constraint", -803, 335544665L, false, true, false},
        {"attempt to store duplicate value in unique index", -803, 335544349L, false, true, false},
        // The bill save's own error for a number another clerk took carries the SQLCODE alone.
        {"a taken number raised by the module", -803, 0, false, true, false},
        {"violation of FOREIGN KEY constraint", -530, 335544466L, false, false, false},
        {"validation error: column does not accept nulls", -625, 335544347L, false, false, false},
        {"CHECK constraint violated", -297, 335544558L, false, false, false},
        {"table unknown", -204, 335544580L, false, false, false},
        {"connection lost to database", -902, 335544741L, false, false, true},
        {"unable to complete network request to host", -902, 335544721L, false, false, true},
        {"an error of this layer, no codes", 0, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DbError e(QString::fromLatin1(c.what), c.sqlCode, c.gdsCode);
        EXPECT_EQ(e.isLockConflict(), c.lockConflict);
        EXPECT_EQ(e.isDuplicateKey(), c.duplicateKey);
        EXPECT_EQ(e.isConnectionLost(), c.connectionLost);
    }
}

// The failures a clerk meets most are named in the window's language; the rest keep only the
// engine's text.
TEST(ClerkSummary, TheCommonFailuresAreNamedInTheClerksLanguage)
{
    const struct {
        QList<long> codes;
        QList<long> osErrors;
        const char* starts;  // empty: no summary
    } cases[] = {
        {{335544472L}, {}, "資料庫登入失敗"},
        {{335544352L}, {}, "資料庫權限不足"},
        {{335544721L, 335544702L}, {}, "無法連線到資料庫伺服器"},
        {{335544344L, 335544741L}, {}, "無法連線到資料庫伺服器"},
        {{335544336L}, {}, "其他使用者正在修改相同的資料"},
        {{335544451L}, {}, "其他使用者正在修改相同的資料"},
        {{335544344L}, {28}, "資料庫所在的磁碟空間不足"},
        {{335544344L}, {13}, ""},  // another I/O failure: the engine says which
        {{335544665L}, {}, ""},  // a duplicate key is the caller's to explain
        {{}, {}, ""},
    };
    for (const auto& c : cases) {
        const QString summary = tovra::db::clerkSummary(c.codes, c.osErrors);
        if (*c.starts)
            EXPECT_TRUE(summary.startsWith(QString::fromUtf8(c.starts))) << summary.toStdString();
        else
            EXPECT_TRUE(summary.isEmpty()) << summary.toStdString();
    }
}

TEST(AttachError, AFileHeldByAnotherEngineModeIsToldInTheClerksLanguageWithTheEngineTextAfter)
{
    // As the engine gives it when another process holds the file in another mode.
    const QList<long> codes = {335544344L, 335545107L};
    const QString engineText = QStringLiteral(
                                   "I/O error during \"lock\" operation for file \"%1\"\n"
                                   "-Database already opened with engine instance, incompatible with current")
                                   .arg(kPath);
    const DbError engine(engineText, -902, codes.first(), QStringLiteral("08001"));
    const DbError e = attachError(kPath, engine, codes);
    const QStringList lines = e.message().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << e.what();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("無法開啟資料庫 ") + kPath + QStringLiteral("："))) << e.what();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("另一個程式已用不相容的內嵌引擎設定開啟"))) << e.what();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("README「A shared database for several clerks」"))) << e.what();
    // The engine's own words follow, whole, for whoever helps the clerk.
    EXPECT_EQ(lines.mid(2).join(QLatin1Char('\n')), engineText);
    // What callers branch on stays the engine's.
    EXPECT_EQ(e.gdsCode(), 335544344L);
    EXPECT_EQ(e.sqlCode(), -902);
    EXPECT_EQ(e.sqlState(), QStringLiteral("08001"));
    EXPECT_FALSE(e.isLockConflict());
}

TEST(AttachError, OtherFailuresKeepTheEngineTextAfterTheDatabaseName)
{
    // A missing file, a default lock folder this user may not use, a refused login, a dead
    // server: the engine says it well enough.
    const struct {
        QList<long> codes;
        QString engineText;
    } cases[] = {
        {{335544344L, 335544734L},
         QStringLiteral("I/O error during \"open\" operation for file \"x\"\n-Error while trying to open file")},
        {{335544373L, 335544382L},
         QStringLiteral("operating system directive access failed\n-Permission denied\n-/tmp/firebird/")},
        {{335544472L}, QStringLiteral("Your user name and password are not defined.")},
        {{335544721L}, QStringLiteral("Unable to complete network request to host \"dbserver\".")},
        {{}, QStringLiteral("no status codes at all")},
    };
    for (const auto& c : cases) {
        const QString where = QStringLiteral("dbserver/3050:/var/lib/firebird/data/POSDATA.GDB");
        const DbError e = attachError(where, DbError(c.engineText, -902, c.codes.value(0)), c.codes);
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open the database %1: %2").arg(where, c.engineText));
        EXPECT_EQ(e.gdsCode(), c.codes.value(0));
    }
}

TEST(AttachError, APathWithPercentSignsIsShownAsItIs)
{
    const QString odd = QStringLiteral("/data/50%1 off/%2.GDB");
    const DbError refused = attachError(odd, DbError(QStringLiteral("engine text")), {335545107L});
    EXPECT_TRUE(refused.message().startsWith(QStringLiteral("無法開啟資料庫 ") + odd + QStringLiteral("：")))
        << refused.what();
    const DbError other = attachError(odd, DbError(QStringLiteral("engine %1 text")), {335544344L});
    EXPECT_EQ(other.message(), QStringLiteral("Cannot open the database ") + odd + QStringLiteral(": engine %1 text"));
}

}  // namespace
