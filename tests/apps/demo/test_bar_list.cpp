// barlist.txt as the bill window writes it, and the lines a hand-edited file may hold.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo/labels/bar_list.h"
#include "platform/files/big5.h"
#include "platform/files/errors.h"

using namespace tovra;
using demo::BarList;
using demo::parseBarList;

namespace {

// The literals in this source are UTF-8, while the parser expects Big5 bytes.
QByteArray big5(const char* utf8) { return files::toBig5(QString::fromUtf8(utf8)); }

// Replaces a file that exists but creates no folder. The file is closed on return, so the bytes
// are written out before the code under test reads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(BarList, EveryLineOfTheBillWindowsFileIsOneLabelInFileOrder)
{
    // Six fields in fixed order: barcode, name, provider, price, shop price, remark. The last line
    // ends in two commas, which still makes six fields, the final two empty.
    const QByteArray file = big5("4710088412345,礦泉水 600ml,P001,120,100,冷藏\r\n"
                                 "4710088412345,礦泉水 600ml,P001,120,100,冷藏\r\n"
                                 "A1001,烏龍茶,P001,12.5,,\r\n");
    const BarList list = parseBarList(file);
    EXPECT_TRUE(list.issues.isEmpty());
    ASSERT_EQ(list.labels.size(), 3);
    EXPECT_EQ(list.labels[0].barcode, "4710088412345");
    EXPECT_EQ(list.labels[0].name, QStringLiteral("礦泉水 600ml"));
    EXPECT_EQ(list.labels[0].providerId, "P001");
    EXPECT_EQ(list.labels[0].price, "120");
    EXPECT_EQ(list.labels[0].shopPrice, "100");
    EXPECT_EQ(list.labels[0].remark, QStringLiteral("冷藏"));
    EXPECT_EQ(list.labels[1].name, list.labels[0].name);  // a quantity of 2 repeats the line
    EXPECT_EQ(list.labels[2].barcode, "A1001");
    EXPECT_EQ(list.labels[2].price, "12.5");
    EXPECT_EQ(list.labels[2].shopPrice, "");  // a product without a shop price
    EXPECT_EQ(list.labels[2].remark, "");
}

TEST(BarList, BareLineFeedsALastLineWithoutEndAndEmptyLinesAreTaken)
{
    // The first line ends in a bare line feed, two empty lines follow, and the last line has no
    // end at all. Empty lines give neither a label nor an issue.
    const BarList list = parseBarList(big5("1,甲,P1,1,1,\n\r\n\r\n2,乙,P1,2,2,x"));
    EXPECT_TRUE(list.issues.isEmpty());
    ASSERT_EQ(list.labels.size(), 2);
    EXPECT_EQ(list.labels[0].barcode, "1");
    EXPECT_EQ(list.labels[1].barcode, "2");
    EXPECT_EQ(list.labels[1].remark, "x");
    EXPECT_TRUE(parseBarList(QByteArray()).labels.isEmpty());
}

// A bad line sits between two good ones: it is named by its line number and the good lines
// around it still give their labels.
TEST(BarList, AMalformedLineIsReportedWithItsNumberAndSkipped)
{
    struct Case {
        const char* what;
        QByteArray line;
        const char* message;  // a part of the report
    };
    // Fields are split at each comma with no quoting, so a comma within the name turns six fields
    // into seven. The three Big5 cases are raw bytes on purpose; passing them through big5() would
    // convert what they are meant to test.
    const Case cases[] = {
        {"five fields", big5("471,礦泉水,P001,120,100"), "此行有 5 個"},
        {"a comma in the name", big5("471,礦泉水,大,P001,120,100,"), "此行有 7 個"},
        {"one field", "4710088412345", "此行有 1 個"},
        {"not Big5", QByteArray("471,\xFF\xFE,P001,120,100,"), "不是 Big5"},
        {"a lead byte cut off", QByteArray("471,\xAA,P001,120,100,"), "不是 Big5"},
        {"UTF-8 Chinese", QByteArray("471,礦泉水,P001,120,100,"), "不是 Big5"},
        {"a price that is no number", big5("471,水,P001,一百,100,"), "售價不是數字"},
        {"a shop price that is no number", big5("471,水,P001,100,12a,"), "售價不是數字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pieces are joined as bytes, so a line that is not valid Big5 reaches the parser
        // unchanged.
        const BarList list = parseBarList(big5("1,甲,P1,1,1,\r\n") + c.line + "\r\n" + big5("3,丙,P1,3,3,\r\n"));
        ASSERT_EQ(list.issues.size(), 1);
        // Lines are counted from 1, and the bad one is the second.
        EXPECT_EQ(list.issues[0].line, 2);
        EXPECT_TRUE(list.issues[0].message.contains(QString::fromUtf8(c.message)))
            << list.issues[0].message.toStdString();
        // The third line must survive, which shows that a broken character does not swallow the
        // line end after it.
        ASSERT_EQ(list.labels.size(), 2);
        EXPECT_EQ(list.labels[0].barcode, "1");
        EXPECT_EQ(list.labels[1].barcode, "3");
    }
}

TEST(BarList, TheSettingsNameTheFileAbsoluteOrBesideThem)
{
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath("FormHelvin.ini");
    // The folder name is Big5, as the ERP writes its settings.
    const QString absolute = QDir(dir.path()).filePath(QStringLiteral("標籤/barlist.txt"));
    // The SourceFile in another section comes first and must be passed over, while PARAM and
    // sourcefile are found whatever their case. The folder named here is not created: only the
    // path is worked out.
    writeFile(ini, "[other]\r\nSourceFile=nothing\r\n[PARAM]\r\nsourcefile=" + files::toBig5(absolute) + "\r\n");
    EXPECT_EQ(demo::barListPathFromSettings(dir.path()), absolute);

    // A relative name counts from the settings' folder. There is no folder sub, so the ".." has to
    // be resolved in the text of the path, not on disk.
    writeFile(ini, "[param]\r\nSourceFile=sub/../barlist.txt\r\n");
    EXPECT_EQ(demo::barListPathFromSettings(dir.path()), QDir(dir.path()).filePath("barlist.txt"));
}

TEST(BarList, MissingSettingsAreAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    const QString ini = QDir(dir.path()).filePath("FormHelvin.ini");
    // The null array stands for no settings file. It has to come first, because the later contents
    // are written to the same folder and stay there.
    for (const QByteArray& content :
         {QByteArray(), QByteArray("[param]\r\nOther=1\r\n"), QByteArray("[param]\r\nSourceFile=\r\n")}) {
        SCOPED_TRACE(content.toStdString());
        // isNull, not isEmpty: an empty but non-null content would still be written, as an empty
        // file.
        if (!content.isNull())
            writeFile(ini, content);
        try {
            demo::barListPathFromSettings(dir.path());
            ADD_FAILURE() << "no error";
        } catch (const files::FileError& e) {
            // The same two names are expected in all three cases, so the message tells the user
            // which file and which key to look at even when the file is absent.
            EXPECT_TRUE(e.message().contains("FormHelvin.ini")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("SourceFile"));
        }
    }
}
