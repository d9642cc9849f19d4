// The bill window as a clerk drives it through its toolbar: the list of bills emptied from its
// end, and a new bill cancelled on the first one.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "bill_window_host.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

struct BillWindowToolbar : test::BillWindowHost {
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;

    void openShown()
    {
        w = open(&ui);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void click(const char* button)
    {
        QToolButton* b = child<QToolButton>(*w, button);
        ASSERT_TRUE(b && b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool enabled(const char* button) { return child<QToolButton>(*w, button)->isEnabled(); }
};

TEST_F(BillWindowToolbar, DeletingFromTheEndEmptiesTheListWithoutAFault)
{
    openShown();
    const int bills = billIds(*w).size();
    ASSERT_GE(bills, 2);
    for (int left = bills; left > 0; --left) {
        SCOPED_TRACE(left);
        if (enabled("dbSBtnLast"))
            click("dbSBtnLast");
        ui.answer(true);  // the deletion's confirmation
        click("dbSBtnDelete1");
        EXPECT_EQ(billIds(*w).size(), left - 1);
    }
    EXPECT_TRUE(text(*w, "bsSkinDBEdit1").isEmpty());
    EXPECT_FALSE(enabled("dbSBtnDelete1"));
    EXPECT_TRUE(enabled("dbSBtnNew1"));
    EXPECT_EQ(ui.texts(), QStringList(bills, QStringLiteral("確定刪除該筆資料.  Exit now?")))
        << ui.texts().join('|').toStdString();
}

TEST_F(BillWindowToolbar, ANewBillCancelledOnTheFirstLeavesFirstAndPriorOff)
{
    openShown();
    const QString first = text(*w, "bsSkinDBEdit1");
    EXPECT_FALSE(enabled("dbSBtnFirst"));
    click("dbSBtnNew1");
    click("dbSBtnCancel");
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), first);
    EXPECT_FALSE(enabled("dbSBtnFirst"));
    EXPECT_FALSE(enabled("dbSBtnPrior"));
    EXPECT_TRUE(enabled("dbSBtnNext"));
}

}  // namespace
