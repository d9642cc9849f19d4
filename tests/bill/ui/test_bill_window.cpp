// The bill window on a real host folder: settings files from the demo script, a database from
// the schema with a few bills, driven through its widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "bill/bill_form.h"
#include "bill/bill_settings.h"
#include "bill/ui/form_tovra_bill.h"
#include "bill_window_host.h"
#include "platform/db/connection.h"
#include "platform/os/link_item.h"
#include "platform/widgets/db_grid.h"
#include "plugin/host_link.h"

using namespace tovra;

namespace {

using BillWindow = test::BillWindowHost;

// Looks controls up by object name, so renaming one fails here as surely as removing it. child()
// records a failure and returns null for a missing control; the if around each use lets the loop
// go on and report the others.
TEST_F(BillWindow, EveryControlIsThereWithItsCaption)
{
    auto w = open();
    // The voucher page's boxes are made when the clerk first turns to it.
    child<QTabWidget>(*w, "bsSkinPageControl1")->setCurrentIndex(2);
    EXPECT_EQ(w->windowTitle(), "寄賣進貨作業");
    EXPECT_EQ(w->objectName(), "FormTovraBill");
    // The last entry is no fixed caption: bsSkinStdLabel15 shows the month of the list, which
    // follows from the day the host fixture sets, 20 November 2006.
    const std::vector<std::pair<const char*, const char*>> captions{
        {"bsSkinStdLabel1", "單據編號"},  {"bsSkinStdLabel2", "進貨日期"},  {"bsSkinStdLabel3", "廠商編號"},
        {"bsSkinStdLabel4", "採購人員"},  {"bsSkinStdLabel5", "採購單號"},  {"bsSkinStdLabel6", "進貨倉庫"},
        {"bsSkinStdLabel7", "專案代號"},  {"bsSkinStdLabel8", "部門代號"},  {"bsSkinStdLabel9", "收貨人"},
        {"bsSkinStdLabel10", "收貨地址"}, {"bsSkinStdLabel11", "電話"},     {"bsSkinStdLabel12", "備註"},
        {"bsSkinStdLabel13", "小計"},     {"bsSkinStdLabel14", "稅額"},     {"bsSkinStdLabel16", "總計"},
        {"bsSkinStdLabel17", "發票號碼"}, {"bsSkinStdLabel18", "折扣"},     {"bsSkinStdLabel19", "%"},
        {"bsSkinStdLabel20", "應付"},     {"bsSkinStdLabel21", "帳款"},     {"bsSkinStdLabel22", "折讓"},
        {"bsSkinStdLabel23", "免稅額"},   {"bsSkinStdLabel24", "傳票編號"}, {"bsSkinStdLabel25", "傳票摘要"},
        {"bsSkinStdLabel26", "傳輸部門"}, {"bsSkinStdLabel27", "傳輸日期"}, {"bsSkinStdLabel15", "2006/11"},
    };
    for (auto [name, caption] : captions)
        if (auto* l = child<QLabel>(*w, name)) {
            EXPECT_EQ(l->text(), QString::fromUtf8(caption)) << name;
        }
    const std::vector<std::pair<const char*, const char*>> buttons{
        {"bsSkinButton1", "盤點機讀取"},
        {"bsSkinButton2", "單據覆製"},
        {"bsSkinMenuSpeedButton1", "年月選擇"},
        {"CheckBox1", "會計系統連結"},
    };
    for (auto [name, caption] : buttons)
        if (auto* b = child<QAbstractButton>(*w, name)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(caption)) << name;
        }
    for (auto [name, hint] : {std::pair{"SpeedButton4", "回傳確認"}, std::pair{"SpeedButton5", "日期異動"},
                              std::pair{"SpeedButton6", "終止輸入欄"}})
        if (auto* b = child<QAbstractButton>(*w, name)) {
            EXPECT_EQ(b->toolTip(), QString::fromUtf8(hint)) << name;
        }
    for (auto [name, title] :
         {std::pair{"bsSkinDBRadioGroup4", "採購單別"}, std::pair{"bsSkinDBRadioGroup1", "到貨方式"},
          std::pair{"bsSkinDBRadioGroup2", "稅別"}, std::pair{"bsSkinGroupBox1", "指定寄貨"},
          std::pair{"bsSkinRadioGroup1", "代號"}, std::pair{"bsSkinDBRadioGroup3", "價格取用"}})
        if (auto* g = child<QGroupBox>(*w, name)) {
            EXPECT_EQ(g->title(), QString::fromUtf8(title)) << name;
        }
    // These controls have no fixed text to compare, so the lookup alone is the check. child()
    // without a type searches for QWidget and accepts any kind of control.
    for (const char* name :
         {"SpeedButton3",     "bsSkinMenuSpeedButton2", "bsSkinPanel1",      "bsSkinStatusPanel1", "wwDBLookupCombo1",
          "wwDBLookupCombo2", "wwDBLookupCombo3",       "bsSkinDBComboBox1", "bsSkinDBComboBox2",  "bsSkinEdit1",
          "bsSkinEdit2",      "bsSkinDBDateEdit1",      "bsSkinDBDateEdit2", "MaskEdit1",          "MaskEdit2",
          "Label2",           "bsSkinComboBox1",        "ED_SourceID",       "ED_SourceMark",      "ED_SourceDEPNO",
          "ED_SourceDate",    "bsSkinDBMemo1",          "bsSkinDBGrid1"})
        child(*w, name);

    auto* pages = child<QTabWidget>(*w, "bsSkinPageControl1");
    // An ASSERT, since the tab texts below need three pages. The ampersand in a tab's text makes
    // the next letter its Alt key; the third tab has none.
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), "基本模式(&X)");
    EXPECT_EQ(pages->tabText(1), "便捷模式(&Y)");
    EXPECT_EQ(pages->tabText(2), "傳票資料");

    // Both sides of the comparison come from toolButtons(): this proves that the window builds its
    // buttons from that table, not that the table's wording is right.
    for (const ToolButtonInfo& info : toolButtons())
        if (auto* b = child<QToolButton>(*w, info.objectName)) {
            EXPECT_EQ(b->text(), QString::fromUtf8(info.caption));
            EXPECT_EQ(b->toolTip(), QString::fromUtf8(info.hint));
        }

    // Flattens a menu into "objectName=text" entries with "-" for a separator, so one comparison
    // covers names, texts, order and grouping. A submenu appears as the action that opens it, and
    // its own items need a call of their own.
    auto menuTexts = [&](const char* name) {
        QStringList out;
        if (auto* m = child<QMenu>(*w, name))
            for (QAction* a : m->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + "=" + a->text());
        return out;
    };
    EXPECT_EQ(menuTexts("bsSkinPopupMenu2"),
              (QStringList{"N011=01",
                           "N021=02",
                           "N031=03",
                           "N01=04",
                           "N051=05",
                           "N061=06",
                           "N071=07",
                           "N072=08",
                           "N091=09",
                           "N101=10",
                           "N111=11",
                           "N121=12",
                           "-",
                           "N5=本月",
                           "N6=上年度",
                           "N7=次年度",
                           "-",
                           "N9=成本重置",
                           "-",
                           "MonthSummary=本月摘要(&S)...",
                           "ExportMenu=匯出(&E)"}));
    EXPECT_EQ(menuTexts("ExportMenu"),
              (QStringList{"ExportBillList=單據清單(&L)...", "ExportBillLines=單據明細(&D)...",
                           "ExportShownBill=本張單據(&B)..."}));
    EXPECT_EQ(menuTexts("bsSkinPopupMenu4"), (QStringList{"N12=主檔查詢", "N13=子檔查詢", "N14=篩選查詢"}));
    EXPECT_EQ(menuTexts("bsSkinPopupMenu1"), (QStringList{"N1=新增明細", "N2=刪除明細", "N3=取消編輯"}));
    // Only the number of items is fixed for these two menus; their texts may change without
    // failing here.
    EXPECT_EQ(menuTexts("bsSkinPopupMenuCode").size(), 3);
    EXPECT_EQ(menuTexts("PopupUnit").size(), 3);

    // An empty third column means the action's text is not checked, only its key. Keys are
    // compared in Qt's portable notation, which does not vary with the platform or language.
    const std::vector<std::tuple<const char*, const char*, const char*>> actions{
        {"ActionSearch", "F1", ""},       {"ActionPrint", "F2", ""},
        {"ActionNew", "F5", ""},          {"ActionDelete", "F6", ""},
        {"ActionEdit", "F7", ""},         {"ActionPost", "F8", ""},
        {"ActionCancel", "F9", ""},       {"Action1", "Ctrl+P", "BarCodePrint"},
        {"Action2", "Ctrl+R", "Pelmar"},  {"Action3", "Ctrl+F", "Action3"},
        {"Action4", "Ctrl+W", "Action4"}, {"Action5", "Ctrl+F1", "Action5"}};
    for (auto [name, key, text] : actions)
        if (auto* a = w->findChild<QAction*>(name)) {
            EXPECT_EQ(a->shortcut().toString(), key) << name;
            if (*text) {
                EXPECT_EQ(a->text(), text);
            }
        } else {
            ADD_FAILURE() << name;
        }
}

// Paint events a widget received.
struct PaintCount : QObject {
    // Counts from the moment it is made, and only events sent to this widget itself, not to its
    // children. Destroying the counter also removes the filter from the widget.
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        // Returning false lets the event through; true would swallow it and the widget would not
        // be drawn.
        return false;
    }
    int paints = 0;
};

// The voucher page, made when the clerk first turns to it, is the page it always was: its
// captions and boxes in order, showing the voucher looked up before it existed.
TEST_F(BillWindow, TheVoucherPageIsMadeWhenFirstShown)
{
    {
        // The rows are written in a block of their own, so this connection is gone before the
        // window opens the database.
        db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
        c.open();
        c.execute("update PROVIDER set close_accdate = '20' where PROVIDER_ID = 'P002'");
        c.execute("update TOVRA_MASTER set DEP_NO = 'D01' where MASTERBILLID = '20061115002'");
        // The voucher belongs to the bill through SOURCE_ID, which holds the bill's number.
        // MASTERBILLID here is the voucher's own number, V115, the one the page must show.
        c.execute(
            QString::fromUtf8("insert into ACC_MAIN(MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK, CHG_DATE, DEP_NO) "
                              "values('V115', '20061115002', 'F', '寄賣進貨轉傳票', '2006/11/16', 'D01')"));
    }
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Shows that the lookups do not depend on the page: the department's name and the closing day
    // are there already, while the page's boxes do not exist yet.
    EXPECT_EQ(w->findChild<QLineEdit*>("ED_SourceID"), nullptr) << "the voucher page is not made yet";
    EXPECT_EQ(text(*w, "bsSkinEdit2"), QString::fromUtf8("門市部"));
    EXPECT_EQ(child<QLabel>(*w, "Label2")->text(), "20");
    EXPECT_EQ(w->form().state().ProviderCloseDay, 20);

    auto* pages = child<QTabWidget>(*w, "bsSkinPageControl1");
    pages->setCurrentIndex(2);
    QWidget* page = pages->currentWidget();
    EXPECT_EQ(page->objectName(), "TabSheet3");
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> boxes{
        {"bsSkinStdLabel24", "傳票編號", "ED_SourceID", "V115"},
        {"bsSkinStdLabel25", "傳票摘要", "ED_SourceMark", "寄賣進貨轉傳票"},
        {"bsSkinStdLabel26", "傳輸部門", "ED_SourceDEPNO", "D01"},
        {"bsSkinStdLabel27", "傳輸日期", "ED_SourceDate", "2006/11/16"},
    };
    // Starts below zero so that a first box at the very top also passes. Every further box must
    // then lie lower than the one before it.
    int above = -1;
    for (auto [labelName, caption, boxName, value] : boxes) {
        SCOPED_TRACE(boxName);
        auto* label = child<QLabel>(*page, labelName);
        auto* box = child<QLineEdit>(*page, boxName);
        ASSERT_TRUE(label && box);
        EXPECT_EQ(label->text(), QString::fromUtf8(caption));
        // isVisible() is true only if the window and the page around the box are shown too, which
        // is why the window was shown and the tab turned first.
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text(), QString::fromUtf8(value));
        EXPECT_GT(box->y(), above) << "in screen order";
        EXPECT_LT(label->x(), box->x()) << "the caption before its box";
        above = box->y();
    }
    // The page follows the bill shown from now on.
    w->form().command("dbSBtnNext");
    // The next bill, 20061115001, has no voucher, so the box must be emptied instead of keeping
    // V115. Going back must fill the page again.
    EXPECT_EQ(text(*w, "ED_SourceID"), "");
    w->form().command("dbSBtnPrior");
    EXPECT_EQ(text(*w, "ED_SourceMark"), QString::fromUtf8("寄賣進貨轉傳票"));
}

// A move to the next bill redraws the controls whose values changed; the captions and the
// rest of the page are not painted again, also when the provider's closing day changes.
TEST_F(BillWindow, AMoveRepaintsOnlyWhatChanged)
{
    {
        db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
        c.open();
        // The two providers get different closing days because the move goes from a bill of P002
        // to one of P001: Label2 has to change from 20 to 5, and that change must not repaint its
        // surroundings.
        c.execute("update PROVIDER set close_accdate = '20' where PROVIDER_ID = 'P002'");
        c.execute("update PROVIDER set close_accdate = '5' where PROVIDER_ID = 'P001'");
    }
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Lets the paints of the first showing run out before the counters are attached; otherwise
    // they would be counted as caused by the move.
    QTest::qWait(50);
    PaintCount number(child(*w, "bsSkinDBEdit1")), headerCaption(child(*w, "bsSkinStdLabel1")),
        footerCaption(child(*w, "bsSkinStdLabel21")), tabs(child<QTabWidget>(*w, "bsSkinPageControl1")->tabBar());
    w->form().command("dbSBtnNext");
    // Qt queues and merges paint requests, so the event loop has to run before the counters say
    // anything.
    QTest::qWait(50);
    EXPECT_EQ(child<QLabel>(*w, "Label2")->text(), "5");
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), "20061115001");
    EXPECT_GE(number.paints, 1) << "the bill number changed";
    // Counts cannot be negative, so a sum of 0 means that none of the three was painted.
    EXPECT_EQ(headerCaption.paints + footerCaption.paints + tabs.paints, 0);
}

TEST_F(BillWindow, BindingsMasksAndReadOnlyControls)
{
    auto w = open();
    // The window opens on the first bill of the list, the newest one, which the fixture stored
    // with provider P002.
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), "20061115002");
    EXPECT_EQ(child<QComboBox>(*w, "wwDBLookupCombo1")->currentText(), "P002");
    EXPECT_EQ(child<QComboBox>(*w, "bsSkinDBComboBox1")->count(), 2);  // the stock locations
    // The fixture stores TAX_KIND '1', and the second button must be the one checked. The buttons
    // are taken by position, so their order within the group matters.
    EXPECT_EQ(child<QGroupBox>(*w, "bsSkinDBRadioGroup2")->findChildren<QRadioButton*>()[1]->isChecked(), true);
    EXPECT_TRUE(child<QGroupBox>(*w, "bsSkinDBRadioGroup4")->findChildren<QRadioButton*>()[1]->isChecked());
    // In a Qt mask a 9 demands a digit and a 0 allows a blank: the year must be complete, month
    // and day may be left open. The ";_" of the two boxes below sets the underscore as the blank
    // character in place of the default space.
    for (const char* name : {"bsSkinDBDateEdit1", "bsSkinDBDateEdit2"})
        EXPECT_EQ(child<QLineEdit>(*w, name)->inputMask(), "9999/00/00") << name;
    for (const char* name : {"MaskEdit1", "MaskEdit2"})
        EXPECT_EQ(child<QLineEdit>(*w, name)->inputMask(), "9999/00/00;_") << name;
    for (const char* name : {"bsSkinDBEdit1", "bsSkinDBEdit2", "bsSkinDBEdit3", "bsSkinDBButtonEdit1", "bsSkinDBEdit8",
                             "bsSkinDBEdit9", "bsSkinDBEdit10", "bsSkinDBEdit12", "bsSkinDBEdit14", "bsSkinDBEdit16"})
        EXPECT_TRUE(child<QLineEdit>(*w, name)->isReadOnly()) << name;
    for (const char* name : {"bsSkinDBEdit5", "bsSkinDBEdit11", "bsSkinDBEdit13", "bsSkinDBEdit15"})
        EXPECT_FALSE(child<QLineEdit>(*w, name)->isReadOnly()) << name;

    auto* grid = child<DbGrid>(*w, "bsSkinDBGrid1");
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles,
              (QStringList{"序", "商品編號", "商品名稱", "數量", "單位", "折前單價", "折扣%", "單價", "金額", "贈量",
                           "市價", "分倉代號", "毛利率", "商品規格", "國際條碼", "備註"}));
    // One character per column, in the order of the titles above, so a wrong flag shows by its
    // position. The fifth column, the unit, has both: it cannot be typed into but has a button. A
    // column added to the grid needs its place in both strings and in the loop's limit of 16.
    QString readOnly, ellipsis;
    for (int c = 0; c < 16; ++c) {
        readOnly += grid->isReadOnlyColumn(c) ? 'r' : '-';
        ellipsis += grid->hasEllipsis(c) ? 'e' : '-';
    }
    EXPECT_EQ(readOnly, "r-r-r--rr---rr--");
    EXPECT_EQ(ellipsis, "-e--e-----e---e-");
    EXPECT_EQ(grid->model()->rowCount(), 2);  // the lines of the newest bill
    // The box has as many entries as the grid has columns and starts on the last one, index 15.
    auto* combo = child<QComboBox>(*w, "bsSkinComboBox1");
    EXPECT_EQ(combo->count(), 16);
    EXPECT_EQ(combo->currentIndex(), 15);
}

TEST_F(BillWindow, TheListHoldsTheMonthNewestFirstAndTheMonthMenuChangesIt)
{
    auto w = open();
    EXPECT_EQ(billIds(*w), (QStringList{"20061115002", "20061115001", "20061101001"}));
    struct Step {
        const char* item;
        const char* month;
        QStringList bills;
    };
    // The steps run in one window and build on each other: the last-year item turns 2006/03 into
    // 2005/03, the next-year item turns it back, and a month item keeps the year reached so far.
    // Moving a step changes the month the later ones should expect.
    const std::vector<Step> steps{
        {"N031", "2006/03", {"20060305001"}},
        {"N6", "2005/03", {"20050320001"}},
        {"N7", "2006/03", {"20060305001"}},
        {"N101", "2006/10", {"20061031001"}},
        {"N5", "2006/11", {"20061115002", "20061115001", "20061101001"}},
        {"N121", "2006/12", {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.item);
        QAction* a = w->findChild<QAction*>(s.item);
        // Stops the test at a missing menu item, which would otherwise be triggered through a null
        // pointer.
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(child<QLabel>(*w, "bsSkinStdLabel15")->text(), s.month);
        EXPECT_EQ(billIds(*w), s.bills);
        // For the month without bills, value(0) gives an empty string, so the number box must be
        // blank and not keep the last bill shown.
        EXPECT_EQ(text(*w, "bsSkinDBEdit1"), s.bills.value(0));
    }
}

TEST_F(BillWindow, FunctionKeysAndToolbarFollowTheRecordSet)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto* state = child<QLabel>(*w, "bsSkinStatusPanel1");
    // Turns the toolbar into one digit per button in the order of toolButtons(), which the column
    // heads below follow. The expected strings must change along with that table.
    auto enabled = [&] {
        QString s;
        for (const ToolButtonInfo& info : toolButtons())
            s += w->findChild<QToolButton*>(info.objectName)->isEnabled() ? '1' : '0';
        return s;
    };
    //                   New Del Edit Save Cancel Refresh First Prior Next Last Search Print Close
    EXPECT_EQ(state->text(), "資料檢視狀態...");
    // On the first bill, First and Prior are off, and so are Save and Cancel because nothing is
    // being entered.
    EXPECT_EQ(enabled(), "1110010011111");
    QTest::mouseClick(child<QToolButton>(*w, "dbSBtnNext"), Qt::LeftButton);
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), "20061115001");
    EXPECT_EQ(enabled(), "1110011111111");
    QTest::mouseClick(child<QToolButton>(*w, "dbSBtnLast"), Qt::LeftButton);
    // The mirror image of the first bill: Next and Last are off, First and Prior are on.
    EXPECT_EQ(enabled(), "1110011100111");

    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(state->text(), "資料新增狀態...");
    // During an entry Save and Cancel are on, while New, Delete, Edit, Refresh and the four browse
    // buttons are off. Search, Print and Close stay on.
    EXPECT_EQ(enabled(), "0001100000111");
    QTest::keyClick(w.get(), Qt::Key_F9);
    EXPECT_EQ(state->text(), "資料檢視狀態...");
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(state->text(), "資料編輯狀態...");
    // The edit has to be ended before the month is changed, since the last check is about an empty
    // list and not about an open entry.
    QTest::keyClick(w.get(), Qt::Key_F9);

    w->findChild<QAction*>("N121")->trigger();  // a month without bills
    // Without a bill there is nothing to delete, edit or browse: New, Refresh, Search, Print and
    // Close are what remains.
    EXPECT_EQ(enabled(), "1000010000111");
}

TEST_F(BillWindow, AltWithHomePageKeysAndEndPressesTheBrowseButtons)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QString first = text(*w, "bsSkinDBEdit1");
    QTest::keyClick(w.get(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), "20061115001");
    QTest::keyClick(w.get(), Qt::Key_End, Qt::AltModifier);
    const QString last = text(*w, "bsSkinDBEdit1");
    // The month has three bills, so the last one differs from the second, and Alt+End must have
    // moved further than Alt+PageDown did.
    EXPECT_NE(last, "20061115001");
    QTest::keyClick(w.get(), Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_NE(text(*w, "bsSkinDBEdit1"), last);
    QTest::keyClick(w.get(), Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), first);
    // Alt+V turns to the voucher page, which has no letter in its tab.
    QTest::keyClick(w.get(), Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(child<QTabWidget>(*w, "bsSkinPageControl1")->currentIndex(), 2);
    // While a bill is entered the buttons are off, and so are their keys: nothing moves.
    QTest::keyClick(w.get(), Qt::Key_F5);
    // Escape goes to whichever control F5 gave the focus to. Neither it nor the browse key after
    // it may end the entry, so the record set must still be inserting.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(w.get(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(w->form().records().CDS_Instorage.state(), DataSetState::Insert);
    // Cancels the new bill, so the window does not go away with an open entry.
    QTest::keyClick(w.get(), Qt::Key_F9);
}

// "更新" reads the bills again and shows what another clerk stored meanwhile, on the bill shown.
TEST_F(BillWindow, RefreshShowsWhatAnotherClerkStoredOnTheBillShown)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    const QString bill = text(*w, "bsSkinDBEdit1");
    // Begins an edit and cancels it before the other clerk's change, so the refresh is tested on a
    // bill that has already been edited in this window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    {
        // A second connection plays the other clerk: the window learns nothing of the change until
        // it reads again.
        db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
        c.open();
        c.execute(
            QStringLiteral("update TOVRA_MASTER set NOTE = 'changed elsewhere' where MASTERBILLID = '%1'").arg(bill));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5, Qt::ControlModifier);
    // Reading again must not jump to the top of the list or to another bill. The checks below then
    // look at both the record set and the note box, as either could be left with the old text.
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), bill);
    EXPECT_EQ(w->form().records().CDS_Instorage.value("NOTE").toString(), "changed elsewhere");
    EXPECT_EQ(child<QPlainTextEdit>(*w, "bsSkinDBMemo1")->toPlainText(), "changed elsewhere");
}

// The buttons with no function key have a key each, which presses the button only while it is
// enabled. The buttons' own commands are taken off for the test (they open programs and dialogs
// that other tests drive); what counts here is that the key reaches the button.
TEST_F(BillWindow, TheButtonsWithoutAFunctionKeyArePressedByTheirKeysWhileEnabled)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    struct Case {
        const char* control;
        Qt::KeyboardModifier modifier;
        Qt::Key key;
    };
    const Case cases[] = {{"dbSBtnRefresh", Qt::ControlModifier, Qt::Key_F5},
                          {"SpeedButton4", Qt::ControlModifier, Qt::Key_T},
                          {"SpeedButton5", Qt::AltModifier, Qt::Key_D},
                          {"bsSkinDBButtonEdit1Button", Qt::AltModifier, Qt::Key_J}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const QString name = QString::fromLatin1(c.control);
        int presses = 0;
        // Gives buttons and menu actions, which share no base class with setEnabled, one way to be
        // switched on and off in the checks below.
        std::function<void(bool)> enable;
        if (auto* b = w->findChild<QAbstractButton*>(name)) {
            // With null as receiver and slot, everything connected to this signal is removed, so
            // the press reaches only the counter connected next.
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::connect(b, &QAbstractButton::clicked, [&presses] { ++presses; });
            enable = [b](bool on) { b->setEnabled(on); };
        } else {
            auto* a = child<QAction>(*w, c.control);
            ASSERT_NE(a, nullptr);
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
            QObject::connect(a, &QAction::triggered, [&presses] { ++presses; });
            enable = [a](bool on) { a->setEnabled(on); };
        }
        // Switched on by hand, because whether the control is enabled would otherwise depend on
        // the bill shown. The key goes to the widget with the focus and not to the control, so it
        // has to arrive as a shortcut.
        enable(true);
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifier);
        EXPECT_EQ(presses, 1);
        enable(false);
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifier);
        // The count is still the 1 from the press before: the second key must add nothing.
        EXPECT_EQ(presses, 1) << "a disabled button is not pressed by its key";
    }
}

TEST_F(BillWindow, ClosingWritesTheWindowSettings)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The second button of the group, counted from 0, comes back below as PID_CLASS 1.
    QTest::mouseClick(child<QGroupBox>(*w, "bsSkinRadioGroup1")->findChildren<QRadioButton*>()[1], Qt::LeftButton);
    auto* combo = child<QComboBox>(*w, "bsSkinComboBox1");
    // The box starts on index 15, so ten steps up lead to index 5, the value expected in the file.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(combo, Qt::Key_Up);
    auto* check = child<QCheckBox>(*w, "CheckBox1");
    EXPECT_TRUE(check->isEnabled() && check->isChecked());  // ACC_LINK Y and acc_check 1
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(w->close());
    // Reads the settings back from the host folder after the window has closed, so the values come
    // from what was written and not from the window's memory.
    const bill::BillWindowSettings s = bill::readBillIni(host, "FormTovraBill");
    EXPECT_EQ(s.PID_CLASS, 1);
    EXPECT_EQ(s.SUBGRID_INDEX, 5);
    EXPECT_FALSE(s.acc_check);
}

TEST_F(BillWindow, EnterMovesToTheNextControlExceptInTheLinesAndTheNote)
{
    auto w = open();
    w->show();
    w->activateWindow();
    // Waits for the window to be active, not merely visible: QApplication::focusWidget() is null
    // as long as no window of the program is active, and every check below relies on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The consignee boxes take the keyboard only for the arrival mode "指寄".
    QTest::keyClick(w.get(), Qt::Key_F7);
    w->form().records().CDS_Instorage.setValue("FR_FLAG", QStringLiteral("指寄"));
    auto* receiver = child<QLineEdit>(*w, "bsSkinDBEdit5");
    receiver->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), receiver);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child(*w, "bsSkinDBEdit6"));
    // The keypad's Enter is a different key code from Return in Qt, so it needs a press of its
    // own.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), child(*w, "bsSkinDBEdit7"));

    // A lookup combo hands its typed id over as the focus moves on.
    auto* provider = child<QComboBox>(*w, "wwDBLookupCombo1");
    provider->setFocus();
    // Selects the old id so that typing replaces it instead of adding to it.
    provider->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "p001");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The focus may sit on the combo or on the line edit inside it, so both must have lost it for
    // the move to count.
    EXPECT_NE(QApplication::focusWidget(), provider->lineEdit());
    EXPECT_NE(QApplication::focusWidget(), provider);
    // The bill came with P002, so the value has really been taken from the box, and the typed
    // "p001" is stored in capitals.
    EXPECT_EQ(w->form().records().CDS_Instorage.value("PROVIDER_ID").toString(), "P001");

    auto* grid = child<QTableView>(*w, "bsSkinDBGrid1");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // Return may open an editor inside a cell, and a focus there counts as staying in the grid as
    // well.
    EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid);
    auto* memo = child(*w, "bsSkinDBMemo1");
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

TEST_F(BillWindow, TheCloseButtonClosesTheWindow)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    bool closed = false;
    QObject::connect(w.get(), &TFormTovraBill::closed, [&] { closed = true; });
    QTest::mouseClick(child<QToolButton>(*w, "SpeedButtonN"), Qt::LeftButton);
    // Waits up to two seconds for the signal, so the window may also close after the click has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 2000);
    EXPECT_FALSE(w->isVisible());
}

// The mouse over the top panel, on the panel itself or on a control in it, feeds the companion
// the provider of the bill shown; elsewhere in the window it feeds nothing.
TEST_F(BillWindow, TheMouseOverTheTopPanelFeedsTheCompanionTheProvider)
{
    auto w = open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_EQ(w->form().records().CDS_Instorage.value("MASTERBILLID").toString(), "20061115002");
    const LinkItem& link = w->form().externalPrograms().link();
    // Has to come before the panel is touched: the link's text is empty only until the first feed,
    // and that is how "fed nothing" is recognised.
    for (const char* where : {"bsSkinDBGrid1", "bsSkinStatusPanel1"}) {
        QWidget* outside = child(*w, where);
        QTest::mouseMove(outside, outside->rect().center());
        QApplication::processEvents();
        EXPECT_EQ(link.text(), "") << where;
    }
    // Puts other text on the clipboard first, so finding P002 there later proves that the feed
    // wrote it.
    QGuiApplication::clipboard()->setText("what the clerk had");
    auto* panel = child(*w, "bsSkinPanel1");
    // A point close to the corner, to hit the panel itself and not a control lying on it.
    QTest::mouseMove(panel, QPoint(2, 2));
    QApplication::processEvents();
    EXPECT_EQ(link.text(), "P002");
    // On the clipboard as plain text and as the link format, for a companion that reads either.
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text(), "P002");
    ASSERT_TRUE(m->hasFormat(linkMimeType()));
    EXPECT_EQ(m->data(linkMimeType()), link.linkBytes());
    // The same provider again leaves the clipboard alone, so its watchers are not woken for it.
    QSignalSpy writes(QGuiApplication::clipboard(), &QClipboard::dataChanged);
    QTest::qWait(300);  // past the panel's pause between two feeds
    QTest::mouseMove(panel, QPoint(6, 4));
    QApplication::processEvents();
    // No signal and the same data object as before: the second move wrote nothing, not even an
    // identical copy. Without the wait above, the pause alone could explain the silence.
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData(), m);
}

// A host's MDI area does not scroll: on a 1024-pixel screen the window must fit the room the area
// has, with every control, the rightmost ones too, within it.
TEST_F(BillWindow, FitsTheHostsAreaOnA1024PixelScreen)
{
    for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
        SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        // The link is given a function that builds the window under the parent it passes in;
        // showMdiForm() then makes and shows it as a host would. The fixed day is set inside,
        // before the window starts up.
        tovra::plugin::HostLink link([this](QWidget* parent) {
            auto* w = new TFormTovraBill(host, parent);
            w->form().setToday([] { return QDate(2006, 11, 20); });
            return w;
        });
        QMainWindow screen;
        auto* area = new QMdiArea;
        screen.setCentralWidget(area);
        screen.resize(size);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        QWidget* w = link.showMdiForm(qApp, nullptr, 1, &screen);
        ASSERT_NE(w, nullptr);
        // Lets pending layout and resize events run, since the sizes measured below are not final
        // before that.
        QCoreApplication::processEvents();
        // The subwindow's geometry is relative to the area's viewport, so both rectangles start
        // from the same origin and can be compared directly.
        const QRect room = area->viewport()->rect();
        const QRect frame = area->subWindowList().value(0)->geometry();
        EXPECT_TRUE(room.contains(frame)) << "window " << frame.width() << "x" << frame.height();
        for (const char* name :
             {"CheckBox1", "bsSkinComboBox1", "bsSkinDBRadioGroup4", "bsSkinDBEdit2", "bsSkinDBEdit7", "bsSkinDBEdit16",
              "bsSkinDBRadioGroup3", "bsSkinDBGrid1", "bsSkinStatusPanel1", "SpeedButtonN"}) {
            QWidget* control = child(*w, name);
            // A control's own position is relative to its parent, which may be nested several
            // levels deep. mapTo() brings it into the viewport's coordinates, where the room was
            // measured.
            const QRect where(control->mapTo(area->viewport(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(room.contains(where)) << name;
        }
        // Ends this window through the link, so the next size starts with a newly built one.
        link.closeForm();
    }
}

}  // namespace

namespace {

// Covers two stages of failure: without the first file the window can be built but does not start,
// without the second the constructor itself throws. The files are not put back, so the second
// block runs with both missing.
TEST_F(BillWindow, CreationAndStartUpErrorsReachTheOpener)
{
    {
        SCOPED_TRACE("no Corvane.dat: the start-up stops, and the host's call gets the error");
        QFile::remove(host + "Corvane.dat");
        tovra::plugin::HostLink link([this](QWidget* parent) { return new TFormTovraBill(host, parent); });
        QMainWindow screen;
        auto* area = new QMdiArea;
        screen.setCentralWidget(area);
        EXPECT_ANY_THROW(link.showMdiForm(qApp, nullptr, 1, &screen));
        // A failed start must leave nothing behind: no empty subwindow in the area and no form
        // remembered by the link.
        EXPECT_TRUE(area->subWindowList().isEmpty());
        EXPECT_EQ(link.formTovraBill(), nullptr);
    }
    {
        SCOPED_TRACE("no Power.dat: no window is made");
        QFile::remove(host + "Power.dat");
        // The braces matter: with parentheses the statement would declare a variable called host
        // instead of building a window from the folder.
        EXPECT_ANY_THROW(TFormTovraBill{host});
    }
}

}  // namespace
