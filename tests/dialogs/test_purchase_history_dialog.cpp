// The purchase-history window under the offscreen platform, driven by keys: it opens on the
// line's code without searching, searches on Enter or 查詢, and 限定廠商 narrows the rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogs/ui/purchase_history_window.h"
#include "platform/widgets/db_grid.h"
#include "purchase_history_fixture.h"
#include "support/scripted_ui.h"

using namespace tovra;
using dialogs::TFormStoryIn;

namespace {

// Joins the database fixture with a scripted ui and the window. w is declared after ui, so it is
// destroyed first and the pointer to ui it was given stays valid for its whole life.
struct PurchaseHistoryWindow : test::PurchaseHistoryDatabase {
    ScriptedUi ui;
    std::unique_ptr<TFormStoryIn> w;

    // Focus exists only in an active window, so the wait must succeed before key() or focused()
    // means anything. The ASSERT returns from this helper only, not from the calling test. A
    // second call builds a new window and then destroys the one held before.
    void openShown()
    {
        w = std::make_unique<TFormStoryIn>(conn, dialogs::PurchaseHistoryRequest{"V1", "大同供應商", "4711"}, &ui);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    QLineEdit* edit(const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Looks the column up by field name, so the tests do not depend on the grid's order. The index
    // comes from the record set's model but is used on the grid's, so both must number the columns
    // alike.
    QStringList column(const char* field)
    {
        QAbstractItemModel* m = w->grid()->model();
        const int c = w->grid()->recordSetModel()->columnOfField(QString::fromLatin1(field));
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    static QString focused()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Sends the key to whichever widget has focus, so a test steers by focus as a clerk would, and
    // some widget must hold it.
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
};

TEST_F(PurchaseHistoryWindow, OpensOnTheProviderAndTheLineCodeWithoutSearching)
{
    openShown();
    EXPECT_EQ(w->windowTitle(), "FormStoryIn");
    EXPECT_EQ(edit("Edit1")->text(), "V1");
    EXPECT_EQ(edit("Edit2")->text(), "大同供應商");
    EXPECT_TRUE(edit("Edit1")->isReadOnly());
    EXPECT_TRUE(edit("Edit2")->isReadOnly());
    EXPECT_EQ(edit("Edit3")->text(), "4711");
    EXPECT_EQ(focused(), "Edit3");
    EXPECT_TRUE(w->findChild<QCheckBox*>("bsSkinCheckRadioBox1")->isChecked());
    // The thirteen columns are there before any search has brought rows.
    EXPECT_EQ(w->grid()->model()->rowCount(), 0);
    EXPECT_EQ(w->grid()->model()->columnCount(), 13);
}

TEST_F(PurchaseHistoryWindow, EnterSearchesAndTheGridShowsTheTitledColumns)
{
    openShown();
    key(Qt::Key_Return);
    EXPECT_EQ(column("BILL_DATE"), QStringList({"2005/12/01", "2006/01/10", "2006/03/05", "2006/03/05", "2006/03/05"}));
    EXPECT_EQ(column("FLAG"), QStringList({"一般進貨", "寄賣進貨", "一般進貨", "寄賣進貨", "寄賣進貨"}));
    // The code 4711 also finds lines whose TEMPPRODID is PK12 or P1, so the search matches more
    // than that field's text.
    EXPECT_EQ(column("TEMPPRODID"), QStringList({"4711", "4711", "PK12", "P1", "P1"}));
    QStringList titles;
    QHeaderView* header = w->grid()->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        titles << w->grid()->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles,
              QStringList({"日期", "單別", "品號條碼", "商品名稱", "數量", "折前單價", "單價", "金額", "贈", "單品條碼",
                           "單品編號", "備註", "廠編"}));
    EXPECT_EQ(header->sectionSize(3), 200);
    EXPECT_EQ(header->sectionSize(4), 50);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ui.log().isEmpty());
}

TEST_F(PurchaseHistoryWindow, ANewCodeAndTheProviderConditionOffFindOtherProvidersReceipts)
{
    openShown();
    // Ctrl+A selects the 4711 already in the box, so that typing PK12 replaces it instead of being
    // added to it.
    QTest::keyClick(edit("Edit3"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit("Edit3"), "PK12");
    key(Qt::Key_Tab);
    // Asserted, since the next Space goes to the focused widget and would otherwise press
    // something else.
    ASSERT_EQ(focused(), "bsSkinCheckRadioBox1");
    key(Qt::Key_Space);
    EXPECT_FALSE(w->findChild<QCheckBox*>("bsSkinCheckRadioBox1")->isChecked());
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "bsSkinButton1");
    key(Qt::Key_Space);
    EXPECT_EQ(column("PROVIDER_ID"), QStringList({"V2", "V1"}));
    EXPECT_EQ(column("TEMPPRODID"), QStringList({"PK12", "PK12"}));

    // Back on: only the bill's provider.
    QTest::mouseClick(w->findChild<QCheckBox*>("bsSkinCheckRadioBox1"), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>("bsSkinButton1"), Qt::LeftButton);
    EXPECT_EQ(column("PROVIDER_ID"), QStringList({"V1"}));
}

TEST_F(PurchaseHistoryWindow, TheGridIsReadOnlyAndEscOrTheCloseButtonCloses)
{
    openShown();
    key(Qt::Key_Return);
    w->grid()->setFocus();
    // Column 4 is 數量, read below as V_QTY. A typed digit or F2 could open an editor; the cell must
    // stay 2, not become 9.
    w->grid()->setCurrentIndex(w->grid()->model()->index(0, 4));
    QTest::keyClicks(w->grid(), "9");
    key(Qt::Key_F2);
    EXPECT_FALSE(w->grid()->isEditingCell());
    EXPECT_EQ(column("V_QTY").value(0), "2");
    key(Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());

    openShown();
    QTest::mouseClick(w->findChild<QPushButton*>("bsSkinButton2"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(ui.log().isEmpty());
}

}  // namespace
