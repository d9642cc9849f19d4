// The labels' Code 128 bars, read back by an independent decoder (zbarimg of zbar-tools).
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "demo/labels/code128.h"
#include "demo/labels/label_sheet.h"

using namespace tovra;

namespace {

// What zbarimg reads as Code 128 in the picture; fails the test when the tool is missing.
QStringList decode(const QImage& image)
{
    const QString zbar = QStandardPaths::findExecutable("zbarimg");
    if (zbar.isEmpty()) {
        ADD_FAILURE() << "zbarimg is missing: scripts/install-deps installs zbar-tools";
        return {};
    }
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("code.png");
    EXPECT_TRUE(image.save(file, "PNG"));
    QProcess p;
    p.start(zbar, {"--raw", "-q", "-Sdisable", "-Scode128.enable", file});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QImage white(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace

TEST(Code128, BarsDecodeToTheTextTheyWereMadeFrom)
{
    // Every value of code set B appears in one of these, so a wrong pattern in the table shows.
    const QString texts[] = {
        "4710088412345",
        "A1001",
        "0123456789",
        " !\"#$%&'()*+,-./:;<=>?@",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "[\\]^_`abcdefghijklm",
        "nopqrstuvwxyz{|}~",
        "x",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QList<int> widths = demo::code128Widths(text);
        int modules = 0;
        for (int w : widths)
            modules += w;
        // Start, one symbol per character, check and stop: 11 modules each, and the stop's final bar.
        EXPECT_EQ(modules, 11 * (text.size() + 3) + 2);
        const int module = 3;
        QImage image = white(modules * module + 40 * module, 120);
        QPainter p(&image);
        demo::paintBarcode(p, QRectF(0, 10, image.width(), 100), widths, module);
        p.end();
        EXPECT_EQ(decode(image), QStringList{text});
    }
}

TEST(Code128, TextOutsideCodeSetBGivesNoBars)
{
    for (const QString& text : {QString(), QStringLiteral("礦泉水"), QStringLiteral("A\tB"), QStringLiteral("A\x7f")})
        EXPECT_TRUE(demo::code128Widths(text).isEmpty()) << text.toStdString();
}

// A whole label at printing resolution: the bars fit the label with their quiet zones.
TEST(Code128, ALabelsBarcodeScans)
{
    const double mm = 300 / 25.4;
    for (const QString& code : {QStringLiteral("4710088412345"), QStringLiteral("ABCDEFGHIJKLMNOPQRST")}) {
        SCOPED_TRACE(code.toStdString());
        QImage image = white(int(80 * mm), int(45 * mm));
        QPainter p(&image);
        demo::paintLabel(p, QRectF(5 * mm, 4 * mm, 70 * mm, 37 * mm),
                         {code, QStringLiteral("礦泉水 600ml"), "P001", "120", "100", QStringLiteral("冷藏")}, mm);
        p.end();
        EXPECT_EQ(decode(image), QStringList{code});
    }
}

TEST(LabelSheet, TwentyFourLabelsAPageInsideTheA4Paper)
{
    EXPECT_EQ(demo::LabelSheet::pageCount(0), 1);
    EXPECT_EQ(demo::LabelSheet::pageCount(24), 1);
    EXPECT_EQ(demo::LabelSheet::pageCount(25), 2);
    const QRectF paper(0, 0, 210, 297);
    QRectF all;
    for (int i = 0; i < demo::LabelSheet::kPerPage; ++i) {
        const QRectF r = demo::LabelSheet::labelRect(i);
        EXPECT_TRUE(paper.contains(r)) << i;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(r.intersects(demo::LabelSheet::labelRect(j))) << i << " overlaps " << j;
        all |= r;
    }
    // Row by row: the fourth label starts the second row.
    EXPECT_EQ(demo::LabelSheet::labelRect(3).left(), 0);
    EXPECT_GT(demo::LabelSheet::labelRect(3).top(), demo::LabelSheet::labelRect(2).top());
    EXPECT_NEAR(all.height(), 296, 0.01);
}
