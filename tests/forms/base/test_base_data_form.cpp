// The base form's record toolbar over a real record set: which buttons a clerk can press after
// each way of arriving at the first or the last bill.
#include <gtest/gtest.h>

#include <functional>

#include "forms/base/base_data_form.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

// The form is built with ui, so ui is declared before it. Its name, FormTovraBill, is the one its
// row in the rights table must carry.
struct RecordToolbar : ::testing::Test {
    ScriptedUi ui;
    BaseDataForm form{"FormTovraBill", "/nowhere/", ui};
    RecordSet bills{"CDS_Instorage"};

    void SetUp() override
    {
        // Each right is 1, so a disabled button in these tests comes from the position in the
        // bills and not from the rights.
        form.setRights(RightsTable({"Form_name", "S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT"},
                                   {{"FormTovraBill", 1, 1, 1, 1, 1, 1}}, "Power.dat"));
        bills.addTextField("MASTERBILLID", 20);
        bills.open({{"B1"}, {"B2"}, {"B3"}});
        form.setDataSource(&bills);
    }
    // A refused press fails with the messages the ui has shown. The ASSERT leaves only this
    // function, so the remaining steps of a case still run.
    void press(ToolButton b) { ASSERT_TRUE(form.press(b)) << ui.texts().join('|').toStdString(); }
    QString where() const { return bills.value("MASTERBILLID").toString(); }
};

TEST_F(RecordToolbar, FirstAndPriorOffOnTheFirstBillNextAndLastOffOnTheLast)
{
    using B = ToolButton;
    struct Case {
        const char* what;
        // Takes the fixture as an argument, so the lambdas in the table need no capture.
        std::function<void(RecordToolbar&)> steps;
        const char* at;
        bool firstPrior;  // 首筆 and 前筆 enabled
        bool nextLast;  // 次筆 and 末筆 enabled
    };
    const std::vector<Case> cases{
        {"opened", [](RecordToolbar&) {}, "B1", false, true},
        {"a new bill cancelled on the first",
         [](RecordToolbar& t) {
             t.press(B::New);
             t.press(B::Cancel);
         },
         "B1", false, true},
        {"a new bill cancelled on the last",
         [](RecordToolbar& t) {
             t.press(B::Last);
             t.press(B::New);
             t.press(B::Cancel);
         },
         "B3", true, false},
        {"back to the first with 前筆",
         [](RecordToolbar& t) {
             t.press(B::Next);
             t.press(B::Prior);
         },
         "B1", false, true},
        {"on to the last with 次筆",
         [](RecordToolbar& t) {
             t.press(B::Next);
             t.press(B::Next);
         },
         "B3", true, false},
        {"an edit cancelled on the first",
         [](RecordToolbar& t) {
             t.press(B::Edit);
             t.press(B::Cancel);
         },
         "B1", false, true},
        {"the middle bill", [](RecordToolbar& t) { t.press(B::Next); }, "B2", true, true},
        {"the last bill deleted",
         [](RecordToolbar& t) {
             // Deleting B3 leaves the cursor on B2, which is now the end: 次筆 and 末筆 must be off
             // there.
             t.press(B::Last);
             t.press(B::Delete);
         },
         "B2", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening again puts the cursor on B1 and brings back a bill that a case deleted, so the
        // cases do not depend on their order.
        bills.open({{"B1"}, {"B2"}, {"B3"}});
        c.steps(*this);
        EXPECT_EQ(where(), c.at);
        EXPECT_EQ(form.buttonEnabled(B::First), c.firstPrior);
        EXPECT_EQ(form.buttonEnabled(B::Prior), c.firstPrior);
        EXPECT_EQ(form.buttonEnabled(B::Next), c.nextLast);
        EXPECT_EQ(form.buttonEnabled(B::Last), c.nextLast);
    }
}

TEST_F(RecordToolbar, RowsStillToBeReadAreNoEnd)
{
    // The last row read so far is not the last bill while the source has more.
    struct Source : RowSource {
        // Counts the rows handed out: fetch gives B1 to B5, then returns false.
        int next = 0;
        QList<ColumnInfo> columns() const override { return {{"MASTERBILLID", FieldType::Text, 20}}; }
        bool fetch(QVariantList& row) override
        {
            if (next >= 5)
                return false;
            row = {QStringLiteral("B%1").arg(++next)};
            return true;
        }
        void restart() override { next = 0; }
    };
    bills.close();
    // The packet size is set before opening, so the first read stops at two of the five rows.
    // next() then moves from B1 to B2, the last row loaded.
    bills.setPacketRecords(2);
    bills.open(std::make_unique<Source>());
    bills.next();
    // Had more rows been loaded by now, B2 would not be the last one read and the checks below
    // would prove nothing.
    ASSERT_EQ(bills.rowCount(), 2);
    EXPECT_TRUE(form.buttonEnabled(ToolButton::Next));
    EXPECT_TRUE(form.buttonEnabled(ToolButton::Last));
}

}  // namespace
