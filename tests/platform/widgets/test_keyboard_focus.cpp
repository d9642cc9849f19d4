// The keyboard stays in a window whose function keys are shortcuts of its own: after a message
// box and when the window comes to the front, a function key reaches it without a click.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/widgets/keyboard_focus.h"
#include "platform/widgets/qt_ui.h"

using namespace tovra;

namespace {

// A data-entry window in miniature: two entries and F5 as a shortcut of the window.
struct EntryWindow : QWidget {
    QLineEdit* first;
    QLineEdit* second;
    int f5 = 0;
    explicit EntryWindow(QWidget* parent = nullptr) : QWidget(parent)
    {
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        second->move(0, 40);
        auto* a = new QAction(this);
        a->setShortcut(Qt::Key_F5);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [this] { ++f5; });
        addAction(a);
        resize(300, 200);
    }
};

// Presses F5 where the keyboard is now, as the window system would deliver it.
void pressF5(QWidget* fallback)
{
    QWidget* to = QApplication::focusWidget();
    QTest::keyClick(to ? to : fallback, Qt::Key_F5);
}

// Answers the box of the Ui as soon as it is up. The focus then goes where an X server without
// a window manager puts it when a box goes away: to no window of the application at all.
void answerBoxSoon()
{
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            box->done(QMessageBox::Yes);
            QCoreApplication::processEvents();
            QApplication::setActiveWindow(nullptr);
        }
    });
}

TEST(KeyboardFocus, AfterEveryKindOfBoxTheKeysReachTheWindowAgain)
{
    const std::vector<std::pair<const char*, std::function<void(QtUi&)>>> boxes{
        {"warning", [](QtUi& ui) { ui.warning("單據沒有商品明細，無法存檔...!"); }},
        {"information", [](QtUi& ui) { ui.information("存檔完成"); }},
        {"message", [](QtUi& ui) { ui.message("權限不足...!"); }},
        {"question", [](QtUi& ui) { ui.confirm("確定刪除?"); }},
        {"prompt", [](QtUi& ui) { ui.prompt("密碼", "請輸入密碼", ""); }},
    };
    QMainWindow host;
    auto* area = new QMdiArea;
    host.setCentralWidget(area);
    auto* bill = new EntryWindow;
    area->addSubWindow(bill)->show();
    host.resize(800, 600);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QtUi ui(bill);
    for (const auto& [name, box] : boxes) {
        SCOPED_TRACE(name);
        bill->second->setFocus();
        bill->f5 = 0;
        answerBoxSoon();
        box(ui);
        EXPECT_TRUE(QTest::qWaitFor([&] { return host.isActiveWindow(); }, 2000)) << "no window active";
        EXPECT_EQ(QApplication::focusWidget(), bill->second) << "back where the clerk was";
        pressF5(&host);
        EXPECT_EQ(bill->f5, 1);
    }
}

TEST(KeyboardFocus, AnMdiChildTakesTheKeyboardWhenOpenedAndWhenItsWindowComesBack)
{
    QMainWindow host;
    auto* area = new QMdiArea;
    host.setCentralWidget(area);
    host.resize(800, 600);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    // Opened as the host link opens the bill window.
    auto* bill = new EntryWindow;
    auto* sub = area->addSubWindow(bill);
    holdKeyboardFocus(bill);
    holdKeyboardFocus(bill);  // a second call changes nothing
    sub->show();
    area->setActiveSubWindow(sub);
    takeKeyboardFocus(bill);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.isActiveWindow(); }, 2000));
    pressF5(&host);
    EXPECT_EQ(bill->f5, 1) << "at once after it opened";
    EXPECT_EQ(bill->findChildren<QObject*>("tovraKeyboardFocusKeeper").size(), 1);

    // Another window of the application takes the keyboard; the host comes back.
    bill->second->setFocus();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    bill->second->clearFocus();  // whatever the window system left behind
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    EXPECT_EQ(QApplication::focusWidget(), bill->second) << "the control it had last";
    pressF5(&host);
    EXPECT_EQ(bill->f5, 2);
}

}  // namespace
