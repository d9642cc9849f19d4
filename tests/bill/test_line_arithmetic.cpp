/*
 * Checks how a bill line's price, amount, cost and margin are worked out, first rule by rule and
 * then chained. The table tests hand plain inputs to one rule and compare its result, where an
 * empty optional means that the field is not assigned and keeps its value. The LineCascade tests
 * go through LineFixture, where assigning one field sets off the rules that depend on it: V_UNIT
 * gives B_PRICE, which gives V_PRICE, which gives AMT. Posting then converts the line to base
 * units and derives cost, margin, new stock and tax-free amount from them.
 */
#include "bill/line_arithmetic.h"

#include "bill/line_fixture.h"
#include "bill/qt_print.h"

#include <gtest/gtest.h>

namespace tovra::bill {
namespace {

using test::LineFixture;
using opt = std::optional<double>;

// Base unit 個, pack-1 打 of 12, pack-2 箱 of 4 打 (48 個).
LineUnits dozenAndCase() { return {QStringLiteral("個"), QStringLiteral("打"), 12, QStringLiteral("箱"), 4}; }

// Codes other than 0 and 1, negative ones included, fall to Other, in which the amount, unit and
// cost rules assign nothing.
TEST(LookupMode, FromProdCode)
{
    EXPECT_EQ(LookupModeFromProdCode(0), LookupMode::PackUnit);
    EXPECT_EQ(LookupModeFromProdCode(1), LookupMode::SalesPackage);
    EXPECT_EQ(LookupModeFromProdCode(2), LookupMode::Other);
    EXPECT_EQ(LookupModeFromProdCode(-1), LookupMode::Other);
}

// --- amount and discount ----------------------------------------------------

TEST(AmountRule, QuantityTimesPriceUnroundedInBothLookupModesOnly)
{
    EXPECT_EQ(AmountRule({LookupMode::PackUnit, 3, 180}).amt, opt(540));
    // 3 x 33.335 keeps its third decimal here; rounding is left to the posting, where it depends
    // on TOTAL_KIND.
    EXPECT_DOUBLE_EQ(*AmountRule({LookupMode::SalesPackage, 3, 33.335}).amt, 100.005);
    EXPECT_EQ(AmountRule({LookupMode::Other, 3, 180}).amt, std::nullopt);
    // No assignment at all, rather than an assignment of zero, so an amount already in the line
    // survives.
    EXPECT_TRUE(AmountRule({LookupMode::Other, 3, 180}).assignments().isEmpty());
}

struct DiscountCase {
    double bPrice;
    // Optional because an empty discount and a discount of 0 have opposite meanings: full price
    // against nothing to pay.
    opt uDis;
    double vPrice;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; otherwise a failing case would be printed as raw bytes.
void PrintTo(const DiscountCase& c, std::ostream* os) { *os << "B_PRICE " << c.bPrice << " U_DIS " << OptText(c.uDis); }
class DiscountRuleTest : public ::testing::TestWithParam<DiscountCase> { };

TEST_P(DiscountRuleTest, PriceAfterDiscount)
{
    const DiscountCase c = GetParam();
    const DiscountRuleResult r = DiscountRule({c.bPrice, c.uDis});
    EXPECT_DOUBLE_EQ(r.vPrice, c.vPrice);
    // The rule sets V_PRICE alone. AMT follows from the cascade that this assignment starts, not
    // from the rule.
    ASSERT_EQ(r.assignments().size(), 1);
    EXPECT_EQ(r.assignments().first().field, QStringLiteral("V_PRICE"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DiscountRuleTest,
                         ::testing::Values(DiscountCase{200, 90.0, 180}, DiscountCase{200, 100.0, 200},
                                           // empty U_DIS means no discount...
                                           DiscountCase{200, std::nullopt, 200},
                                           // ...but a U_DIS of 0 means nothing is paid
                                           DiscountCase{200, 0.0, 0}, DiscountCase{0, 90.0, 0},
                                           DiscountCase{33.3, 50.0, 16.65}));

TEST(LineCascade, DiscountThenQuantityGiveTheAmount)
{
    LineFixture line(LookupMode::PackUnit);
    line.assign("U_DIS", 90);
    // The discount is already in place, so this gives 200 x 90 / 100 = 180, and the quantity below
    // then makes 3 x 180 = 540.
    line.assign("B_PRICE", 200);
    EXPECT_EQ(line.number("V_PRICE"), 180);
    line.assign("V_QTY", 3);
    EXPECT_EQ(line.number("AMT"), 540);
}

TEST(LineCascade, NewLineDefaultsGiveAZeroPrice)
{
    // A new line sets V_QTY 1, then U_DIS 0 and B_PRICE 0.
    LineFixture line(LookupMode::PackUnit);
    line.assign("V_QTY", 1);
    line.assign("U_DIS", 0);
    line.assign("B_PRICE", 0);
    // The zero discount and zero price multiply to 0, and quantity 1 carries that into the amount,
    // so both fields end up holding a number.
    EXPECT_EQ(line.value("V_PRICE"), QVariant(0.0));
    EXPECT_EQ(line.value("AMT"), QVariant(0.0));
}

// --- unit -------------------------------------------------------------------

struct UnitCase {
    LookupMode mode;
    QString vUnit;
    // Empty when the unit matches none of the product's units, or when the lookup mode does not
    // price by unit.
    opt bPrice;
};
void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << "mode " << int(c.mode) << " unit \"" << c.vUnit.toStdString() << '"';
}
class UnitRuleTest : public ::testing::TestWithParam<UnitCase> { };

TEST_P(UnitRuleTest, PriceBeforeDiscountForTheUnit)
{
    const UnitCase& c = GetParam();
    // The base cost is 10 throughout. A pack-2 holds pack-1s, not base units, so its price is 10 x
    // 12 x 4 = 480.
    EXPECT_EQ(UnitRule({c.mode, c.vUnit, dozenAndCase(), 10}).bPrice, c.bPrice);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitRuleTest,
                         ::testing::Values(UnitCase{LookupMode::PackUnit, QStringLiteral("個"), 10.0},
                                           UnitCase{LookupMode::PackUnit, QStringLiteral("打"), 120.0},
                                           UnitCase{LookupMode::PackUnit, QStringLiteral("箱"), 480.0},
                                           UnitCase{LookupMode::PackUnit, QStringLiteral("盒"), std::nullopt},
                                           // exact text: a trailing blank is another unit
                                           UnitCase{LookupMode::PackUnit, QStringLiteral("打 "), std::nullopt},
                                           UnitCase{LookupMode::SalesPackage, QStringLiteral("打"), std::nullopt},
                                           UnitCase{LookupMode::Other, QStringLiteral("打"), std::nullopt}));

TEST(UnitRule, BaseUnitWinsWhenAPackHasTheSameName)
{
    // The base unit is compared first; matching the pack first would price the line at 120 instead
    // of 10.
    const LineUnits units{QStringLiteral("個"), QStringLiteral("個"), 12, QString(), 0};
    EXPECT_EQ(UnitRule({LookupMode::PackUnit, QStringLiteral("個"), units, 10}).bPrice, opt(10));
}

TEST(LineCascade, PackUnitPriceDoesNotDependOnQuantityAndCarriesTheDiscount)
{
    LineFixture line(LookupMode::PackUnit);
    const LineUnits u = dozenAndCase();
    // Loading puts a value in without running any rule, which is why the log checked at the end
    // begins with V_UNIT.
    line.load("UNITNAME", u.unitName);
    line.load("PACK1_NAME", u.pack1Name);
    line.load("PACK1_QTY", u.pack1Qty);
    line.load("PACK2_NAME", u.pack2Name);
    line.load("PACK2_QTY", u.pack2Qty);
    line.load("STD_COST", 10);
    line.load("U_DIS", 90);
    line.load("V_QTY", 5);
    line.assign("V_UNIT", QStringLiteral("打"));
    // 10 x 12 = 120 for one 打. The quantity of 5 enters at the amount: 120 less 10 % is 108, and 5
    // x 108 = 540.
    EXPECT_EQ(line.number("B_PRICE"), 120);
    EXPECT_EQ(line.number("V_PRICE"), 108);
    EXPECT_EQ(line.number("AMT"), 540);
    // Each field is written once and in dependency order; a repeated name would mean that a rule
    // had run again.
    EXPECT_EQ(line.log(), (QStringList{"V_UNIT", "B_PRICE", "V_PRICE", "AMT"}));
}

// --- cost and margins ------------------------------------------------------

struct CostCase {
    LookupMode mode;
    double stdCost;
    double salePrice;
    // The finished text with its percent sign, or empty when the mode leaves DISCOUNT alone.
    std::optional<QString> discount;
};
void PrintTo(const CostCase& c, std::ostream* os)
{
    *os << "mode " << int(c.mode) << " STD_COST " << c.stdCost << " SALE_PRICE " << c.salePrice;
}
class CostRuleTest : public ::testing::TestWithParam<CostCase> { };

TEST_P(CostRuleTest, MarginFigureWhileEditing)
{
    const CostCase& c = GetParam();
    EXPECT_EQ(CostRule({c.mode, c.stdCost, c.salePrice}).discount, c.discount);
}

// The two lookups divide differently: 30 / 40 is 75% as a share of the price, while (40 - 25) / 25
// is 60% as a mark-up. A zero divisor gives 100%. So does a zero sale price in the sales-package
// lookup, where the formula itself would give -100%.
INSTANTIATE_TEST_SUITE_P(Cases, CostRuleTest,
                         ::testing::Values(
                             // pack-unit lookup: cost as a share of the market price
                             CostCase{LookupMode::PackUnit, 30, 40, QStringLiteral("75%")},
                             CostCase{LookupMode::PackUnit, 1, 3, QStringLiteral("33%")},
                             CostCase{LookupMode::PackUnit, 2, 3, QStringLiteral("67%")},
                             CostCase{LookupMode::PackUnit, 0, 40, QStringLiteral("0%")},
                             CostCase{LookupMode::PackUnit, 30, 0, QStringLiteral("100%")},
                             // sales-package lookup: mark-up on cost
                             CostCase{LookupMode::SalesPackage, 25, 40, QStringLiteral("60%")},
                             CostCase{LookupMode::SalesPackage, 50, 40, QStringLiteral("-20%")},
                             CostCase{LookupMode::SalesPackage, 0, 40, QStringLiteral("100%")},
                             CostCase{LookupMode::SalesPackage, 25, 0, QStringLiteral("100%")},
                             CostCase{LookupMode::Other, 30, 40, std::nullopt}));

struct MarginCase {
    double salePrice;
    double stdCost;
    QString text;
};
void PrintTo(const MarginCase& c, std::ostream* os)
{
    *os << "SALE_PRICE " << c.salePrice << " STD_COST " << c.stdCost;
}
class GrossMarginTest : public ::testing::TestWithParam<MarginCase> { };

TEST_P(GrossMarginTest, WholePercentOfTheMarketPrice)
{
    const MarginCase& c = GetParam();
    EXPECT_EQ(GrossMarginText(c.salePrice, c.stdCost), c.text);
}

// The margin is (price - cost) / price, with 100% standing in when the price is 0. Halves round
// away from zero on both sides: 1 / 200 is 0.5% and shows as 1%, and -0.5% shows as -1%.
INSTANTIATE_TEST_SUITE_P(Cases, GrossMarginTest,
                         ::testing::Values(MarginCase{40, 30, "25%"}, MarginCase{0, 30, "100%"},
                                           MarginCase{40, 50, "-25%"}, MarginCase{200, 199, "1%"},
                                           MarginCase{200, 201, "-1%"}, MarginCase{3, 2.5, "17%"},
                                           // a hair below cost is 0%, never "-0%"
                                           MarginCase{40, 40.001, "0%"}, MarginCase{40, 0, "100%"}));

// --- line posting ----------------------------------------------------------

struct PostingCase {
    // Shown by PrintTo, so a failing row is known by its name.
    const char* name;
    LinePostingInput in;
    LinePostingResult out;
};
void PrintTo(const PostingCase& c, std::ostream* os) { *os << c.name; }

// Fills in what the pack-unit cases share and leaves the other members at their defaults, so a
// case spells out just what it is about.
LinePostingInput packLine(double vQty, double vPrice, const QString& unit)
{
    LinePostingInput in;
    in.mode = LookupMode::PackUnit;
    in.vQty = vQty;
    in.vPrice = vPrice;
    in.vUnit = unit;
    in.units = dozenAndCase();
    return in;
}

// The expected values are positional: amount, base quantity, base gift quantity, cost per base
// unit, margin, new stock, tax-free part per base unit, tax-free amount. Changing the member order
// of LinePostingResult would silently shift them.
std::vector<PostingCase> postingCases()
{
    std::vector<PostingCase> cases;
    {
        LinePostingInput in = packLine(3, 33.335, QStringLiteral("個"));
        in.totalKind = 1;
        // The cost stays at the line price of 33.335; it is not taken back from the rounded
        // amount, which would give 33.333.
        cases.push_back({"TotalKind1RoundsTheAmount", in, {100.0, 3.0, 0.0, 33.335, "100%", 3, std::nullopt, 0}});
    }
    {
        LinePostingInput in = packLine(3, 120, QStringLiteral("打"));
        in.vGiveQty = 1;
        in.oldQty = 100;
        in.salePrice = 15;
        // 3 dozen are 36 pieces and the gift dozen 12. The cost is 360 / 36 = 10 and the margin
        // (15 - 10) / 15 = 33%. Stock goes from 100 to 136, so the gift is not counted in it.
        cases.push_back({"Pack1", in, {360.0, 36.0, 12.0, 10.0, "33%", 136, std::nullopt, 0}});
    }
    {
        LinePostingInput in = packLine(2, 480, QStringLiteral("箱"));
        in.vGiveQty = 0.5;
        // Half a case as a gift becomes 24 pieces, so gift quantities need not be whole. The cost
        // is 960 / 96 = 10.
        cases.push_back({"Pack2IsFortyEight", in, {960.0, 96.0, 24.0, 10.0, "100%", 96, std::nullopt, 0}});
    }
    {
        // An unknown unit keeps the stored base figures; the margin uses the stored cost.
        LinePostingInput in = packLine(2, 480, QStringLiteral("盒"));
        // The stored base quantity still moves the stock, 3 + 7 = 10, although no conversion was
        // possible.
        in.qty = 7;
        in.giveQty = 1;
        in.stdCost = 30;
        in.salePrice = 40;
        in.oldQty = 3;
        cases.push_back({"UnknownUnitKeepsBaseFigures",
                         in,
                         {960.0, std::nullopt, std::nullopt, std::nullopt, "25%", 10, std::nullopt, 0}});
    }
    {
        // A gift-only line has no base quantity to spread the price over.
        LinePostingInput in = packLine(0, 120, QStringLiteral("打"));
        in.vGiveQty = 2;
        in.stdCost = 10;
        // The cost is written as 0 over the stored 10, instead of dividing by zero, and the gift
        // of 24 leaves the new stock at 0.
        cases.push_back({"ZeroQuantityGivesZeroCost", in, {0.0, 0.0, 24.0, 0.0, "100%", 0, std::nullopt, 0}});
    }
    {
        LinePostingInput in = packLine(3, 120, QStringLiteral("打"));
        // A pack size of 0 makes the base quantity 0, which would be the divisor of the cost; the
        // amount of 360 does not depend on it.
        in.units.pack1Qty = 0;
        cases.push_back({"ZeroPackSizeGivesZeroCost", in, {360.0, 0.0, 0.0, 0.0, "100%", 0, std::nullopt, 0}});
    }
    {
        LinePostingInput in;
        in.mode = LookupMode::SalesPackage;
        in.vQty = 2;
        in.vPrice = 150;
        in.packQty = 6;
        in.vGiveQty = 1;
        in.salePrice = 40;
        // Conversion uses PACK_QTY here: 2 x 6 = 12 pieces and 6 as a gift. The cost is 300 / 12 =
        // 25, and the margin of 37.5% rounds to 38%.
        cases.push_back({"SalesPackage", in, {300.0, 12.0, 6.0, 25.0, "38%", 12, std::nullopt, 0}});
    }
    {
        // TOTAL_KIND 2 keeps the stored amount, and the cost follows that amount.
        LinePostingInput in;
        in.mode = LookupMode::SalesPackage;
        in.totalKind = 2;
        in.vQty = 2;
        // A price that disagrees with the amount on purpose: costing from it would give 2 x 999 /
        // 12 = 166.5, not 25.
        in.vPrice = 999;
        in.amt = 300;
        in.packQty = 6;
        cases.push_back(
            {"SalesPackageCostFromStoredAmount", in, {std::nullopt, 12.0, 0.0, 25.0, "100%", 12, std::nullopt, 0}});
    }
    {
        LinePostingInput in;
        in.mode = LookupMode::SalesPackage;
        in.vQty = 2;
        in.vPrice = 150;
        in.packQty = 0;
        cases.push_back({"SalesPackageOfNothingGivesZeroCost", in, {300.0, 0.0, 0.0, 0.0, "100%", 0, std::nullopt, 0}});
    }
    {
        LinePostingInput in = packLine(10, 12.5, QStringLiteral("個"));
        in.taxKind = kTaxExemptKind;
        // This figure must be overwritten: on an exempt line the whole cost of 12.5 is tax-free,
        // so 10 pieces give 125.
        in.freeTax = 3;
        cases.push_back({"TaxExemptLine", in, {125.0, 10.0, 0.0, 12.5, "100%", 10, 12.5, 125}});
    }
    {
        // A taxable product keeps its own tax-free part per base unit.
        LinePostingInput in = packLine(10, 12.5, QStringLiteral("個"));
        in.taxKind = QStringLiteral("應稅");
        in.freeTax = 2;
        // The tax-free part of 2 is left unassigned but still used, giving 10 x 2 = 20.
        cases.push_back({"TaxableLineKeepsFreeTax", in, {125.0, 10.0, 0.0, 12.5, "100%", 10, std::nullopt, 20}});
    }
    {
        // Other lookup mode: no conversion, no margin; stock and tax-free part still follow.
        LinePostingInput in;
        in.mode = LookupMode::Other;
        in.vQty = 4;
        in.vPrice = 5;
        // Stock and the tax-free amount go by this stored quantity, not by V_QTY: 1 + 10 = 11 and
        // 10 x 12.5 = 125. The amount is still 4 x 5 = 20, although AmountRule gives none in this
        // mode.
        in.qty = 10;
        in.stdCost = 12.5;
        in.salePrice = 40;
        in.oldQty = 1;
        in.taxKind = kTaxExemptKind;
        cases.push_back(
            {"OtherLookupMode", in, {20.0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 11, 12.5, 125}});
    }
    return cases;
}

class LinePostingTest : public ::testing::TestWithParam<PostingCase> { };

TEST_P(LinePostingTest, Fields)
{
    const PostingCase& c = GetParam();
    const LinePostingResult r = LinePosting(c.in);
    // Comparing optionals also catches a field assigned where none was expected, not just a wrong
    // number.
    EXPECT_EQ(r.amt, c.out.amt);
    EXPECT_EQ(r.qty, c.out.qty);
    EXPECT_EQ(r.giveQty, c.out.giveQty);
    EXPECT_EQ(r.stdCost, c.out.stdCost);
    EXPECT_EQ(r.discount, c.out.discount);
    EXPECT_EQ(r.newQty, c.out.newQty);
    EXPECT_EQ(r.freeTax, c.out.freeTax);
    EXPECT_EQ(r.freeAmt, c.out.freeAmt);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinePostingTest, ::testing::ValuesIn(postingCases()));

TEST(LinePosting, TotalKindZeroKeepsTheFraction)
{
    LinePostingInput in = packLine(3, 33.335, QStringLiteral("個"));
    in.totalKind = 0;
    // The same line with TOTAL_KIND 1 posts 100, as in the first posting case.
    EXPECT_DOUBLE_EQ(*LinePosting(in).amt, 100.005);
}

TEST(LinePosting, AssignmentsInStepOrder)
{
    LinePostingInput in = packLine(3, 120, QStringLiteral("打"));
    // An exempt line is used because a taxable one assigns no FREE_TAX, and the list would then
    // not show the full order.
    in.taxKind = kTaxExemptKind;
    QStringList fields;
    for (const FieldAssignment& a : LinePosting(in).assignments())
        fields << a.field;
    EXPECT_EQ(fields,
              (QStringList{"AMT", "QTY", "give_qty", "STD_COST", "DISCOUNT", "NEW_QTY", "FREE_TAX", "FREE_AMT"}));
}

TEST(LineCascade, PostingReplacesTheCostRuleFigureByTheGrossMargin)
{
    // The STD_COST assignment sets off the cost rule (75% in the pack-unit
    // lookup); the margin step that follows must win.
    LineFixture line(LookupMode::PackUnit);
    line.load("UNITNAME", QStringLiteral("個"));
    line.load("V_UNIT", QStringLiteral("個"));
    line.load("SALE_PRICE", 40);
    line.load("V_QTY", 2);
    line.load("V_PRICE", 30);
    line.post();
    EXPECT_EQ(line.text("DISCOUNT"), QStringLiteral("25%"));
    const QStringList& log = line.log();
    // The first DISCOUNT is the cost rule's 30 / 40 = 75%, set off by STD_COST, and the second is
    // the margin (40 - 30) / 40 = 25%. Writing the margin before the cost would leave 75% in the
    // line.
    EXPECT_EQ(log.mid(log.indexOf("STD_COST"), 3), (QStringList{"STD_COST", "DISCOUNT", "DISCOUNT"}));
    EXPECT_EQ(line.number("STD_COST"), 30);
    EXPECT_EQ(line.number("QTY"), 2);
}

TEST(LineCascade, PackLineFromUnitChoiceToPosting)
{
    // Choosing the pack-1 unit prices the line at 120 whatever V_QTY is; the
    // posting brings the cost back to 10 a base unit over 36 base units.
    LineFixture line(LookupMode::PackUnit);
    const LineUnits u = dozenAndCase();
    line.load("UNITNAME", u.unitName);
    line.load("PACK1_NAME", u.pack1Name);
    line.load("PACK1_QTY", u.pack1Qty);
    line.load("STD_COST", 10);
    // A quantity other than the final one is set first, so a unit price that wrongly took it in
    // would show as 840.
    line.assign("V_QTY", 7);
    line.assign("V_UNIT", QStringLiteral("打"));
    EXPECT_EQ(line.number("B_PRICE"), 120);
    line.assign("V_QTY", 3);
    line.post();
    // No discount was loaded, and an empty U_DIS leaves the price at the full 120.
    EXPECT_EQ(line.number("V_PRICE"), 120);
    EXPECT_EQ(line.number("QTY"), 36);
    EXPECT_EQ(line.number("STD_COST"), 10);
    EXPECT_EQ(line.number("AMT"), 360);
}

// --- edit guard ------------------------------------------------------------

TEST(LineEditGuard, RefusesWhileTheHeaderIsOnlyViewed)
{
    // A returned Refusal carries the text for the user; an empty result means that the edit may go
    // ahead.
    EXPECT_EQ(LineEditGuard(false), Refusal{QStringLiteral("請先進入修改模式...!")});
    EXPECT_EQ(LineEditGuard(true), std::nullopt);
}

}  // namespace
}  // namespace tovra::bill
