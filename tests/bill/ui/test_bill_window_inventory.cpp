// Every menu item, button and shortcut of the bill window starts a command of the window's
// command table, and no control is left connected to nothing. The controls are found as the
// window holds them (its actions, its menus' items, its named buttons), so a control added
// without a command, or a command renamed away from its control, shows up here.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QToolButton>

#include "bill/ui/bill_window_host.h"
#include "forms/base/toolbar.h"

using namespace tovra;

namespace {

// Read access to how many slots listen to a signal of another object, through a pointer to
// the protected member (a cast of the object to this class would not be one).
struct SignalPeek : QObject {
    static int listeners(const QObject* o, const char* signal)
    {
        int (QObject::*receiversOf)(const char*) const = &SignalPeek::receivers;
        return (o->*receiversOf)(signal);
    }
};

// The controls the window's map names, each with the command it starts.
QHash<QString, QString> expectedControls()
{
    QHash<QString, QString> c;
    for (const ToolButtonInfo& b : toolButtons()) {
        c.insert(QString::fromLatin1(b.objectName), QString::fromLatin1(b.objectName));
        if (b.functionKey)
            c.insert(QString::fromLatin1(b.actionName), QStringLiteral("F%1").arg(b.functionKey));
    }
    // The month menu, "成本重置", the top panel's "歷史進價".
    for (const char* m : {"N011", "N021", "N031", "N01", "N051", "N061", "N071", "N072", "N091", "N101", "N111", "N121",
                          "N5", "N6", "N7", "N9", "N10"})
        c.insert(QString::fromLatin1(m), QString::fromLatin1(m));
    // The grid's menu, the unit menu and the code menu.
    for (const char* m : {"N1", "N2", "N3", "N11", "N21", "N31", "MenuItem1", "MenuItem2", "MenuItem3"})
        c.insert(QString::fromLatin1(m), QString::fromLatin1(m));
    // The shortcuts: Ctrl+P, Ctrl+R, Ctrl+W.
    for (const char* a : {"Action1", "Action2", "Action4"})
        c.insert(QString::fromLatin1(a), QString::fromLatin1(a));
    // The query menu, the bill-number search (button and Ctrl+F).
    for (const char* q : {"N12", "N13", "N14", "SpeedButton3", "Action3"})
        c.insert(QString::fromLatin1(q), QString::fromLatin1(q));
    // Ctrl+F1 starts the product module's or the provider module's command by the focus.
    c.insert(QStringLiteral("Action5"), QStringLiteral("Action5Grid"));
    // The buttons: "盤點機讀取", "單據覆製", "回傳確認", "日期異動", the project pick.
    for (const char* b :
         {"bsSkinButton1", "bsSkinButton2", "SpeedButton4", "SpeedButton5", "bsSkinDBButtonEdit1Button"})
        c.insert(QString::fromLatin1(b), QString::fromLatin1(b));
    return c;
}

// Buttons that start no command of their own: the two menu buttons drop their menus down, and
// "終止輸入欄" is given no command.
const QSet<QString> kNoCommand{QStringLiteral("bsSkinMenuSpeedButton1"), QStringLiteral("bsSkinMenuSpeedButton2"),
                               QStringLiteral("SpeedButton6")};

// A menu listens to its own items: what a menu adds is not a connection of the window's.
int ownListeners(QAction* a)
{
    QMenu probeMenu;
    QAction* probe = probeMenu.addAction(QStringLiteral("probe"));
    const int perMenu = SignalPeek::listeners(probe, SIGNAL(triggered(bool)));
    int menus = 0;
    for (QObject* o : a->associatedObjects())
        if (qobject_cast<QMenu*>(o))
            ++menus;
    return SignalPeek::listeners(a, SIGNAL(triggered(bool))) - menus * perMenu;
}

struct BillWindowInventory : test::BillWindowHost { };

TEST_F(BillWindowInventory, EveryMenuItemButtonAndShortcutStartsACommandOfTheTable)
{
    auto w = open();
    const bill::CommandTable& commands = w->form().commands();
    const QHash<QString, QString> expected = expectedControls();
    QSet<QString> found;

    for (QAction* a : w->findChildren<QAction*>()) {
        const QString name = a->objectName();
        if (a->isSeparator() || name.isEmpty() || a->menu() || name.startsWith(QLatin1String("qt_")))
            continue;
        SCOPED_TRACE(name.toStdString());
        found.insert(name);
        ASSERT_TRUE(expected.contains(name)) << "an action the window's map does not name";
        EXPECT_TRUE(commands.contains(expected.value(name)));
        EXPECT_GT(ownListeners(a), 0) << "connected to nothing";
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        const QString name = b->objectName();
        // Radio buttons and check boxes choose a value; unnamed buttons are the widgets' own parts.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QRadioButton*>(b) ||
            qobject_cast<QCheckBox*>(b) || qobject_cast<QTabBar*>(b->parentWidget()))
            continue;
        SCOPED_TRACE(name.toStdString());
        found.insert(name);
        if (kNoCommand.contains(name)) {
            EXPECT_FALSE(commands.contains(name));
            continue;
        }
        ASSERT_TRUE(expected.contains(name)) << "a button the window's map does not name";
        EXPECT_TRUE(commands.contains(expected.value(name)));
        EXPECT_GT(SignalPeek::listeners(b, SIGNAL(clicked(bool))), 0) << "connected to nothing";
    }
    // And every control of the map is there.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(found.contains(it.key())) << it.key().toStdString() << " is missing from the window";
}

TEST_F(BillWindowInventory, TheShortcutsCarryTheirKeys)
{
    auto w = open();
    const std::pair<const char*, QKeySequence> keys[] = {{"Action1", QKeySequence(Qt::CTRL | Qt::Key_P)},
                                                         {"Action2", QKeySequence(Qt::CTRL | Qt::Key_R)},
                                                         {"Action3", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                                         {"Action4", QKeySequence(Qt::CTRL | Qt::Key_W)},
                                                         {"Action5", QKeySequence(Qt::CTRL | Qt::Key_F1)}};
    for (const auto& [name, key] : keys) {
        auto* a = child<QAction>(*w, name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), key) << name;
    }
}

}  // namespace
