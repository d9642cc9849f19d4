// The report's and the labels' print preview on each screen of the offscreen platform
// (screens.json): the whole window, its buttons included, is on the screen it opens on; and
// the texts Qt itself shows in the demo's windows, in Chinese.
#include <QApplication>
#include <QMessageBox>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "demo/common/print_output.h"
#include "demo/common/qt_translations.h"

namespace {

QString describe(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

TEST(PrintPreview, FitsTheScreenItOpensOn)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 3) << "the offscreen platform did not read screens.json";
    const tovra::demo::PaintPages paint = [](QPagedPaintDevice& device) {
        QPainter p(&device);
        p.drawText(100, 100, QStringLiteral("進貨單"));
        return true;
    };
    for (QScreen* screen : screens) {
        const QRect free = screen->availableGeometry();
        SCOPED_TRACE(describe(free).toStdString());
        // The program that opens it, on that screen.
        QWidget owner;
        owner.setScreen(screen);
        owner.setGeometry(free.adjusted(100, 100, -100, -100));
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        QRect frame;
        QTimer::singleShot(0, [&frame] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                frame = preview->frameGeometry();
                preview->close();
            }
        });
        tovra::demo::showPrintPreview(QStringLiteral("TFormKanto"), paint, &owner);
        ASSERT_FALSE(frame.isNull()) << "no preview was shown";
        EXPECT_TRUE(free.contains(frame)) << "preview " << describe(frame).toStdString();
        if (free.height() >= 1100) {
            EXPECT_GE(frame.height(), 1000) << "a screen with room shows it at its full height";
        }
    }
}

TEST(QtTexts, TheButtonsOfMessageBoxesAndDialogsAreChinese)
{
    ASSERT_TRUE(tovra::demo::installQtTranslations()) << "Qt's zh_TW translations are not installed";
    EXPECT_TRUE(tovra::demo::installQtTranslations()) << "a second call";
    QMessageBox box(QMessageBox::Question, QStringLiteral("進貨作業"), QStringLiteral("確定?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    for (const auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
        const QString text = box.button(b)->text();
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << text.toStdString();
    }
}

}  // namespace
