// The demo host as it starts without options, on each screen of the offscreen platform
// (screens.json): the main window fits the screen it is on, and the bill window it opens fits
// the host's MDI area with every control of it in view.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "host_window.h"
#include "support/host_folder.h"

namespace {

// The host loads the module from its own folder, which is this program's: the module and the
// demo's files go there.
void prepareThisHostFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    ASSERT_TRUE(tovra::test::prepareHostFolder(folder));
    QFile::remove(folder + "Tovra.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOVRA_PLUGIN_PATH), folder + "Tovra.so"));
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

TEST(DemoHost, OpensFittedToItsScreenWithTheWholeBillWindowInView)
{
    prepareThisHostFolder();
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 3) << "the offscreen platform did not read screens.json";
    for (QScreen* screen : screens) {
        SCOPED_TRACE(describe(screen->geometry()).toStdString());
        HostWindow host;
        host.setScreen(screen);
        host.showOnScreen();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_TRUE(host.openBillWindow());
        QCoreApplication::processEvents();

        EXPECT_TRUE(screen->availableGeometry().contains(host.frameGeometry()))
            << "host " << describe(host.frameGeometry()).toStdString();
        const QList<QMdiSubWindow*> subs = host.mdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), 1);
        QWidget* viewport = host.mdiArea()->viewport();
        const QRect room = viewport->rect();
        EXPECT_TRUE(room.contains(subs[0]->geometry()))
            << "bill window " << describe(subs[0]->geometry()).toStdString() << " in " << describe(room).toStdString();
        // Every named control the clerk can see, on the basic page, the toolbar, the top panel
        // and the state line; the grid's own parts go with the grid.
        QWidget* bill = subs[0]->widget();
        ASSERT_NE(bill, nullptr);
        int seen = 0;
        for (QWidget* c : bill->findChildren<QWidget*>()) {
            if (c->objectName().isEmpty() || !c->isVisibleTo(bill) || qobject_cast<QMenu*>(c))
                continue;
            if (c->parentWidget() && c->parentWidget()->objectName() == QLatin1String("bsSkinDBGrid1"))
                continue;
            ++seen;
            const QRect where(c->mapTo(viewport, QPoint(0, 0)), c->size());
            EXPECT_TRUE(room.contains(where)) << c->objectName().toStdString() << " " << describe(where).toStdString();
            const QRect onScreen(c->mapToGlobal(QPoint(0, 0)), c->size());
            EXPECT_TRUE(screen->availableGeometry().contains(onScreen))
                << c->objectName().toStdString() << " off the screen: " << describe(onScreen).toStdString();
        }
        EXPECT_GT(seen, 60) << "the window's controls were not found";
    }
}

// The host's own menu keys leave the bill window's alone: each of the window's shortcuts, pressed
// inside it, runs the window's action and nothing of the host's.
TEST(DemoHost, TheBillWindowsShortcutsAreItsOwnInTheHost)
{
    prepareThisHostFolder();
    HostWindow host;
    host.showOnScreen();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    ASSERT_TRUE(host.openBillWindow());
    QCoreApplication::processEvents();
    QWidget* bill = host.mdiArea()->subWindowList().value(0)->widget();
    ASSERT_NE(bill, nullptr);
    QList<QKeySequence> billKeys;
    for (const QAction* a : bill->actions())
        billKeys += a->shortcuts();
    for (const QAction* a : host.findChildren<QAction*>()) {
        if (bill->isAncestorOf(qobject_cast<QWidget*>(a->parent())) || a->parent() == bill)
            continue;
        for (const QKeySequence& k : a->shortcuts())
            EXPECT_FALSE(billKeys.contains(k))
                << a->text().toStdString() << " of the host takes " << k.toString().toStdString();
    }
    // Ctrl+R by key: the window's cost recomputation action runs (what it starts is the
    // settings' business).
    auto* pelmar = bill->findChild<QAction*>(QStringLiteral("Action2"));
    ASSERT_NE(pelmar, nullptr);
    QSignalSpy triggered(pelmar, &QAction::triggered);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
}

}  // namespace
