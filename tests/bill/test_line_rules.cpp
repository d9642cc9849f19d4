/*
 * Runs the line arithmetic of a bill through real record sets and checks the figures that come out
 * on the lines and in the header. The Bill fixture wires rules, totals, product index, unit menu
 * and grid keys to one pair of record sets, so a test assigns fields or posts a line and then
 * reads what the cascade left behind. Order matters throughout: the header must be in insert or
 * edit state before a line can be touched, and fields are assigned in the order a clerk would fill
 * them. Most groups are tables of hand-worked numbers run by a single test body. User questions
 * and warnings go to a scripted UI, whose log the tests compare.
 */
#include "bill/line_rules.h"
#include "bill/rule_wiring.h"

#include "bill/grid_keys.h"
#include "bill/header_totals.h"
#include "bill/product_index.h"
#include "bill/unit_menu.h"

#include "bill/bill_fields.h"
#include "bill/line_fixture.h"
#include "bill/qt_print.h"
#include "platform/recordset/errors.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace tovra::bill {
namespace {

using Steps = std::vector<std::pair<const char*, QVariant>>;

// Assigned to a line's TAX_KIND to make it tax-exempt; the header's TAX_KIND is a different field
// that holds "0", "1", "2" or an empty text.
const QString kTaxExempt = QStringLiteral("免稅");
// The warning expected word for word when a line is touched while the header is not being edited.
const QString kGuard = QStringLiteral("請先進入修改模式...!");

// One bill window's records with the line rules wired, a new bill being inserted and its lines
// open.
struct Bill {
    // The header is opened and put in insert state before the lines are opened, because line
    // changes are refused with Abort unless the header is being edited. H and L can be used here
    // since member initialisers run before the constructor body.
    explicit Bill(int prodCode = 0, int totalKind = 0, double taxIn = 0.05, int inpdline = 1)
    {
        settings.PROD_CODE = prodCode;
        settings.TOTAL_KIND = totalKind;
        settings.TAX_IN = taxIn;
        settings.INPDLINE = inpdline;
        state.BillListOpened = true;
        totals = std::make_unique<HeaderTotals>(records, settings, state);
        index = std::make_unique<ProductIndex>(L, settings);
        rules = std::make_unique<LineRules>(records, settings, ui);
        unitMenu = std::make_unique<UnitMenu>(L);
        gridKeys = std::make_unique<GridKeys>(L, H);
        // Takes the rules, index and totals by dereferencing their pointers, so the three must
        // exist by now; the record sets are still closed, so the wiring is in place before the
        // first assignment.
        wireLineArithmetic(records, *rules, *index, *totals);
        H.open();
        H.append();
        H.setValue("TAX_KIND", "0");
        // A percentage, so 100 means no discount on the bill; with 95 the totals show 5 % as
        // TOTAL_DISCOUNT.
        H.setValue("IDISCOUNT", 100.0);
        L.open();
    }

    // Assigns the fields strictly in the given order. An assignment may recalculate other fields,
    // so a later step works on the results of the earlier ones and can overwrite them.
    void apply(const Steps& steps)
    {
        for (const auto& [field, value] : steps)
            L.setValue(QString::fromLatin1(field), value);
    }

    // A posted line with a quantity and a unit price; tax-exempt products cost their price per
    // base unit, so their tax-free amount is the line amount.
    void addLine(const QString& key, const QString& code, double qty, double price, bool taxExempt = false)
    {
        // Throws Abort when the header is not in insert or edit state, so tests that post the
        // header add their lines first.
        L.append();
        L.setValue("KEYINTIME", key);
        L.setValue("TEMPPRODID", code);
        L.setValue("UNITNAME", "個");
        // The selling unit equals the base unit, so quantity and price need no pack conversion and
        // the amount is simply quantity times price.
        L.setValue("V_UNIT", "個");
        if (taxExempt)
            L.setValue("TAX_KIND", kTaxExempt);
        L.setValue("V_QTY", qty);
        L.setValue("B_PRICE", price);
        // Posting is what brings the header totals and the product index up to date with the line.
        L.post();
    }

    // A null field reads as 0 here, so an expected 0 does not show whether the field was written.
    // Tests that care check isValid() on the raw value as well.
    double header(const char* field) const { return NumberOrZero(H.value(QString::fromLatin1(field))); }
    double line(const char* field) const { return NumberOrZero(L.value(QString::fromLatin1(field))); }

    // Declared ahead of the objects built from them, so settings, ui, state and records outlive
    // those objects when the fixture is destroyed. Tests may still change settings and state after
    // construction and the rules follow, as with BillListOpened and QTY_PLAUSIBLE_BY_UNIT.
    BillSettings settings;
    ScriptedUi ui;
    BillState state;
    BillRecords records;
    std::unique_ptr<HeaderTotals> totals;
    std::unique_ptr<ProductIndex> index;
    std::unique_ptr<LineRules> rules;
    std::unique_ptr<UnitMenu> unitMenu;
    std::unique_ptr<GridKeys> gridKeys;
    // H and L are references into records and so must stay declared after it.
    RecordSet& H = records.CDS_Instorage;
    RecordSet& L = records.CDS_InstorageSub;
};

// ------------------------------------------------------------------------------------------------
// Field rules through the record set, cascaded, give the hand-worked values.

struct CascadeCase {
    const char* name;
    int prodCode;
    int totalKind;
    Steps steps;
    // Whether the line is posted before the comparison; some values, such as QTY and the margin in
    // DISCOUNT, are expected in their final form after posting.
    bool post;
    // The fields to compare afterwards. An invalid QVariant as the value demands that the field is
    // still null.
    Steps expect;
};
// Makes a failing case print its name instead of a dump of the structure's bytes.
void PrintTo(const CascadeCase& c, std::ostream* os) { *os << c.name; }

std::vector<CascadeCase> cascadeCases()
{
    // One 盒 holds 12 個 and one 箱 holds 4 盒, thus 48 個. With a base cost of 10 the price becomes
    // 120 per 盒 and 480 per 箱.
    const Steps packUnits{{"UNITNAME", "個"},   {"PACK1_NAME", "盒"}, {"PACK1_QTY", 12.0},
                          {"PACK2_NAME", "箱"}, {"PACK2_QTY", 4.0},   {"STD_COST", 10.0}};
    // Takes the first list by value and appends to the copy, so packUnits stays unchanged for the
    // other cases and the extra steps run after the pack fields are filled.
    auto with = [](Steps a, const Steps& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Price 200 at 90 % gives 180, times 3 is 540, whichever is entered first. Posting 3 盒 plus 1
    // given gives QTY 36 and give_qty 12; NEW_QTY is 5 + 36 = 41, without the gift, and the cost
    // returns to 120 / 12 = 10. DISCOUNT shows 30 / 40 = 75% while editing, the margin 10 / 40 =
    // 25% once posted, and the mark-up 10 / 30 = 33% for sales packages. Total kind 1 rounds 3 x
    // 33.335 = 100.005 to 100, kind 0 keeps it, and kind 2 leaves an entered amount alone.
    return {
        {"DiscountThenQuantity",
         0,
         0,
         {{"U_DIS", 90.0}, {"B_PRICE", 200.0}, {"V_QTY", 3.0}},
         false,
         {{"V_PRICE", 180.0}, {"AMT", 540.0}}},
        {"QuantityThenDiscount",
         0,
         0,
         {{"V_QTY", 3.0}, {"B_PRICE", 200.0}, {"U_DIS", 90.0}},
         false,
         {{"V_PRICE", 180.0}, {"AMT", 540.0}}},
        {"EmptyDiscountCountsAsHundred",
         0,
         0,
         {{"V_QTY", 2.0}, {"B_PRICE", 50.0}},
         false,
         {{"V_PRICE", 50.0}, {"AMT", 100.0}}},
        {"ZeroDiscountIsFree",
         0,
         0,
         {{"V_QTY", 2.0}, {"U_DIS", 0.0}, {"B_PRICE", 50.0}},
         false,
         {{"V_PRICE", 0.0}, {"AMT", 0.0}}},
        {"PackOneUnitPricesByPack",
         0,
         0,
         with(packUnits, {{"V_QTY", 3.0}, {"V_UNIT", "盒"}}),
         false,
         {{"B_PRICE", 120.0}, {"V_PRICE", 120.0}, {"AMT", 360.0}}},
        {"PackTwoUnitPricesByBothPacks",
         0,
         0,
         with(packUnits, {{"V_QTY", 1.0}, {"V_UNIT", "箱"}}),
         false,
         {{"B_PRICE", 480.0}, {"AMT", 480.0}}},
        {"UnknownUnitKeepsPrice",
         0,
         0,
         with(packUnits, {{"B_PRICE", 7.0}, {"V_UNIT", "打"}}),
         false,
         {{"B_PRICE", 7.0}}},
        {"PackOnePostedGivesBaseQuantityAndCost",
         0,
         0,
         with(packUnits, {{"V_QTY", 3.0}, {"V_UNIT", "盒"}, {"V_GIVE_QTY", 1.0}, {"OLD_QTY", 5.0}}),
         true,
         {{"QTY", 36.0}, {"give_qty", 12.0}, {"STD_COST", 10.0}, {"NEW_QTY", 41.0}, {"AMT", 360.0}}},
        {"PackTwoPosted",
         0,
         0,
         with(packUnits, {{"V_QTY", 2.0}, {"V_UNIT", "箱"}}),
         true,
         {{"QTY", 96.0}, {"STD_COST", 10.0}}},
        {"CostRuleShowsCostShareWhileEditing",
         0,
         0,
         {{"SALE_PRICE", 40.0}, {"STD_COST", 30.0}},
         false,
         {{"DISCOUNT", "75%"}}},
        {"PostingShowsGrossMargin",
         0,
         0,
         {{"UNITNAME", "個"}, {"V_UNIT", "個"}, {"SALE_PRICE", 40.0}, {"V_QTY", 1.0}, {"B_PRICE", 30.0}},
         true,
         {{"STD_COST", 30.0}, {"DISCOUNT", "25%"}}},
        {"PostingWithoutMarketPrice",
         0,
         0,
         {{"UNITNAME", "個"}, {"V_UNIT", "個"}, {"V_QTY", 1.0}, {"B_PRICE", 30.0}},
         true,
         {{"DISCOUNT", "100%"}}},
        {"RoundedAmountAtPosting", 0, 1, {{"V_QTY", 3.0}, {"V_PRICE", 33.335}}, true, {{"AMT", 100.0}}},
        {"UnroundedAmountAtPosting", 0, 0, {{"V_QTY", 3.0}, {"V_PRICE", 33.335}}, true, {{"AMT", 100.005}}},
        {"OtherTotalKindKeepsAmount", 0, 2, {{"V_QTY", 3.0}, {"V_PRICE", 10.0}, {"AMT", 25.0}}, true, {{"AMT", 25.0}}},
        {"TaxExemptPostedIsTaxFree",
         0,
         0,
         {{"UNITNAME", "個"}, {"V_UNIT", "個"}, {"TAX_KIND", kTaxExempt}, {"V_QTY", 10.0}, {"B_PRICE", 12.5}},
         true,
         {{"FREE_TAX", 12.5}, {"FREE_AMT", 125.0}}},
        {"SalesPackageUnitDoesNothing",
         1,
         0,
         with(packUnits, {{"B_PRICE", 7.0}, {"V_UNIT", "盒"}}),
         false,
         {{"B_PRICE", 7.0}}},
        {"SalesPackagePosted",
         1,
         0,
         {{"PACK_QTY", 6.0}, {"V_QTY", 2.0}, {"B_PRICE", 150.0}},
         true,
         {{"AMT", 300.0}, {"QTY", 12.0}, {"STD_COST", 25.0}}},
        {"SalesPackageCostRuleIsMarkUp",
         1,
         0,
         {{"SALE_PRICE", 40.0}, {"STD_COST", 30.0}},
         false,
         {{"DISCOUNT", "33%"}}},
        {"OtherLookupHasNoAmountRule",
         2,
         0,
         {{"V_QTY", 3.0}, {"B_PRICE", 10.0}},
         false,
         {{"V_PRICE", 10.0}, {"AMT", QVariant()}}},
    };
}

class Cascade : public ::testing::TestWithParam<CascadeCase> { };

// The steps go through the record set and not through the rules directly, so the wiring of field
// to rule is tested together with the arithmetic.
TEST_P(Cascade, RecordSetGivesTheHandWorkedValues)
{
    const CascadeCase& c = GetParam();
    Bill bill(c.prodCode, c.totalKind);
    bill.L.append();
    bill.apply(c.steps);
    if (c.post)
        bill.L.post();
    for (const auto& [field, value] : c.expect) {
        const QVariant got = bill.L.value(QString::fromLatin1(field));
        // Nulls are compared apart because NumberOrZero would turn them into 0. Texts such as
        // "75%" arrive as QString, since QVariant converts a const char* to one, and are compared
        // as text; what remains is compared as a number.
        if (!value.isValid())
            EXPECT_FALSE(got.isValid()) << field;
        else if (value.typeId() == QMetaType::QString)
            EXPECT_EQ(got.toString(), value.toString()) << field;
        else
            EXPECT_DOUBLE_EQ(NumberOrZero(got), value.toDouble()) << field;
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(LineRules, Cascade, ::testing::ValuesIn(cascadeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------
// Totals follow every posted and deleted line.

struct Line {
    double qty;
    double price;
    bool taxExempt;
};
struct TotalsCase {
    const char* name;
    const char* taxKind;
    double taxIn;
    // A percentage: 95 on a bill of 1000 is expected to give a discount of 50.
    double iDiscount;
    std::vector<Line> lines;
    // Expected header figures in whole units; the tax-exempt lines are collected in tfreeAmt and
    // stay out of totalAmt.
    double totalAmt, totalTax, totalMoney, totalDiscount, tfreeAmt;
};
void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.name; }

class PostedTotals : public ::testing::TestWithParam<TotalsCase> { };

TEST_P(PostedTotals, ByTaxKind)
{
    const TotalsCase& c = GetParam();
    Bill bill(0, 0, c.taxIn);
    // Kind and discount are set before the first line, so the totals made at each post already use
    // them.
    bill.H.setValue("TAX_KIND", c.taxKind);
    bill.H.setValue("IDISCOUNT", c.iDiscount);
    int n = 0;
    for (const Line& l : c.lines) {
        ++n;
        bill.addLine(QString::number(n), QStringLiteral("P%1").arg(n), l.qty, l.price, l.taxExempt);
    }
    // Exact comparison of doubles holds here because the expected totals are whole numbers.
    EXPECT_EQ(bill.header("TOTAL_AMT"), c.totalAmt);
    EXPECT_EQ(bill.header("TOTAL_TAX"), c.totalTax);
    EXPECT_EQ(bill.header("TOTAL_MONEY"), c.totalMoney);
    EXPECT_EQ(bill.header("TOTAL_DISCOUNT"), c.totalDiscount);
    EXPECT_EQ(bill.header("TFREE_AMT"), c.tfreeAmt);
    // The amount still payable is the allowance's and the save's business.
    EXPECT_FALSE(bill.H.value("SURPLUS").isValid());
}

// Tax on top: 900 taxed gives 45, and with 100 exempt the money is 900 + 45 + 100 = 1045. Tax
// included: 900 / 1.05 rounds to 857, the tax is the remainder 43, and the money stays 1000.
// Tax-free: 3 x 33.2 = 99.6 rounds to 100 and lands in TFREE_AMT. A discount of 95 yields 50 in
// TOTAL_DISCOUNT while TOTAL_MONEY keeps the full 1000. A rate of 0 leaves the amount untaxed in
// both taxed kinds.
INSTANTIATE_TEST_SUITE_P(
    LineRules, PostedTotals,
    ::testing::ValuesIn(std::vector<TotalsCase>{
        {"AddedOnTop", "0", 0.05, 100, {{4, 20, false}, {2, 10, false}}, 100, 5, 105, 0, 0},
        {"AddedWithTaxFreeLine", "0", 0.05, 100, {{9, 100, false}, {10, 10, true}}, 900, 45, 1045, 0, 100},
        {"Included", "1", 0.05, 100, {{9, 100, false}, {10, 10, true}}, 857, 43, 1000, 0, 100},
        {"TaxFree", "2", 0.05, 100, {{3, 33.2, false}}, 0, 0, 100, 0, 100},
        {"EmptyTaxRateAdded", "0", 0, 100, {{1, 100, false}}, 100, 0, 100, 0, 0},
        {"EmptyTaxRateIncluded", "1", 0, 100, {{1, 100, false}}, 100, 0, 100, 0, 0},
        {"Discount95", "2", 0.05, 95, {{10, 100, false}}, 0, 0, 1000, 50, 1000},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// The first line goes from 20 to 70, so the total must be 70 + 30 = 100; adding the new amount to
// the old total of 50 would give 120. With 5 % on top the money is 105.
TEST(LineRulesTotals, AnEditedLineReplacesItsAmountInTheTotals)
{
    Bill bill;
    bill.addLine("1", "A", 2, 10);
    bill.addLine("2", "B", 3, 10);
    EXPECT_EQ(bill.header("TOTAL_AMT"), 50);
    bill.L.first();
    bill.L.edit();
    bill.L.setValue("V_QTY", 7.0);
    bill.L.post();
    EXPECT_EQ(bill.header("TOTAL_AMT"), 100);
    EXPECT_EQ(bill.header("TOTAL_MONEY"), 105);
}

TEST(LineRulesTotals, DeletingLinesLeavesTheRestAndFinallyZero)
{
    for (const char* kind : {"0", "1", "2"}) {
        SCOPED_TRACE(kind);
        Bill bill;
        bill.H.setValue("TAX_KIND", kind);
        // Makes TOTAL_DISCOUNT non-zero while lines exist, so the zero expected at the end shows
        // that it was recalculated.
        bill.H.setValue("IDISCOUNT", 95.0);
        bill.addLine("1", "A", 10, 100, true);
        bill.addLine("2", "B", 10, 100);
        bill.L.first();
        bill.L.deleteRecord();
        // What remains is the taxed line of 1000: kind "0" adds 5 % on top, the other two kinds
        // leave the money at 1000.
        EXPECT_EQ(bill.header("TOTAL_MONEY"), std::string(kind) == "0" ? 1050 : 1000);
        // After the first delete the cursor stands on the remaining line, so no move is needed
        // before deleting again.
        bill.L.deleteRecord();
        ASSERT_TRUE(bill.L.isEmpty());
        for (const char* f : {"TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "TOTAL_DISCOUNT", "TFREE_AMT"}) {
            // The last delete must write real zeros. A null would also read as 0 through header(),
            // hence the separate check.
            EXPECT_TRUE(bill.H.value(f).isValid()) << f;
            EXPECT_EQ(bill.header(f), 0) << f;
        }
    }
}

// With an empty kind there is no rule for splitting the tax, so the money set beforehand stays at
// 7. The exempt amount does not depend on the kind: 10 x 10.04 = 100.4 is rounded to 100.
TEST(LineRulesTotals, NoTaxKindSetsOnlyTheTaxFreeAmount)
{
    Bill bill;
    bill.H.setValue("TAX_KIND", "");
    bill.H.setValue("TOTAL_MONEY", 7.0);
    bill.addLine("1", "A", 10, 10.04, true);
    EXPECT_EQ(bill.header("TFREE_AMT"), 100);
    EXPECT_EQ(bill.header("TOTAL_MONEY"), 7);
}

// Totals held back over a run of posts (an order import) are those of posting one by one; an
// error leaves the header as it was; the allowance rule inside the run sees current totals.
TEST(LineRulesTotals, HeldBackOverARunOfPostsTheyComeOutAsPostedOneByOne)
{
    const char* const fields[] = {"TOTAL_AMT", "TOTAL_TAX", "TOTAL_MONEY", "TOTAL_DISCOUNT", "TFREE_AMT"};
    // A mix of a taxed line, an exempt line and one with an uneven amount (3 x 33.335 = 100.005),
    // so that rounding at a different moment would show up as a difference.
    auto lines = [](Bill& b) {
        b.addLine("1", "A", 9, 100);
        b.addLine("2", "B", 10, 10, true);
        b.addLine("3", "C", 3, 33.335);
    };
    for (const char* kind : {"0", "1", "2"}) {
        SCOPED_TRACE(kind);
        // The reference bill, whose totals are made anew at each of the three posts.
        Bill each;
        each.H.setValue("TAX_KIND", kind);
        each.H.setValue("IDISCOUNT", 95.0);
        lines(each);

        Bill held;
        held.H.setValue("TAX_KIND", kind);
        held.H.setValue("IDISCOUNT", 95.0);
        {
            // Holds back the totals until this object is destroyed. The scopes may be nested, as
            // happens when a held-back routine calls another one.
            const HeaderTotals::OnceAtEnd outer(*held.totals);
            {
                const HeaderTotals::OnceAtEnd inner(*held.totals);
                lines(held);
            }
            // Only the outermost scope makes them.
            EXPECT_FALSE(held.H.value("TOTAL_MONEY").isValid());
        }
        // The outer scope has ended here, so its destructor has already made the totals from the
        // stored lines.
        for (const char* f : fields)
            EXPECT_EQ(held.header(f), each.header(f)) << f;
        // Guards against both bills agreeing on empty totals, since null fields would compare
        // equal as 0.
        EXPECT_GT(held.header("TOTAL_MONEY"), 1000);
    }

    // A run that fails: the import puts the header back itself, so nothing is made.
    Bill failed;
    // A mark that a recalculation would overwrite; the exception below leaves the scope by
    // unwinding, which must end the hold without making totals.
    failed.H.setValue("TOTAL_MONEY", 7.0);
    EXPECT_THROW(
        {
            const HeaderTotals::OnceAtEnd once(*failed.totals);
            lines(failed);
            throw Abort();
        },
        Abort);
    EXPECT_EQ(failed.header("TOTAL_MONEY"), 7);
    // ... and the next run is not held back by it.
    failed.addLine("4", "D", 1, 10);
    // The three lines posted before the exception are still on the bill, so the new total covers
    // them too. The fourth line alone is worth just 10 and could not exceed 1000.
    EXPECT_GT(failed.header("TOTAL_MONEY"), 1000);

    // The allowance rule reads the totals: inside the run it gets them made first.
    Bill allowance;
    {
        const HeaderTotals::OnceAtEnd once(*allowance.totals);
        // 2 x 50 = 100 plus 5 tax gives the 105 that the allowance rule must find, although the
        // scope is still holding the totals back.
        allowance.addLine("1", "A", 2, 50);
        allowance.H.setValue("TOTAL_DISCOUNT2", 5.0);
        EXPECT_EQ(allowance.header("SURPLUS"), 105 - 5);
        // Posted after the totals were made early, so the scope must still make them again at its
        // end: 200 plus 10 tax is 210.
        allowance.addLine("2", "B", 1, 100);
    }
    EXPECT_EQ(allowance.header("TOTAL_MONEY"), 210);
}

// ------------------------------------------------------------------------------------------------
// Change of tax kind

struct TaxChangeCase {
    // The three flags are the conditions for a recalculation: the bill list was opened, the header
    // is being edited and there are lines.
    const char* name;
    bool billListOpened;
    bool headerEditing;
    bool withLines;
    bool recalculated;
};
void PrintTo(const TaxChangeCase& c, std::ostream* os) { *os << c.name; }

class TaxKindChange : public ::testing::TestWithParam<TaxChangeCase> { };

// Calls the radio group's handler directly and uses marks of 1 in the header to tell a
// recalculation from none.
TEST_P(TaxKindChange, RecalculatesOnlyUnderItsConditions)
{
    const TaxChangeCase& c = GetParam();
    Bill bill;
    bill.H.setValue("TAX_KIND", "0");
    if (c.withLines)
        bill.addLine("1", "A", 10, 100);  // 1000 added on top: 1000 + 50
    bill.H.setValue("TOTAL_MONEY", 1.0);  // a mark that a recalculation overwrites
    bill.H.setValue("TOTAL_AMT", 1.0);
    // Changed only after the line is posted, so the preparation is the same in all cases and the
    // flag affects the handler alone.
    bill.state.BillListOpened = c.billListOpened;
    if (!c.headerEditing)
        bill.H.post();
    // The radio group announces the new kind before the field holds it.
    bill.totals->bsSkinDBRadioGroup2Change("1");
    if (c.recalculated) {
        EXPECT_EQ(bill.header("TOTAL_MONEY"), 1000);
        EXPECT_EQ(bill.header("TOTAL_AMT"), 952);
        EXPECT_EQ(bill.header("TOTAL_TAX"), 48);
    } else {
        EXPECT_EQ(bill.header("TOTAL_MONEY"), 1);
        EXPECT_EQ(bill.header("TOTAL_AMT"), 1);
    }
}

// One case meets all three conditions; each of the others drops exactly one, so a condition
// missing from the handler fails its own case.
INSTANTIATE_TEST_SUITE_P(LineRules, TaxKindChange,
                         ::testing::ValuesIn(std::vector<TaxChangeCase>{
                             {"AllConditions", true, true, true, true},
                             {"WithoutLines", true, true, false, false},
                             {"BeforeTheListWasOpened", false, true, true, false},
                             {"HeaderOnlyViewed", true, false, true, false},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// The radio group is bound to TAX_KIND: choosing a kind is an assignment of the field, which
// must bring the totals to the new kind (else a bill saved then stores the old kind's figures).
struct TaxKindChosenCase {
    const char* name;
    const char* from;
    const char* to;
    bool withLines;
    // Expected after the change of kind. Without lines only the mark in TOTAL_MONEY remains and
    // the other three, not yet written, read as 0.
    double money, amt, tax, tfree;
};
void PrintTo(const TaxKindChosenCase& c, std::ostream* os) { *os << c.name; }

class TaxKindChosen : public ::testing::TestWithParam<TaxKindChosenCase> { };

// Nothing but the assignment of TAX_KIND triggers the recalculation here; the radio group's
// handler is not called.
TEST_P(TaxKindChosen, TheTotalsFollowTheKindAssigned)
{
    const TaxKindChosenCase& c = GetParam();
    Bill bill;
    bill.H.setValue("TAX_KIND", c.from);
    if (c.withLines) {
        bill.addLine("1", "A", 10, 100);  // 1000
        bill.addLine("2", "B", 1, 50, /*taxExempt=*/true);
    } else {
        bill.H.setValue("TOTAL_MONEY", 1.0);  // a mark that a recalculation would overwrite
    }
    // To included: the taxed 1000 splits into 952 + 48 and the money is 1000 + 50 = 1050. To
    // tax-free: the whole 1050 moves to TFREE_AMT. To added: 1000 + 50 tax + 50 exempt = 1100.
    bill.H.setValue("TAX_KIND", c.to);
    EXPECT_EQ(bill.H.value("TAX_KIND").toString(), QString::fromLatin1(c.to));
    EXPECT_EQ(bill.header("TOTAL_MONEY"), c.money);
    EXPECT_EQ(bill.header("TOTAL_AMT"), c.amt);
    EXPECT_EQ(bill.header("TOTAL_TAX"), c.tax);
    EXPECT_EQ(bill.header("TFREE_AMT"), c.tfree);
}

INSTANTIATE_TEST_SUITE_P(LineRules, TaxKindChosen,
                         ::testing::ValuesIn(std::vector<TaxKindChosenCase>{
                             // 1000 taxed + 50 exempt; tax 5 %.
                             {"AddedToIncluded", "0", "1", true, 1050, 952, 48, 50},
                             {"AddedToFree", "0", "2", true, 1050, 0, 0, 1050},
                             {"IncludedToAdded", "1", "0", true, 1100, 1000, 50, 50},
                             {"FreeToAdded", "2", "0", true, 1100, 1000, 50, 50},
                             // No line: nothing to follow, the totals stay.
                             {"WithoutLines", "0", "1", false, 1, 0, 0, 0},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------
// Allowance

TEST(LineRulesAllowance, SurplusFollowsTheAllowance)
{
    struct Case {
        QVariant allowance;
        QVariant payed;
        double surplus;
    };
    for (const Case& c : {Case{30.0, 0.0, 920}, Case{30.0, QVariant(), 920}, Case{QVariant(), 100.0, 850},
                          Case{"", 0.0, 950}, Case{12.5, 0.0, 937.5}}) {
        SCOPED_TRACE(c.allowance.toString().toStdString());
        Bill bill;
        bill.H.setValue("TOTAL_MONEY", 1000.4);  // rounded by the rule
        bill.H.setValue("TOTAL_DISCOUNT", 50.0);
        bill.H.setValue("PAYED_AMT", c.payed);
        // Assigned last because this field triggers the rule, which reads the three fields set
        // above.
        bill.H.setValue("TOTAL_DISCOUNT2", c.allowance);
        EXPECT_EQ(bill.header("SURPLUS"), c.surplus);
    }
}

// ------------------------------------------------------------------------------------------------
// Edit guard

TEST(LineRulesGuard, LinesStayAsTheyAreWhileTheHeaderIsOnlyViewed)
{
    struct Case {
        const char* name;
        std::function<void(Bill&)> op;
    };
    const std::vector<Case> cases{
        {"append", [](Bill& b) { b.L.append(); }},
        {"insert", [](Bill& b) { b.L.insert(); }},
        {"edit", [](Bill& b) { b.L.edit(); }},
        {"delete", [](Bill& b) { b.L.deleteRecord(); }},
        {"unit menu",
         [](Bill& b) {
             // Captions are set by hand because a choice without a caption is ignored and would
             // not reach the guard.
             b.unitMenu->setPopupUnitCaptions("個", "盒", "");
             b.unitMenu->N21Click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bill bill;
        bill.addLine("1", "A", 2, 10);
        // Posting ends the header's insert state, which makes the bill a merely viewed one.
        bill.H.post();
        // Empties the log so that the comparison below covers the operation alone.
        bill.ui.clear();
        EXPECT_THROW(c.op(bill), Abort);
        EXPECT_EQ(bill.ui.log(), (QList<ScriptedUi::Entry>{{ScriptedUi::Kind::Warning, kGuard}}));
        EXPECT_EQ(bill.L.state(), DataSetState::Browse);
        EXPECT_EQ(bill.L.recordCount(), 1);
        EXPECT_EQ(bill.L.value("V_UNIT").toString(), QStringLiteral("個"));
    }
}

// The counterpart of the guard: once the header is back in edit state, editing, posting and
// deleting a line run without a message.
TEST(LineRulesGuard, NoWordWhileTheHeaderIsEdited)
{
    Bill bill;
    bill.addLine("1", "A", 2, 10);
    bill.H.post();
    bill.H.edit();
    bill.L.edit();
    bill.L.setValue("V_QTY", 3.0);
    bill.L.post();
    bill.L.deleteRecord();
    EXPECT_TRUE(bill.ui.log().isEmpty());
}

// ------------------------------------------------------------------------------------------------
// Unit menu

TEST(LineRulesPopupUnit, ChoosingAUnitRepricesTheLine)
{
    Bill bill;
    bill.L.append();
    bill.apply({{"KEYINTIME", "1"},
                {"UNITNAME", "個"},
                {"PACK1_NAME", "盒"},
                {"PACK1_QTY", 12.0},
                {"PACK2_NAME", "箱"},
                {"PACK2_QTY", 4.0},
                {"STD_COST", 10.0},
                {"V_UNIT", "個"},
                {"V_QTY", 3.0}});
    // The line is posted so that the first menu choice has to reopen it for editing by itself.
    bill.L.post();
    bill.unitMenu->setPopupUnitFromLine();
    EXPECT_EQ(bill.unitMenu->popupUnitCaptions(), (std::array<QString, 3>{"個", "盒", "箱"}));

    struct Step {
        // Position in the menu: 0 is the base unit, 1 the first pack and 2 the second pack.
        int item;
        const char* unit;
        double bPrice;
        double amt;  // V_QTY 3
    };
    // The steps continue on the same line. From 箱 back to 個 the price must fall from 480 to 10,
    // and the last step ends on 盒 for the check after posting.
    for (const Step& s :
         {Step{1, "盒", 120, 360}, Step{2, "箱", 480, 1440}, Step{0, "個", 10, 30}, Step{1, "盒", 120, 360}}) {
        bill.unitMenu->choosePopupUnit(s.item);
        EXPECT_TRUE(bill.L.isEditing());
        EXPECT_EQ(bill.L.value("V_UNIT").toString(), QString::fromUtf8(s.unit));
        EXPECT_EQ(bill.line("B_PRICE"), s.bPrice);
        EXPECT_EQ(bill.line("V_PRICE"), s.bPrice);
        EXPECT_EQ(bill.line("AMT"), s.amt);
    }
    bill.L.post();
    // Posting converts to base units: 3 盒 x 12 = 36 pieces, and the cost per piece is 120 / 12 =
    // 10.
    EXPECT_EQ(bill.line("QTY"), 36);
    EXPECT_EQ(bill.line("STD_COST"), 10);
    EXPECT_EQ(bill.header("TOTAL_AMT"), 360);
}

// An item with an empty caption and an index past the last item both count as disabled. Clicking
// such an item must not even open the line for editing.
TEST(LineRulesPopupUnit, AnItemWithoutCaptionIsNotOffered)
{
    Bill bill;
    bill.addLine("1", "A", 2, 10);
    bill.unitMenu->setPopupUnitCaptions("個", "", "");
    EXPECT_TRUE(bill.unitMenu->popupUnitItemEnabled(0));
    EXPECT_FALSE(bill.unitMenu->popupUnitItemEnabled(1));
    EXPECT_FALSE(bill.unitMenu->popupUnitItemEnabled(3));
    bill.unitMenu->N31Click();
    EXPECT_EQ(bill.L.state(), DataSetState::Browse);
    EXPECT_EQ(bill.line("B_PRICE"), 10);
}

// ------------------------------------------------------------------------------------------------
// Grid keys

struct GridCase {
    const char* name;
    GridKeySource source;
    GridKey key;
    const char* column;
    // Position of the last column the clerk wants to fill; a negative or too large value stands
    // for the last column of the grid.
    int lastInput;
    GridMove move;
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

// In the rest of this namespace the name means this fixture and hides the class that Bill builds,
// so Bill has to stay above this line.
class GridKeys : public ::testing::TestWithParam<GridCase> { };

// GridKeyMove computes the move from the input alone, so no bill or record set is needed.
TEST_P(GridKeys, Move)
{
    const GridCase& c = GetParam();
    GridKeyInput in;
    in.source = c.source;
    in.key = c.key;
    in.currentColumn = QString::fromLatin1(c.column);
    in.lastInputColumn = c.lastInput;
    // The real column order and read-only set are used, so rearranging the grid's columns can
    // change the expected moves below.
    for (const char* col : lineGridColumns())
        in.columns.append(QString::fromLatin1(col));
    in.readOnly = lineGridReadOnlyColumns();
    const GridMove got = GridKeyMove(in);
    EXPECT_EQ(got.focusNext, c.move.focusNext);
    EXPECT_EQ(got.nextLine, c.move.nextLine);
    EXPECT_EQ(got.column, c.move.column);
}

// Values are given by position: focusNext, nextLine, column. The openCell flag is left at its
// default.
GridMove column(const char* c) { return {false, false, QString::fromLatin1(c)}; }
// A step to the next line lands on the product code, where entry of a line begins.
const GridMove kNextLine{false, true, QStringLiteral("TEMPPRODID")};
const GridMove kStay{};
constexpr auto G = GridKeySource::LineGrid;

// Enter and Tab go to the next column that is not read-only, unless it lies past the last input
// column; then the next line is due. From U_DIS a limit of 9 still allows V_GIVE_QTY, but 8 leads
// to the next line. Other keys stay put within the limit and also jump once the cursor is beyond
// it. An unknown column gives no move, and in a header box Enter just passes the focus on.
INSTANTIATE_TEST_SUITE_P(
    LineRules, GridKeys,
    ::testing::ValuesIn(std::vector<GridCase>{
        {"EnterSkipsTheProductName", G, GridKey::Enter, "TEMPPRODID", 15, column("V_QTY")},
        {"EnterSkipsTheUnit", G, GridKey::Enter, "V_QTY", 15, column("B_PRICE")},
        {"EnterSkipsPriceAndAmount", G, GridKey::Enter, "U_DIS", 15, column("V_GIVE_QTY")},
        {"TabIsEnter", G, GridKey::Tab, "U_DIS", 15, column("V_GIVE_QTY")},
        {"EnterSkipsMarginAndScale", G, GridKey::Enter, "STOCK_ID", 15, column("PROD_BARCODE")},
        {"EnterOnTheLastColumnGoesToTheNextLine", G, GridKey::Enter, "REMARK", 15, kNextLine},
        {"EnterOnTheLastInputColumn", G, GridKey::Enter, "V_QTY", 3, kNextLine},
        {"LastInputOnAReadOnlyColumn", G, GridKey::Enter, "U_DIS", 8, kNextLine},
        {"BeforeTheLastInputColumn", G, GridKey::Enter, "U_DIS", 9, column("V_GIVE_QTY")},
        {"OnTheLastInputColumnNine", G, GridKey::Enter, "V_GIVE_QTY", 9, kNextLine},
        {"LastInputBeforeTheFirstInput", G, GridKey::Enter, "TEMPPRODID", 0, kNextLine},
        {"NegativeIndexIsTheLastColumn", G, GridKey::Enter, "PROD_BARCODE", -1, column("REMARK")},
        {"TooLargeIndexIsTheLastColumn", G, GridKey::Enter, "REMARK", 99, kNextLine},
        {"TypingWithinTheInputColumns", G, GridKey::Other, "V_QTY", 15, kStay},
        {"TypingBeyondTheLastInputColumn", G, GridKey::Other, "V_GIVE_QTY", 6, kNextLine},
        {"EnterBeyondTheLastInputColumn", G, GridKey::Enter, "REMARK", 6, kNextLine},
        {"UnknownColumn", G, GridKey::Enter, "NOPE", 15, kStay},
        {"HeaderBoxEnter", GridKeySource::HeaderBox, GridKey::Enter, "REMARK", 6, {true, false, {}}},
        {"HeaderBoxTyping", GridKeySource::HeaderBox, GridKey::Other, "REMARK", 6, kStay},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the key handler on a real bill, where the computed move is also carried out on the record
// set.
TEST(LineRulesGridKeys, PastTheLastInputColumnOfTheLastLineANewLineIsAppended)
{
    Bill bill;
    bill.addLine("1", "A", 2, 10);
    bill.L.edit();
    // Left unposted on purpose: the key must store the line before it appends, which raises the
    // total from 20 to 5 x 10 = 50.
    bill.L.setValue("V_QTY", 5.0);
    const GridMove move = bill.gridKeys->bsSkinDBGrid1KeyPress(GridKey::Enter, "REMARK", 15);
    GridMove opened = kNextLine;
    opened.openCell = true;  // the new line's code opens for typing
    EXPECT_EQ(move, opened);
    EXPECT_EQ(bill.L.state(), DataSetState::Insert);
    EXPECT_EQ(bill.L.recNo(), 2);
    EXPECT_EQ(bill.header("TOTAL_AMT"), 50);  // the line left was stored

    // In the middle of the bill the next line is taken.
    bill.L.cancel();
    bill.addLine("2", "B", 1, 1);
    bill.L.first();
    // Comparing the whole move also checks that openCell keeps its default when the next line
    // already exists.
    EXPECT_EQ(bill.gridKeys->bsSkinDBGrid1KeyPress(GridKey::Other, "REMARK", 6), kNextLine);
    EXPECT_EQ(bill.L.recNo(), 2);
    EXPECT_EQ(bill.L.state(), DataSetState::Browse);

    // A bill only viewed gets no line from a key, and no warning either.
    bill.H.post();
    // The cursor is on the last line, where an edited bill would get a new one. The handler has to
    // notice the viewed state itself, since a plain append would raise the guard's warning and
    // Abort.
    const GridMove viewed = bill.gridKeys->bsSkinDBGrid1KeyPress(GridKey::Enter, "REMARK", 15);
    EXPECT_FALSE(viewed.nextLine);
    EXPECT_EQ(bill.L.recordCount(), 2);
    EXPECT_TRUE(bill.ui.log().isEmpty());
}

// ------------------------------------------------------------------------------------------------
// Sequence numbers

TEST(LineRulesRecid, FollowsTheGridOrderThroughInsertsAndDeletes)
{
    Bill bill;
    for (int i = 1; i <= 3; ++i)
        bill.addLine(QString::number(i), QStringLiteral("P%1").arg(i), 1, 1);
    // Reads the rows by index without moving the cursor, so it can also be used while a line is
    // being inserted.
    auto recids = [&bill] {
        QList<int> ids;
        QStringList codes;
        const int recid = bill.L.fieldIndex("RECID");
        const int code = bill.L.fieldIndex("TEMPPRODID");
        for (int r = 0; r < bill.L.rowCount(); ++r) {
            ids.append(bill.L.valueAt(r, recid).toInt());
            codes.append(bill.L.valueAt(r, code).toString());
        }
        return std::make_pair(ids, codes.join(','));
    };
    bill.L.setRecNo(2);
    bill.L.insert();
    bill.L.setValue("TEMPPRODID", "X");
    // The new line takes the place of the second one and pushes it down; the numbers are already
    // right before the line is posted.
    EXPECT_EQ(recids(), std::make_pair(QList<int>{1, 2, 3, 4}, QString("P1,X,P2,P3")));
    EXPECT_EQ(bill.L.value("RECID").toInt(), 2);
    bill.L.post();
    bill.L.first();
    bill.L.deleteRecord();
    EXPECT_EQ(recids(), std::make_pair(QList<int>{1, 2, 3}, QString("X,P2,P3")));
    EXPECT_EQ(bill.L.value("RECID").toInt(), 1);
}

// ------------------------------------------------------------------------------------------------
// Net cost of the header save

TEST(LineRulesNetCost, ByHeaderTaxKindAndThePostingAfter)
{
    struct Case {
        const char* taxKind;
        bool taxExempt;
        double netCost;
        double freeTaxAfterPost;
        double freeAmtAfterPost;  // V_QTY 2
    };
    for (const Case& c : {Case{"1", false, 100, 0, 0}, Case{"0", false, 105, 0, 0}, Case{"2", false, 105, 0, 0},
                          Case{"1", true, 105, 105, 210}}) {
        SCOPED_TRACE(std::string(c.taxKind) + (c.taxExempt ? " exempt" : ""));
        Bill bill;
        bill.H.setValue("TAX_KIND", c.taxKind);
        bill.addLine("1", "A", 2, 105, c.taxExempt);
        // The line is put in edit state so that applyNetCost can write to it; the post afterwards
        // must leave an exempt line with FREE_TAX 105 and FREE_AMT 2 x 105 = 210.
        bill.L.edit();
        bill.L.setValue("FREE_TAX", c.taxExempt ? 105.0 : 0.0);
        bill.totals->applyNetCost();
        // Compared with a tolerance because dividing by 1.05 is not exact in binary floating
        // point.
        EXPECT_NEAR(bill.line("net_cost"), c.netCost, 1e-9);
        bill.L.post();
        EXPECT_EQ(bill.line("FREE_TAX"), c.freeTaxAfterPost);
        EXPECT_EQ(bill.line("FREE_AMT"), c.freeAmtAfterPost);
    }
}

// ------------------------------------------------------------------------------------------------
// Product index of the repeated-product check

TEST(CheckSubIndexTest, CountsLinesAndFindsOthers)
{
    CheckSubIndex index;
    index.add("A", "k1");
    index.add("A", "k1");  // two lines made in the same millisecond
    index.add("B", "k2");
    index.add("", "k3");  // no product yet
    EXPECT_EQ(index.size(), 3);
    EXPECT_EQ(index.count("A"), 2);
    // Two lines share code and key here, yet the key is taken as the asking line's own, so no
    // other line is reported.
    EXPECT_FALSE(index.hasOtherLine("A", "k1"));
    EXPECT_TRUE(index.hasOtherLine("A", "k9"));
    EXPECT_FALSE(index.hasOtherLine("a", "k9"));  // codes compare case-sensitively
    // Removes one of the two equal entries, so the count falls by one and not to zero.
    index.remove("A", "k1");
    EXPECT_EQ(index.count("A"), 1);
    // Removing a pair that is not in the index must change nothing, even when the code itself is
    // known.
    index.remove("A", "k2");  // no such line
    index.remove("Z", "k1");
    EXPECT_EQ(index.count("A"), 1);
    index.remove("A", "k1");
    EXPECT_EQ(index.count("A"), 0);
    EXPECT_EQ(index.size(), 1);
}

// The codes of every stored line, counted the slow way.
std::map<QString, int> storedCodes(RecordSet& lines)
{
    std::map<QString, int> codes;
    const int code = lines.fieldIndex("TEMPPRODID");
    for (int r = 0; r < lines.rowCount(); ++r)
        if (!lines.valueAt(r, code).toString().isEmpty())
            ++codes[lines.valueAt(r, code).toString()];
    return codes;
}

void expectIndexMatches(Bill& bill)
{
    // While a line is in editing its row may differ from what the index holds, so the comparison
    // is valid only between edits.
    ASSERT_FALSE(bill.L.isEditing());
    const CheckSubIndex& index = bill.index->checkSub();
    int total = 0;
    for (const auto& [code, n] : storedCodes(bill.L)) {
        EXPECT_EQ(index.count(code), n) << code.toStdString();
        total += n;
    }
    // The loop covers just the codes found on lines; the total catches entries left in the index
    // for codes that no line has any more.
    EXPECT_EQ(index.size(), total);
}

// Walks one bill through the events that change its lines, and after them compares the index with
// a fresh count. The phases build on each other, so moving one changes the cursor and the lines
// the next one starts from.
TEST(CheckSubIndexTest, StaysRightThroughPostEditDeleteCancelAndReload)
{
    Bill bill;
    bill.addLine("k1", "A", 1, 1);
    bill.addLine("k2", "B", 1, 1);
    expectIndexMatches(bill);

    // A new line may not take a product already on the bill; a line may keep its own.
    bill.L.append();
    // The key is what tells a line from the others in the index, so it is set before the question
    // is asked.
    bill.L.setValue("KEYINTIME", "k3");
    EXPECT_TRUE(bill.index->isRepeatedProduct("A"));
    EXPECT_FALSE(bill.index->isRepeatedProduct("C"));
    bill.L.cancel();
    bill.L.first();
    EXPECT_FALSE(bill.index->isRepeatedProduct("A"));
    EXPECT_TRUE(bill.index->isRepeatedProduct("B"));

    // An edited line gives up its old product when posted, not before.
    bill.L.edit();
    bill.L.setValue("TEMPPRODID", "C");
    EXPECT_EQ(bill.index->checkSub().count("A"), 1);
    bill.L.post();
    EXPECT_EQ(bill.index->checkSub().count("A"), 0);
    EXPECT_EQ(bill.index->checkSub().count("C"), 1);
    expectIndexMatches(bill);

    // A cancelled edit changes nothing.
    bill.L.edit();
    bill.L.setValue("TEMPPRODID", "D");
    bill.L.cancel();
    expectIndexMatches(bill);
    EXPECT_EQ(bill.index->checkSub().count("D"), 0);

    // A deleted line frees its product at once.
    bill.L.last();
    bill.L.deleteRecord();
    expectIndexMatches(bill);
    EXPECT_EQ(bill.index->checkSub().count("B"), 0);

    // Back to the lines as loaded (nothing: the lines were opened empty).
    bill.L.cancelUpdates();
    expectIndexMatches(bill);
    EXPECT_EQ(bill.index->checkSub().size(), 0);

    // Another bill loaded.
    auto row = [&](const char* key, const char* code) {
        QVariantList v;
        for (int f = 0; f < bill.L.fieldCount(); ++f) {
            Field& field = bill.L.fieldAt(f);
            if (field.isCalculated())
                continue;
            v.append(field.name() == "KEYINTIME"        ? QVariant(key)
                         : field.name() == "TEMPPRODID" ? QVariant(code)
                                                        : QVariant());
        }
        return v;
    };
    bill.L.open(QList<QVariantList>{row("x1", "P"), row("x2", "Q"), row("x3", "P")});
    expectIndexMatches(bill);
    bill.L.first();
    EXPECT_TRUE(bill.index->isRepeatedProduct("P"));  // the bill held it twice already
    EXPECT_TRUE(bill.index->isRepeatedProduct("Q"));
    // Record 2 is the one holding Q, so Q is its own product and not a repetition, while P is on
    // the first and third lines.
    bill.L.setRecNo(2);
    EXPECT_FALSE(bill.index->isRepeatedProduct("Q"));
    EXPECT_TRUE(bill.index->isRepeatedProduct("P"));

    // The index taken while a line is being edited counts that line as stored.
    bill.L.edit();
    bill.L.setValue("TEMPPRODID", "Z");
    // Rebuilds the index in the middle of an edit, which must use the stored Q and not the Z typed
    // into the open line.
    bill.index->refresh();
    EXPECT_EQ(bill.index->checkSub().count("Q"), 1);
    EXPECT_EQ(bill.index->checkSub().count("Z"), 0);
    bill.L.cancel();
    expectIndexMatches(bill);

    // Lines edited after a save, then cancelled: back to the lines as saved.
    bill.L.mergeChangeLog();
    bill.L.edit();
    bill.L.setValue("TEMPPRODID", "R");
    bill.L.post();
    bill.addLine("x4", "S", 1, 1);
    bill.L.cancelUpdates();
    expectIndexMatches(bill);
    EXPECT_EQ(bill.index->checkSub().count("R"), 0);
    EXPECT_EQ(bill.index->checkSub().count("S"), 0);
    EXPECT_EQ(bill.index->checkSub().count("Q"), 1);

    // Closing the lines empties it.
    bill.L.close();
    EXPECT_EQ(bill.index->checkSub().size(), 0);
}

// With INPDLINE 0 the check is switched off: A is already on the bill and the new line has another
// key, yet it is not reported as repeated.
TEST(CheckSubIndexTest, WithoutTheSettingNoProductIsRepeated)
{
    Bill bill(0, 0, 0.05, /*inpdline=*/0);
    bill.addLine("k1", "A", 1, 1);
    bill.L.append();
    bill.L.setValue("KEYINTIME", "k2");
    EXPECT_FALSE(bill.index->isRepeatedProduct("A"));
}

// Disabling the controls must not cut off the index. The five lines carry P0, P1, P2, P0, P1, and
// deleting the first leaves one P0, two P1 and one P2.
TEST(CheckSubIndexTest, KeptThroughLinesPostedWithControlsDisabled)
{
    Bill bill;
    bill.L.disableControls();
    for (int i = 0; i < 5; ++i)
        bill.addLine(QString::number(i), QStringLiteral("P%1").arg(i % 3), 1, 1);
    bill.L.first();
    bill.L.deleteRecord();
    bill.L.enableControls();
    expectIndexMatches(bill);
}

}  // namespace
}  // namespace tovra::bill

namespace tovra::bill {
namespace {

// ---- limits on what a line holds ---------------------------------------------------------------

// What a typed value, or the product of two, may not be: infinite or undefined, or beyond what
// the cells and the total boxes show. Each is refused with its own text and the line keeps what
// it held before.
TEST(LineLimits, ValuesBeyondWhatALineShowsAreRefusedAndNothingOfThemIsKept)
{
    const struct {
        const char* what;
        const char* field;
        QVariant value;
        // The expected text is built by the same function the rules use, from the field's caption,
        // the limit and the refused value.
        QString message;  // empty: the store's own refusal (ConversionError)
    } cases[] = {
        {"a quantity of 1e308", "V_QTY", 1e308, LineRules::beyondText("數量", LineRules::kLargestQuantity, 1e308)},
        {"a scan in the quantity", "V_QTY", 4712001000458.0,
         LineRules::beyondText("數量", LineRules::kLargestQuantity, 4712001000458.0)},
        {"a negative quantity beyond", "V_QTY", -1e7, LineRules::beyondText("數量", LineRules::kLargestQuantity, -1e7)},
        {"a price beyond", "V_PRICE", 1e11, LineRules::beyondText("單價", LineRules::kLargestAmount, 1e11)},
        {"a list price beyond", "B_PRICE", 2e10, LineRules::beyondText("折前單價", LineRules::kLargestAmount, 2e10)},
        {"an infinite quantity", "V_QTY", std::numeric_limits<double>::infinity(), {}},
        {"an undefined price", "V_PRICE", std::numeric_limits<double>::quiet_NaN(), {}},
        {"an infinite text", "V_QTY", QStringLiteral("inf"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bill b;
        b.addLine("k1", "A1", 2, 10);
        b.L.edit();
        // Set in both handlers, so an assignment that passes without an exception fails the check
        // after the try block.
        bool refused = false;
        try {
            b.L.setValue(QString::fromLatin1(c.field), c.value);
        } catch (const Abort&) {
            refused = true;
            // A finite value beyond the limit brings its own message and Abort, whereas infinity
            // and undefined values are turned down by the record set with ConversionError.
            EXPECT_EQ(b.ui.texts(), QStringList{c.message});
        } catch (const ConversionError&) {
            refused = true;
            EXPECT_TRUE(c.message.isEmpty());
        }
        EXPECT_TRUE(refused);
        // The refused value must not have reached the amount either: it stays 2 x 10 = 20, and the
        // line can still be posted with it.
        EXPECT_DOUBLE_EQ(b.line("V_QTY"), 2);
        EXPECT_DOUBLE_EQ(b.line("AMT"), 20);
        b.L.post();
        EXPECT_DOUBLE_EQ(b.header("TOTAL_AMT"), 20);
    }
}

// Quantity and price are each within their limits, but 9,000,000 x 2000 = 18,000,000,000 is more
// than a line's amount may be. This can be judged only once both are known, so it is the post that
// refuses.
TEST(LineLimits, AQuantityAndAPriceThatMultiplyPastALinesAmountAreNotStored)
{
    Bill b;
    b.L.append();
    b.L.setValue("KEYINTIME", "k1");
    b.L.setValue("UNITNAME", "個");
    b.L.setValue("V_UNIT", "個");
    b.ui.answer(true);  // 9,000,000 pieces is more than usual: the clerk says it is right
    b.L.setValue("V_QTY", 9'000'000.0);
    b.L.setValue("B_PRICE", 2000.0);
    EXPECT_THROW(b.L.post(), Abort);
    EXPECT_TRUE(b.L.isEditing());
    // Only the last text is compared, because the question about the large quantity comes into the
    // log as well.
    EXPECT_EQ(b.ui.texts().last(), LineRules::beyondText("金額", LineRules::kLargestAmount, 18e9));
    // The refused line must not count in the header: its total is either still unwritten or zero.
    EXPECT_TRUE(b.H.field("TOTAL_AMT").isNull() || b.header("TOTAL_AMT") == 0);
}

// A quantity above what the unit usually comes in is asked about once, and Enter (No) keeps the
// line in editing; a quantity the clerk confirmed is not asked about again.
TEST(LineLimits, AnImplausibleQuantityIsAskedAboutOnceBeforeTheLineIsStored)
{
    Bill b;
    // Gives 箱 a limit of its own; 個 has no entry here and is held to 10000.
    b.settings.QTY_PLAUSIBLE_BY_UNIT.insert("箱", 200);
    const struct {
        const char* unit;
        double qty;
        // The limit itself is still plausible: 10000 個 and 200 箱 pass, one more is asked about.
        bool asked;
    } cases[] = {{"個", 10000, false}, {"個", 10001, true}, {"箱", 200, false}, {"箱", 201, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.qty));
        // The bill is shared by the four cases, so the log is emptied to count the questions of
        // one case at a time.
        b.ui.clear();
        b.L.append();
        b.L.setValue("KEYINTIME", QString::fromUtf8(c.unit) + QString::number(c.qty));
        b.L.setValue("UNITNAME", "個");
        b.L.setValue("V_UNIT", QString::fromUtf8(c.unit));
        b.L.setValue("V_QTY", c.qty);
        b.L.setValue("B_PRICE", 1.0);
        if (!c.asked) {
            b.L.post();
            EXPECT_TRUE(b.ui.questions().isEmpty());
            continue;
        }
        const QString question = LineRules::implausibleQuantityText(c.qty, QString::fromUtf8(c.unit),
                                                                    b.settings.plausibleQuantity(c.unit));
        // Answering No makes the post throw Abort and leaves the line open; the second post asks
        // again, as nothing was confirmed, and Yes stores it.
        b.ui.answer(false);
        EXPECT_THROW(b.L.post(), Abort);
        EXPECT_TRUE(b.L.isEditing());
        b.ui.answer(true);
        b.L.post();
        // Two identical entries, one for the refused post and one for the confirmed post.
        EXPECT_EQ(b.ui.questions(), QStringList(2, question));
        b.L.edit();
        b.L.post();  // the same quantity again: not asked
        EXPECT_EQ(b.ui.questions().size(), 2);
    }
}

}  // namespace
}  // namespace tovra::bill
