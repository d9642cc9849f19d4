// Every menu item, button and shortcut of the bill window starts a command of the window's
// command table, through exactly one handler. The controls are found as the window holds them
// (its actions, the items of its menus, its named buttons), so a control added without a
// command, or a command renamed away from its control, shows up here.
//
// Exactly one, not at least one: a control connected twice runs its command twice per click,
// which opens its dialog a second time as soon as the first is closed, and a picker confirmed
// in each adds its lines twice.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QToolButton>
#include <functional>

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
    // Alt+Home, Alt+Page Up, Alt+Page Down, Alt+End press the browse buttons; Ctrl+F5 "更新",
    // Ctrl+T "回傳確認", Alt+D "日期異動", Alt+J the project pick.
    for (const char* b : {"dbSBtnFirst", "dbSBtnPrior", "dbSBtnNext", "dbSBtnLast", "dbSBtnRefresh", "SpeedButton4",
                          "SpeedButton5", "bsSkinDBButtonEdit1Button"})
        c.insert(QStringLiteral("Key_") + QLatin1String(b), QString::fromLatin1(b));
    // The shortcuts: Ctrl+P, Ctrl+R, Ctrl+W.
    for (const char* a : {"Action1", "Action2", "Action4"})
        c.insert(QString::fromLatin1(a), QString::fromLatin1(a));
    // The query menu, the bill-number search (button and Ctrl+F).
    for (const char* q : {"N12", "N13", "N14", "SpeedButton3", "Action3"})
        c.insert(QString::fromLatin1(q), QString::fromLatin1(q));
    // The month's reports: the summary (its item carries Ctrl+M) and the exports.
    for (const char* r : {"MonthSummary", "ExportBillList", "ExportBillLines", "ExportShownBill"})
        c.insert(QString::fromLatin1(r), QString::fromLatin1(r));
    // Ctrl+F1 starts the product module's or the provider module's command by the focus.
    c.insert(QStringLiteral("Action5"), QStringLiteral("Action5Grid"));
    // The buttons: "盤點機讀取", "單據覆製", "回傳確認", "日期異動", the project pick.
    for (const char* b :
         {"bsSkinButton1", "bsSkinButton2", "SpeedButton4", "SpeedButton5", "bsSkinDBButtonEdit1Button"})
        c.insert(QString::fromLatin1(b), QString::fromLatin1(b));
    return c;
}

// Buttons that start no command of their own, and so have no handler: the two menu buttons drop
// their menus down, and "終止輸入欄" is given no command.
const QSet<QString> kNoCommand{QStringLiteral("bsSkinMenuSpeedButton1"), QStringLiteral("bsSkinMenuSpeedButton2"),
                               QStringLiteral("SpeedButton6")};

// Shortcuts that only take the keyboard somewhere, and start no command: Alt+K to the code kind,
// Alt+V to the voucher page.
const QSet<QString> kFocusOnly{QStringLiteral("CodeKindFocus"), QStringLiteral("Key_VoucherPage")};

// The listeners the window's code attached to an action: all of them, less those the widgets
// showing it attach themselves (a menu and a tool button each listen to their actions). What
// those add is read off a probe action shown by the same widgets for a moment.
int ownListeners(QAction* a)
{
    QAction probe;
    QList<QWidget*> shownBy;
    for (QObject* o : a->associatedObjects())
        if (auto* w = qobject_cast<QWidget*>(o))
            shownBy.append(w);
    for (QWidget* w : shownBy)
        w->addAction(&probe);
    const int widgets = SignalPeek::listeners(&probe, SIGNAL(triggered(bool)));
    for (QWidget* w : shownBy)
        w->removeAction(&probe);
    return SignalPeek::listeners(a, SIGNAL(triggered(bool))) - widgets;
}

// Every action of the window: its own and its children's, those its widgets show, and the items
// of the menus those hold, however deep.
QList<QAction*> windowActions(QWidget& window)
{
    QList<QAction*> all;
    QSet<QAction*> seen;
    std::function<void(QAction*)> add = [&](QAction* a) {
        if (seen.contains(a))
            return;
        seen.insert(a);
        all.append(a);
        if (QMenu* m = a->menu())
            for (QAction* item : m->actions())
                add(item);
    };
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QAction* a : window.findChildren<QAction*>())
        add(a);
    for (QWidget* w : widgets) {
        for (QAction* a : w->actions())
            add(a);
        QMenu* menu = nullptr;
        if (auto* t = qobject_cast<QToolButton*>(w))
            menu = t->menu();
        else if (auto* p = qobject_cast<QPushButton*>(w))
            menu = p->menu();
        if (menu)
            for (QAction* a : menu->actions())
                add(a);
    }
    return all;
}

struct BillWindowInventory : test::BillWindowHost { };

TEST_F(BillWindowInventory, EveryMenuItemButtonAndShortcutHasOneHandlerForItsCommand)
{
    auto w = open();
    const bill::CommandTable& commands = w->form().commands();
    const QHash<QString, QString> expected = expectedControls();
    QSet<QString> found;

    for (QAction* a : windowActions(*w)) {
        const QString name = a->objectName();
        // A menu's own item only opens the menu; the toolkit's actions carry its prefix.
        if (a->isSeparator() || a->menu() || name.startsWith(QLatin1String("qt_")))
            continue;
        SCOPED_TRACE((name + QLatin1Char(' ') + a->text()).toStdString());
        found.insert(name);
        if (kFocusOnly.contains(name)) {
            EXPECT_FALSE(commands.contains(name));
            EXPECT_EQ(ownListeners(a), 1) << "handlers of one action";
            continue;
        }
        ASSERT_TRUE(expected.contains(name)) << "an action the window's map does not name";
        EXPECT_TRUE(commands.contains(expected.value(name)));
        EXPECT_EQ(ownListeners(a), 1) << "handlers of one action";
    }
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        const QString name = b->objectName();
        // Radio buttons and check boxes choose a value; unnamed buttons are the widgets' own parts.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || qobject_cast<QRadioButton*>(b) ||
            qobject_cast<QCheckBox*>(b) || qobject_cast<QTabBar*>(b->parentWidget()))
            continue;
        SCOPED_TRACE(name.toStdString());
        found.insert(name);
        const int handlers = SignalPeek::listeners(b, SIGNAL(clicked(bool)));
        if (kNoCommand.contains(name)) {
            EXPECT_FALSE(commands.contains(name));
            EXPECT_EQ(handlers, 0);
            continue;
        }
        ASSERT_TRUE(expected.contains(name)) << "a button the window's map does not name";
        EXPECT_TRUE(commands.contains(expected.value(name)));
        EXPECT_EQ(handlers, 1) << "handlers of one button";
    }
    // And every control of the map is there.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_TRUE(found.contains(it.key())) << it.key().toStdString() << " is missing from the window";
}

TEST_F(BillWindowInventory, TheShortcutsCarryTheirKeys)
{
    auto w = open();
    const std::pair<const char*, QKeySequence> keys[] = {
        {"Action1", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"Action2", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Action3", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Action4", QKeySequence(Qt::CTRL | Qt::Key_W)},
        {"Action5", QKeySequence(Qt::CTRL | Qt::Key_F1)},
        {"MonthSummary", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"CodeKindFocus", QKeySequence(Qt::ALT | Qt::Key_K)},
        {"Key_dbSBtnFirst", QKeySequence(Qt::ALT | Qt::Key_Home)},
        {"Key_dbSBtnPrior", QKeySequence(Qt::ALT | Qt::Key_PageUp)},
        {"Key_dbSBtnNext", QKeySequence(Qt::ALT | Qt::Key_PageDown)},
        {"Key_dbSBtnLast", QKeySequence(Qt::ALT | Qt::Key_End)},
        {"Key_VoucherPage", QKeySequence(Qt::ALT | Qt::Key_V)},
        {"Key_dbSBtnRefresh", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"Key_SpeedButton4", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"Key_SpeedButton5", QKeySequence(Qt::ALT | Qt::Key_D)},
        {"Key_bsSkinDBButtonEdit1Button", QKeySequence(Qt::ALT | Qt::Key_J)}};
    for (const auto& [name, key] : keys) {
        auto* a = child<QAction>(*w, name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->shortcut(), key) << name;
    }
}

}  // namespace
