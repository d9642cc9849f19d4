// The bill window inside a host's MDI area, driven by keys alone as a clerk does: the window's
// own shortcuts beside those of the host's sub-window, and the month menu without a mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "bill/product_actions.h"
#include "bill/ui/clerk_ui.h"
#include "bill_window_host.h"
#include "platform/widgets/db_grid.h"
#include "plugin/host_link.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

struct BillWindowInHost : test::BillWindowHost {
    ScriptedUi ui;
    test::ScriptedDialogs dialogs;
    QMainWindow screen;
    QMdiArea* area = nullptr;
    std::unique_ptr<plugin::HostLink> link;
    TFormTovraBill* w = nullptr;
    bool scriptedDialogs = true;  // false: the window's own dialogs, shown modally

    void openInArea()
    {
        link = std::make_unique<plugin::HostLink>([this](QWidget* parent) {
            auto* form = new TFormTovraBill(host, ui, parent);
            form->form().setToday([] { return QDate(2006, 11, 20); });
            if (scriptedDialogs)
                form->form().setDialogs(&dialogs);
            return form;
        });
        area = new QMdiArea;
        screen.setCentralWidget(area);
        screen.resize(1280, 800);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        w = qobject_cast<TFormTovraBill*>(link->showMdiForm(qApp, nullptr, 1, &screen));
        ASSERT_NE(w, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (link)
            link->closeForm();
    }
    // Keys go where the keyboard is, as the window system sends them.
    static QWidget* keyboard() { return QApplication::focusWidget(); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* to = keyboard();
        ASSERT_NE(to, nullptr) << "the keyboard is nowhere";
        QTest::keyClick(to, k, mods);
    }
    QString month() { return child<QLabel>(*w, "bsSkinStdLabel15")->text(); }
    // The menu key: the window system turns it into a keyboard context-menu request for the
    // control with the keyboard (Qt's xcb platform does; the offscreen one does not).
    void menuKey()
    {
        QWidget* to = keyboard();
        ASSERT_NE(to, nullptr) << "the keyboard is nowhere";
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(4, 4), to->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(to, &request);
    }
    // Presses keys that open a menu and, once it is up, picks the item with the caption given
    // by arrows and Enter (none: Escape). The menu's name, or "no menu".
    QString pickFromMenu(const std::function<void()>& press, const QString& item)
    {
        QString seen;
        QTimer::singleShot(0, [&seen, item] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                seen = QStringLiteral("no menu");
                return;
            }
            seen = menu->objectName();
            if (item.isEmpty()) {
                QTest::keyClick(menu, Qt::Key_Escape);
                return;
            }
            for (int i = 0; i < 20 && !(menu->activeAction() && menu->activeAction()->text() == item); ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        press();
        // A menu that runs its own loop has been through all this already; one that pops up
        // and returns is handled here.
        EXPECT_TRUE(QTest::qWaitFor([&seen] { return !seen.isEmpty(); }, 2000));
        // The offscreen platform leaves no window active once a menu has closed; a window
        // system gives the host its activation back.
        screen.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == &screen; }, 2000));
        return seen;
    }
};

TEST_F(BillWindowInHost, CtrlWUpdatesTheLinesPriceAndTheWindowStays)
{
    openInArea();
    dialogs.priceReset = [](const dialogs::PriceResetLine& line) { return line.salePrice; };
    const struct {
        const char* name;
        Qt::Key before;  // a key pressed first, or none
    } steps[] = {{"browsing", Qt::Key_unknown}, {"editing (F7)", Qt::Key_F7}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.before != Qt::Key_unknown)
            key(s.before);
        const int before = dialogs.priceResets;
        key(Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.priceResets, before + 1) << "Ctrl+W did not open the price update";
        ASSERT_EQ(area->subWindowList().size(), 1) << "Ctrl+W closed the window";
        EXPECT_TRUE(area->subWindowList().value(0)->isVisible());
        EXPECT_TRUE(w->isVisible());
    }
    EXPECT_EQ(w->form().records().CDS_Instorage.state(), DataSetState::Edit);
    EXPECT_EQ(ui.texts(), QStringList{}) << ui.texts().join('|').toStdString();
}

// A dialog over the window closes, and the window system hands the keyboard to nobody (as it does
// without a window manager, and as the offscreen platform does): the function keys still work.
TEST_F(BillWindowInHost, TheKeysWorkAgainOnceADialogHasClosed)
{
    scriptedDialogs = false;
    openInArea();
    child(*w, "bsSkinDBGrid1")->setFocus();
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle();
            dialog->reject();  // 取消
        }
    });
    key(Qt::Key_F1);  // the bill search
    ASSERT_FALSE(shown.isEmpty()) << "F1 showed no dialog";
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    QCoreApplication::processEvents();
    key(Qt::Key_F7);
    EXPECT_EQ(w->form().records().CDS_Instorage.state(), DataSetState::Edit) << "F7 after the dialog did nothing";
    EXPECT_EQ(ui.texts(), QStringList{}) << ui.texts().join('|').toStdString();
}

// The query menu by Alt+Q, and the top panel's own menu by the menu key on its buttons.
TEST_F(BillWindowInHost, TheQueryAndPanelMenusAreReachedByKeys)
{
    openInArea();
    dialogs.lookup = [](dialogs::LookupDialog&) { return false; };
    child(*w, "bsSkinDBGrid1")->setFocus();
    EXPECT_EQ(pickFromMenu([&] { key(Qt::Key_Q, Qt::AltModifier); }, QStringLiteral("主檔查詢")).toStdString(),
              "bsSkinPopupMenu4");
    EXPECT_EQ(dialogs.lookups, 1) << "主檔查詢 opened no search";

    for (const char* button : {"bsSkinMenuSpeedButton1", "bsSkinMenuSpeedButton2"}) {
        SCOPED_TRACE(button);
        const int before = dialogs.histories;
        child(*w, button)->setFocus();
        ASSERT_EQ(keyboard(), child(*w, button));
        EXPECT_EQ(pickFromMenu([&] { menuKey(); }, QStringLiteral("歷史進價")).toStdString(), "bsSkinPopupMenu3");
        EXPECT_EQ(dialogs.histories, before + 1) << "歷史進價 opened no history";
    }
    EXPECT_EQ(ui.texts(), QStringList{}) << ui.texts().join('|').toStdString();
}

// Ctrl+Enter in the line grid presses the current cell's button, open or not, as a click does.
TEST_F(BillWindowInHost, CtrlEnterPressesTheButtonOfTheLinesCell)
{
    openInArea();
    key(Qt::Key_F7);
    auto* grid = child<DbGrid>(*w, "bsSkinDBGrid1");
    grid->setFocus();
    const QString barcodeQuestion = bill::ProductActions::barcodeQuestion();
    const struct {
        const char* column;
        const char* menu;  // the menu it opens, or none
        int priceResets;  // price updates opened
        bool asksBarcode;
    } cases[] = {
        {"TEMPPRODID", "bsSkinPopupMenuCode", 0, false},
        {"V_UNIT", "PopupUnit", 0, false},
        {"SALE_PRICE", nullptr, 1, false},
        {"PROD_BARCODE", nullptr, 0, true},
        {"V_QTY", nullptr, 0, false},
    };
    dialogs.priceReset = [](const dialogs::PriceResetLine& line) { return line.salePrice; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        ui.clear();
        const int resets = dialogs.priceResets;
        grid->setCurrentIndex(grid->model()->index(0, grid->recordSetModel()->columnOfField(c.column)));
        grid->setFocus();
        if (c.asksBarcode)
            ui.answer(false);
        const QString menu = pickFromMenu([&] { key(Qt::Key_Return, Qt::ControlModifier); }, QString());
        EXPECT_EQ(menu.toStdString(), c.menu ? c.menu : "no menu");
        EXPECT_EQ(dialogs.priceResets - resets, c.priceResets);
        EXPECT_EQ(ui.texts(), c.asksBarcode ? QStringList{barcodeQuestion} : QStringList{})
            << ui.texts().join('|').toStdString();
        EXPECT_FALSE(ui.answersLeft());
    }
}

// F8 with no bill being edited: the record set's refusal reaches the clerk in Chinese.
TEST_F(BillWindowInHost, ThePlatformsRefusalsReachTheClerkInChinese)
{
    openInArea();
    key(Qt::Key_F8);
    EXPECT_EQ(ui.texts().join('|').toStdString(), "目前沒有修改或新增中的單據，無須存檔。");
}

TEST(ClerkText, OnlyThePlatformsRefusalsAreReworded)
{
    const struct {
        const char* shown;
        const char* read;
    } cases[] = {
        {"Dataset not in edit or insert mode", "目前沒有修改或新增中的單據，無須存檔。"},
        {"Cannot perform this operation on an empty dataset", "沒有資料，無法執行此項作業。"},
        {"Must apply updates before refreshing data", "本月的單據在此視窗中已有存檔或刪除，請重新選擇年月以更新資料。"},
        // The loader's refusal keeps the line that names the file.
        {"Unable to Load DLL\n找不到 /erp/Dravik.so", "無法載入模組。\n找不到 /erp/Dravik.so"},
        {"請先進入修改模式...!", "請先進入修改模式...!"},
        {"Dataset not in edit or insert mode.", "Dataset not in edit or insert mode."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clerkText(QString::fromUtf8(c.shown)).toStdString(), c.read) << c.shown;
}

// An import row asks a question while the import shows its progress: the progress box goes
// first (it would block the question's window), and comes back with the next row.
TEST(ClerkUiProgress, ABoxDuringALongStepClosesTheProgressFirst)
{
    using Step = ScriptedUi::ProgressStep;
    const QString label = QStringLiteral("匯入中...");
    {
        SCOPED_TRACE("a question in the second of three rows");
        ScriptedUi shown;
        ClerkUi ui(shown);
        EXPECT_TRUE(ui.progress(label, 0, 3));
        EXPECT_TRUE(ui.progress(label, 1, 3));
        shown.answer(false);
        EXPECT_FALSE(ui.confirm(QStringLiteral("品代號不存在,確定新增商品資料.  now?")));
        EXPECT_TRUE(ui.progress(label, 2, 3));
        EXPECT_TRUE(ui.progress(label, 3, 3));
        EXPECT_EQ(shown.progressSteps(),
                  (QList<Step>{{label, 0, 3}, {label, 1, 3}, {label, 3, 3}, {label, 2, 3}, {label, 3, 3}}));
    }
    {
        SCOPED_TRACE("the clerk cancelled before the warning: the cancel holds to the end");
        ScriptedUi shown;
        shown.cancelProgressAt(1);
        ClerkUi ui(shown);
        EXPECT_TRUE(ui.progress(label, 0, 3));
        EXPECT_FALSE(ui.progress(label, 1, 3));
        ui.warning(QStringLiteral("分倉代號輸入錯誤..!"));
        EXPECT_FALSE(ui.progress(label, 2, 3));
        EXPECT_FALSE(ui.progress(label, 3, 3));
        EXPECT_EQ(shown.progressSteps(), (QList<Step>{{label, 0, 3}, {label, 1, 3}, {label, 3, 3}}));
    }
}

// The sub-window keeps its close box and its other keys: only those the window uses are taken.
TEST_F(BillWindowInHost, TheSubWindowLosesOnlyTheKeysTheWindowUses)
{
    openInArea();
    auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->systemMenu(), nullptr);
    QList<QKeySequence> left;
    for (QAction* a : sub->systemMenu()->actions())
        left += a->shortcuts();
    EXPECT_FALSE(left.contains(QKeySequence(Qt::CTRL | Qt::Key_W)));
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Close))
        if (k != QKeySequence(Qt::CTRL | Qt::Key_W)) {
            EXPECT_TRUE(left.contains(k)) << k.toString().toStdString();
        }
}

// Opens the month menu by the keys given and picks the month by arrows and Enter, with the
// menu's own keys sent to the menu once it is up (it runs its own loop while open).
TEST_F(BillWindowInHost, TheMonthMenuIsReachedAndUsedByKeys)
{
    openInArea();
    auto* button = child<QToolButton>(*w, "bsSkinMenuSpeedButton1");
    ASSERT_EQ(month(), "2006/11");

    auto pickMonthWhenOpen = [](const QString& wanted, QString* seen) {
        QTimer::singleShot(0, [=] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                *seen = QStringLiteral("no menu");
                return;
            }
            *seen = menu->objectName();
            for (int i = 0; i < 20 && !(menu->activeAction() && menu->activeAction()->text() == wanted); ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };

    {
        SCOPED_TRACE("Alt+M from the line grid");
        child(*w, "bsSkinDBGrid1")->setFocus();
        QString seen;
        pickMonthWhenOpen(QStringLiteral("03"), &seen);
        key(Qt::Key_M, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return month() == "2006/03"; }, 3000)) << month().toStdString();
        EXPECT_EQ(seen, "bsSkinPopupMenu2");
        EXPECT_EQ(billIds(*w).join(',').toStdString(), "20060305001");
    }
    {
        SCOPED_TRACE("Shift+Tab from the first entry past the query menu to the button, then Space");
        // The offscreen platform leaves no window active once a menu has closed; a window
        // system gives the host its activation back.
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &screen; }));
        child(*w, "bsSkinDBDateEdit1")->setFocus();
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(keyboard(), child(*w, "bsSkinMenuSpeedButton2"));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(keyboard(), button) << "the keyboard went to "
                                      << (keyboard() ? keyboard()->objectName().toStdString() : "nowhere");
        QString seen;
        pickMonthWhenOpen(QStringLiteral("本月"), &seen);
        key(Qt::Key_Space);
        EXPECT_TRUE(QTest::qWaitFor([&] { return month() == "2006/11"; }, 3000)) << month().toStdString();
        EXPECT_EQ(seen, "bsSkinPopupMenu2");
    }
    EXPECT_EQ(ui.texts(), QStringList{}) << ui.texts().join('|').toStdString();
}

}  // namespace
