// The demo host folder's files, as scripts/make-demo-files writes them through tovra-admin,
// must hold every setting the bill window reads at start-up.
#include "platform/files/data_packet.h"
#include "platform/files/ini_file.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovra::files;

namespace {
// An empty variable counts the same as an unset one, because qEnvironmentVariable gives an empty
// string for both. TOVRA_SOURCE_DIR="" therefore still leads to the compiled-in folder.
QString fromEnv(const char* name, const char* fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromUtf8(fallback) : v;
}
}  // namespace

TEST(DemoFiles, ScriptWritesEverySettingTheBillWindowReads)
{
    const QString top = fromEnv("TOVRA_SOURCE_DIR", TOVRA_TEST_SOURCE_DIR);
    const QString admin =
        QDir(fromEnv("TOVRA_BINARY_DIR", TOVRA_TEST_BINARY_DIR)).filePath(QStringLiteral("apps/admin/tovra-admin"));
    QTemporaryDir dir;
    QProcess script;
    // The arguments go as a list, not as one command line, so a blank in any of the paths doesn't
    // split it.
    script.start(QStringLiteral("bash"),
                 {QDir(top).filePath(QStringLiteral("scripts/make-demo-files")), dir.path(), admin});
    // False on a timeout after 60 s and also when bash could not be started. The exit code means
    // something only once the program has finished, so this check comes first.
    ASSERT_TRUE(script.waitForFinished(60000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().constData();

    const DataPacket power = readDataPacket(dir.filePath(QStringLiteral("Power.dat")));
    ASSERT_EQ(power.rows.size(), 1);
    EXPECT_EQ(power.value(0, QStringLiteral("Form_name")).toString(), QStringLiteral("FormTovraBill"));
    for (const char* right : {"S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT"})
        EXPECT_EQ(power.value(0, QLatin1String(right)), QVariant(1)) << right;

    const DataPacket corvane = readDataPacket(dir.filePath(QStringLiteral("Corvane.dat")));
    ASSERT_EQ(corvane.rows.size(), 1);
    // Only the presence of these fields is asked for; their values are the script's to choose.
    for (const char* field : {"Cost_Tax", "AUTO_DEL_BUY", "STOCK_ID", "dep_no", "TOTAL_KIND", "INBILL_AUTOSHOW",
                              "TAX_IN", "PROD_CODE", "Qty_Dot", "PRICE_DOT", "TOTAL_DOT", "TAX_DOT", "Auto_Avg",
                              "INSTORAGE_ID", "ACC_LINK", "RI_AVG", "PD_FAC_CHK", "INCLOSE_TYPE", "INPDLINE"})
        EXPECT_TRUE(corvane.value(0, QLatin1String(field)).isValid()) << field;
    EXPECT_DOUBLE_EQ(corvane.value(0, QStringLiteral("TAX_IN")).toDouble(), 0.05);

    const QString ini = dir.filePath(QStringLiteral("Corvane.ini"));
    EXPECT_EQ(IniFile::readString(ini, QStringLiteral("privite"), QStringLiteral("userid")), QStringLiteral("A001"));
    EXPECT_EQ(IniFile::readString(ini, QStringLiteral("privite"), QStringLiteral("storeid")), QStringLiteral("01"));
    // The stock id is held in both files. Comparing one with the other, not with a literal, lets
    // the script change the code as long as both agree.
    EXPECT_EQ(IniFile::readString(ini, QStringLiteral("privite"), QStringLiteral("stockid")),
              corvane.value(0, QStringLiteral("STOCK_ID")).toString());
    const QString bill = dir.filePath(QStringLiteral("Bill.ini"));
    // Each default here differs from the expected value, so a missing key fails too. With 0 as
    // default, an absent PID_CLASS would pass unnoticed.
    EXPECT_EQ(IniFile::readInteger(bill, QStringLiteral("FormTovraBill"), QStringLiteral("SUBGRID_INDEX"), -1), 15);
    EXPECT_EQ(IniFile::readInteger(bill, QStringLiteral("FormTovraBill"), QStringLiteral("PID_CLASS"), -1), 0);
    EXPECT_TRUE(IniFile::readBool(bill, QStringLiteral("FormTovraBill"), QStringLiteral("acc_check"), false));
}
