/*
 * Checks the two tables that decide what a clerk may press. RightsTable looks up a window's row
 * and a right's column and grants only on the value 1. The toolbar functions map key numbers to
 * buttons, derive whether a button is enabled from a DataSourceView alone, and give the text of
 * the state line. Rights play no part in the toolbar checks here, so each half can be changed and
 * tested without the other.
 */
#include <gtest/gtest.h>

#include "forms/base/rights_table.h"
#include "forms/base/toolbar.h"

using namespace tovra;

namespace {

// Rows chosen for the lookup's edge cases: another window ahead of the wanted one, two names
// differing only in letter case, and FormText, whose rights are text instead of numbers.
RightsTable sampleRights()
{
    const QStringList columns{"Form_name", "S_INSERT", "S_DELETE", "S_EDIT", "S_POST", "S_BROWSE", "S_PRINT"};
    QList<QVariantList> rows{
        {"FormOther", 1, 1, 1, 1, 1, 1},
        {"FormTovraBill", 1, 0, 1, 0, 2, QVariant()},
        {"formtovrabill", 1, 1, 1, 1, 1, 1},
        {"FormText", "1", " 1", "abc", "", "1.0", "01"},
    };
    return RightsTable(columns, rows, "Power.dat");
}

// Text counts when it reads as the whole number 1: \"1\", \" 1\" and \"01\" grant, while \"abc\",
// the empty text and \"1.0\" do not.
TEST(RightsTable, OnlyExactlyOneGrants)
{
    const RightsTable t = sampleRights();
    struct Case {
        const char* form;
        const char* right;
        bool granted;
    };
    const Case cases[] = {
        {"FormTovraBill", "S_INSERT", true},  {"FormTovraBill", "S_DELETE", false}, {"FormTovraBill", "S_EDIT", true},
        {"FormTovraBill", "S_POST", false},   {"FormTovraBill", "S_BROWSE", false},  // 2 is no right
        {"FormTovraBill", "S_PRINT", false},  // empty
        {"FormTovraBill", "s_insert", true},  // column names are not case-sensitive
        {"FORMTOVRABILL", "S_INSERT", false},  // form names are
        {"FormMissing", "S_BROWSE", false},   {"FormText", "S_INSERT", true},       {"FormText", "S_DELETE", true},
        {"FormText", "S_EDIT", false},        {"FormText", "S_POST", false},        {"FormText", "S_BROWSE", false},
        {"FormText", "S_PRINT", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.granted(c.form, c.right), c.granted) << c.form << " " << c.right;
    // The first matching row decides; a row of other letter case is a different window.
    EXPECT_EQ(t.check("FormTovraBill", "S_DELETE"), 0);
}

TEST(RightsTable, MissingColumnIsAnErrorNamingIt)
{
    // The window's row exists here, so the error can only come from the absent S_PRINT column.
    RightsTable t({"Form_name", "S_BROWSE"}, {{"FormTovraBill", 1}}, "Power.dat");
    try {
        t.check("FormTovraBill", "S_PRINT");
        // Reached only if check() returned normally; without it the test would pass when nothing
        // is thrown.
        FAIL() << "expected an error";
    } catch (const std::runtime_error& e) {
        // The text must name both the column and the file, so that whoever reads the message knows
        // what to look for and where.
        EXPECT_NE(std::string(e.what()).find("S_PRINT"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Power.dat"), std::string::npos);
    }
}

TEST(Toolbar, ThirteenButtonsWithTheirKeys)
{
    ASSERT_EQ(toolButtons().size(), 13u);
    // Only some numbers have a button. Those without one, such as 3 and 0 below, must give nullptr
    // and not a neighbouring button.
    const struct {
        int key;
        const char* name;
    } keys[] = {{1, "SpeedButton1"}, {2, "SpeedButton2"}, {5, "dbSBtnNew1"},  {6, "dbSBtnDelete1"},
                {7, "dbSBtnEdit"},   {8, "dbSBtnSave"},   {9, "dbSBtnCancel"}};
    for (const auto& k : keys) {
        const ToolButtonInfo* b = toolButtonForKey(k.key);
        // Asserted, because the next line dereferences the pointer.
        ASSERT_NE(b, nullptr) << k.key;
        EXPECT_STREQ(b->objectName, k.name);
    }
    EXPECT_EQ(toolButtonForKey(3), nullptr);
    EXPECT_EQ(toolButtonForKey(0), nullptr);
}

TEST(Toolbar, EnabledRules)
{
    // The flags stand, in order, for open, read-only, editing, empty, at the first row and at the
    // last row. An empty set is at both ends at once, so it sets the last three.
    DataSourceView browsingMiddle{true, false, false, false, false, false};
    DataSourceView browsingFirst{true, false, false, false, true, false};
    DataSourceView editing{true, false, true, false, false, false};
    DataSourceView empty{true, false, false, true, true, true};
    DataSourceView closed{};
    DataSourceView readOnly{true, true, false, false, false, false};
    using B = ToolButton;
    struct Case {
        const char* what;
        DataSourceView view;
        B button;
        bool enabled;
    };
    // Save and Cancel are on while editing, when New, Edit, Refresh and the moves are off. An
    // empty set still allows New but has nothing to edit or delete. A closed one keeps Search and
    // Close, and a read-only one can still be moved through.
    const Case cases[] = {
        {"browse", browsingMiddle, B::New, true},
        {"browse", browsingMiddle, B::Delete, true},
        {"browse", browsingMiddle, B::Save, false},
        {"browse", browsingMiddle, B::Cancel, false},
        {"browse", browsingMiddle, B::Refresh, true},
        {"browse", browsingMiddle, B::First, true},
        {"first", browsingFirst, B::First, false},
        {"first", browsingFirst, B::Prior, false},
        {"first", browsingFirst, B::Next, true},
        {"edit", editing, B::New, false},
        {"edit", editing, B::Edit, false},
        {"edit", editing, B::Save, true},
        {"edit", editing, B::Cancel, true},
        {"edit", editing, B::Refresh, false},
        {"edit", editing, B::Next, false},
        {"empty", empty, B::New, true},
        {"empty", empty, B::Delete, false},
        {"empty", empty, B::Edit, false},
        {"closed", closed, B::New, false},
        {"closed", closed, B::Refresh, false},
        {"closed", closed, B::Search, true},
        {"closed", closed, B::Close, true},
        {"readonly", readOnly, B::New, false},
        {"readonly", readOnly, B::Edit, false},
        {"readonly", readOnly, B::Next, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolButtonEnabled(c.button, c.view), c.enabled) << c.what << " " << toolButton(c.button).objectName;
}

TEST(Toolbar, StateLine)
{
    EXPECT_EQ(stateLineText(DataSourceState::Browse), QStringLiteral("資料檢視狀態..."));
    EXPECT_EQ(stateLineText(DataSourceState::Edit), QStringLiteral("資料編輯狀態..."));
    EXPECT_EQ(stateLineText(DataSourceState::Insert), QStringLiteral("資料新增狀態..."));
    // isNull() is stricter than isEmpty(): an inactive source must give a null string, not merely
    // a text of no characters.
    EXPECT_TRUE(stateLineText(DataSourceState::Inactive).isNull());
}

}  // namespace
