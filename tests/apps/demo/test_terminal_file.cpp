// The handheld terminal's export and the temppdt.dat the reader makes of it.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo/terminal/terminal_file.h"
#include "platform/files/big5.h"
#include "platform/files/data_packet.h"

using namespace tovra;
using demo::parseTerminalFile;
using demo::TerminalFile;

namespace {

QString samplePath(const QString& name)
{
    return QDir(qEnvironmentVariable("TOVRA_SOURCE_DIR")).filePath("tests/data/samples/" + name);
}

}  // namespace

TEST(TerminalFile, CommasTabsAndBlanksSeparateTheThreeFields)
{
    struct Case {
        const char* line;
        const char* code;
        double qty;
        const char* unit;
    };
    const Case cases[] = {
        {"4710088412345,12,箱", "4710088412345", 12, "箱"},
        {"4710088412345\t12\t箱", "4710088412345", 12, "箱"},
        {"4710088412345   12  箱", "4710088412345", 12, "箱"},
        {"A1001 , 0.5 ,\t盒", "A1001", 0.5, "盒"},
        {"  A1001,2,個  ", "A1001", 2, "個"},
        {"A1001　3　瓶", "A1001", 3, "瓶"},  // ideographic blanks, as a Chinese keyboard types them
        {"A1001,1e1,PCS", "A1001", 10, "PCS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TerminalFile f = parseTerminalFile(QByteArray(c.line));
        EXPECT_TRUE(f.issues.isEmpty()) << (f.issues.isEmpty() ? "" : f.issues[0].message.toStdString());
        ASSERT_EQ(f.items.size(), 1);
        EXPECT_EQ(f.items[0].code, QString::fromUtf8(c.code));
        EXPECT_DOUBLE_EQ(f.items[0].quantity, c.qty);
        EXPECT_EQ(f.items[0].unit, QString::fromUtf8(c.unit));
        EXPECT_EQ(f.items[0].line, 1);
    }
}

TEST(TerminalFile, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers)
{
    const TerminalFile f = parseTerminalFile("# 盤點機 PT600 匯出\r\n\r\nA1,1,個\r\n   \r\n  # 第二區\r\nA2,2,箱\r\n");
    EXPECT_TRUE(f.issues.isEmpty());
    ASSERT_EQ(f.items.size(), 2);
    EXPECT_EQ(f.items[0].line, 3);
    EXPECT_EQ(f.items[1].line, 6);
    EXPECT_EQ(f.items[1].code, "A2");
}

TEST(TerminalFile, Big5AndUtf8WithOrWithoutBomReadAlike)
{
    const QString text = QStringLiteral("A1001,2,箱\r\n4710088412345,1,盒\r\n");
    const QByteArray forms[] = {files::toBig5(text), text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8()};
    for (const QByteArray& bytes : forms) {
        const TerminalFile f = parseTerminalFile(bytes);
        EXPECT_TRUE(f.issues.isEmpty());
        ASSERT_EQ(f.items.size(), 2);
        EXPECT_EQ(f.items[0].code, "A1001");  // no BOM left in front of the first code
        EXPECT_EQ(f.items[0].unit, QStringLiteral("箱"));
        EXPECT_EQ(f.items[1].unit, QStringLiteral("盒"));
    }
}

// Each bad line sits between two good ones, which still come through.
TEST(TerminalFile, ABadLineIsReportedWithItsNumberAndLeftOut)
{
    struct Case {
        const char* what;
        QByteArray line;
        const char* message;
    };
    const Case cases[] = {
        {"no unit", "A1001,2", "此行有 2 欄"},
        {"a fourth field", "A1001,2,箱,x", "此行有 4 欄"},
        {"an empty quantity", "A1001,,箱", "數量「」不是數字"},
        {"a quantity in words", "A1001,two,箱", "數量「two」不是數字"},
        {"a decimal comma", "A1001\t1,5\t箱", "此行有 4 欄"},
        {"inf", "A1001,inf,箱", "不是數字"},
        {"zero", "A1001,0,箱", "數量須大於 0"},
        {"negative", "A1001,-3,箱", "數量須大於 0"},
        {"a code of 21 bytes", "123456789012345678901,1,箱", "商品編號太長"},
        {"a unit of 11 bytes", "A1001,1,箱箱箱箱箱X", "單位太長"},
        {"a mark Big5 cannot hold", "A1001,1,한", "單位含有 Big5 無法表示的字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TerminalFile f = parseTerminalFile("A1,1,個\n" + c.line + "\nA3,3,個\n");
        ASSERT_EQ(f.issues.size(), 1);
        EXPECT_EQ(f.issues[0].line, 2);
        EXPECT_TRUE(f.issues[0].message.contains(QString::fromUtf8(c.message))) << f.issues[0].message.toStdString();
        EXPECT_EQ(f.issues[0].text, QString::fromUtf8(c.line));  // the clerk sees the line itself
        ASSERT_EQ(f.items.size(), 2);
        EXPECT_EQ(f.items[0].code, "A1");
        EXPECT_EQ(f.items[1].code, "A3");
    }
}

TEST(TerminalFile, ALineThatIsNeitherUtf8NorBig5IsReported)
{
    // Not UTF-8 as a whole, so read as Big5, where \xFF is no lead byte.
    const TerminalFile f = parseTerminalFile(files::toBig5(QStringLiteral("A1,1,箱\r\n")) + "A2,1,\xFF\r\n");
    ASSERT_EQ(f.items.size(), 1);
    EXPECT_EQ(f.items[0].unit, QStringLiteral("箱"));
    ASSERT_EQ(f.issues.size(), 1);
    EXPECT_EQ(f.issues[0].line, 2);
}

TEST(TerminalFile, TheLongestCodeAndUnitFit)
{
    const TerminalFile f = parseTerminalFile(files::toBig5(QStringLiteral("12345678901234567890,1,箱箱箱箱箱\r\n")));
    EXPECT_TRUE(f.issues.isEmpty());
    EXPECT_EQ(f.items.size(), 1);
}

// The file the bill window reads back: the sample's layout, and the items unchanged.
TEST(TerminalFile, TheDataPacketHasTheSamplesColumnsAndReadsBack)
{
    const TerminalFile f = parseTerminalFile(files::toBig5(QStringLiteral("4710088412345,12,箱\nA1001,0.5,盒裝\n")));
    ASSERT_EQ(f.items.size(), 2);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("temppdt.dat");
    files::writeDataPacket(path, demo::terminalDataPacket(f.items));

    const files::DataPacket sample = files::readDataPacket(samplePath("temppdt.dat"));
    const files::DataPacket written = files::readDataPacket(path);
    ASSERT_EQ(written.fields.size(), sample.fields.size());
    for (int i = 0; i < sample.fields.size(); ++i) {
        EXPECT_EQ(written.fields[i].name, sample.fields[i].name);
        EXPECT_EQ(written.fields[i].type, sample.fields[i].type);
        EXPECT_EQ(written.fields[i].width, sample.fields[i].width);
    }
    EXPECT_EQ(written.encoding, sample.encoding);
    ASSERT_EQ(written.rows.size(), 2);
    EXPECT_EQ(written.value(0, "TEMPPRODID").toString(), "4710088412345");
    EXPECT_EQ(written.value(0, "P_QTY").toDouble(), 12.0);
    EXPECT_EQ(written.value(0, "V_UNIT").toString(), QStringLiteral("箱"));
    EXPECT_EQ(written.value(1, "P_QTY").toDouble(), 0.5);
    EXPECT_EQ(written.value(1, "V_UNIT").toString(), QStringLiteral("盒裝"));
}
