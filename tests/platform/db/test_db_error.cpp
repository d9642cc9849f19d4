// How a failed attach reads for the clerk: no engine needed, the engine's error is made up
// as the engine gives it.
#include <gtest/gtest.h>

#include "platform/db/db_error.h"

using tovra::db::attachError;
using tovra::db::DbError;

namespace {

const QString kPath = QStringLiteral("/shop/host/Data/POSDATA.GDB");

TEST(AttachError, EngineRefusalsTheClerkCanActOnAreToldInTheirLanguageWithTheEngineTextAfter)
{
    struct Case {
        const char* what;
        QList<long> codes;
        QString engineText;
        const char* cause;     // the part of the first line naming what happened
        const char* pointsTo;  // where the set-up is described
    } cases[] = {
        {"another process holds the file in another engine mode",
         {335544344L, 335545107L},
         QStringLiteral("I/O error during \"lock\" operation for file \"%1\"\n"
                        "-Database already opened with engine instance, incompatible with current").arg(kPath),
         "另一個程式已用不相容的內嵌引擎設定開啟", "A shared database for several clerks"},
        {"lock folder not accessible",
         {335544992L, 335544344L},
         QStringLiteral("Can't access lock files' directory /tmp/firebird"),
         "鎖定檔資料夾無法使用", "FIREBIRD_LOCK"},
    };
    for (const Case& c : cases) {
        const DbError engine(c.engineText, -902, c.codes.first(), QStringLiteral("08001"));
        const DbError e = attachError(kPath, engine, c.codes);
        const QStringList lines = e.message().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 3) << c.what;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("無法開啟資料庫 ") + kPath)) << c.what << ": " << e.what();
        EXPECT_TRUE(lines[0].contains(QString::fromUtf8(c.cause))) << c.what << ": " << e.what();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.pointsTo))) << c.what << ": " << e.what();
        // The engine's own words follow, whole, for whoever helps the clerk.
        EXPECT_TRUE(e.message().endsWith(QLatin1Char('\n') + c.engineText)) << c.what << ": " << e.what();
        EXPECT_FALSE(lines[0].contains(QLatin1String("Database already opened"))) << c.what;
        // What callers branch on stays the engine's.
        EXPECT_EQ(e.gdsCode(), engine.gdsCode()) << c.what;
        EXPECT_EQ(e.sqlCode(), -902) << c.what;
        EXPECT_EQ(e.sqlState(), QStringLiteral("08001")) << c.what;
        EXPECT_FALSE(e.isLockConflict()) << c.what;
    }
}

TEST(AttachError, OtherFailuresKeepTheEngineTextAfterTheDatabaseName)
{
    // A missing file, a refused login, a dead server: the engine says it well enough.
    const struct {
        QList<long> codes;
        QString engineText;
    } cases[] = {
        {{335544344L, 335544734L}, QStringLiteral("I/O error during \"open\" operation for file \"x\"\n-Error while trying to open file")},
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
    EXPECT_TRUE(refused.message().startsWith(QStringLiteral("無法開啟資料庫 ") + odd + QStringLiteral("："))) << refused.what();
    const DbError other = attachError(odd, DbError(QStringLiteral("engine %1 text")), {335544344L});
    EXPECT_EQ(other.message(), QStringLiteral("Cannot open the database ") + odd + QStringLiteral(": engine %1 text"));
}

}  // namespace
