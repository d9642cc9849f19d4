// The bill window as a clerk drives it through its toolbar: the list of bills emptied from its
// end, a new bill cancelled on the first one, and the window closed with a bill being edited.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <optional>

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

// A bill being edited goes with the window: the clerk's close asks first, and No keeps the window
// and the bill as they were. A host's close (CloseForm) asks nothing: the host destroys the
// window next whatever the answer.
TEST_F(BillWindowToolbar, ClosingWithABillBeingEditedAsksFirst)
{
    const QString question = QStringLiteral("單據尚未存檔,關閉視窗將放棄編輯中的資料,確定關閉?");
    const struct {
        const char* name;
        const char* start;  // the button that starts editing, or none
        std::optional<bool> answer;
        bool byHost;
        bool closes;
    } cases[] = {
        {"a viewed bill", nullptr, std::nullopt, false, true},
        {"a new bill, kept", "dbSBtnNew1", false, false, false},
        {"a new bill, given up", "dbSBtnNew1", true, false, true},
        {"an edited bill, kept", "dbSBtnEdit", false, false, false},
        {"a new bill, closed by the host", "dbSBtnNew1", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        openShown();
        bool closed = false;
        QObject::connect(w.get(), &TFormTovraBill::closed, [&] { closed = true; });
        const DataSetState before = c.start
            ? (std::string(c.start) == "dbSBtnNew1" ? DataSetState::Insert : DataSetState::Edit)
            : DataSetState::Browse;
        if (c.start)
            click(c.start);
        RecordSet& head = w->form().records().CDS_Instorage;
        ASSERT_EQ(head.state(), before);
        if (c.answer)
            ui.answer(*c.answer);
        if (c.byHost) {
            w->closeForHost();
        } else {
            click("SpeedButtonN");  // 關閉
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(w->isVisible(), !c.closes);
        EXPECT_EQ(ui.texts(), c.answer ? QStringList{question} : QStringList{}) << ui.texts().join('|').toStdString();
        EXPECT_FALSE(ui.answersLeft());
        if (!c.closes) {
            EXPECT_EQ(head.state(), before) << "the bill is left as it was";
        }
        w.reset();
    }
}

}  // namespace
