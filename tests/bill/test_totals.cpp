/*
 * Feeds fixed figures to the bill's arithmetic (totals, discount, surplus, net cost, line posting)
 * and compares the results with amounts worked out by hand, without a window or a database. Rows
 * of a case table go through INSTANTIATE_TEST_SUITE_P into a TEST_P body, which calls the function
 * under test once per row, and the PrintTo overloads name the row when it fails. Single tests
 * cover what a table shows badly: the order of assignments, or two calculations in a row. An empty
 * optional and a zero are different results throughout: empty means the field gets no new value,
 * zero means it is set to 0.
 */
#include "bill/totals.h"

#include "bill/qt_print.h"

#include <gtest/gtest.h>

namespace tovra::bill {
namespace {

using opt = std::optional<double>;

// Rows are written as brace lists, so the order of the fields here is the order of the columns in
// totalsCases(). The nested input reads: tax kind, sum of the lines, tax-free sum, tax rate,
// percentage payable.
struct TotalsCase {
    const char* name;
    RecalcTotalsInput in;
    // A plain double, because the tax-free amount comes out for every tax kind, even an unknown
    // one. The four optionals below are empty when no tax kind applies.
    double tfreeAmt;
    opt totalMoney;
    opt totalAmt;
    opt totalTax;
    opt totalDiscount;
};
// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of its
// type. Without it a failed row would be shown as raw bytes.
void PrintTo(const TotalsCase& c, std::ostream* os) { *os << c.name; }

// In every row with a tax kind, subtotal, tax and tax-free amount add up to the total, and a new
// row should keep that. Tax added: 1000 - 100 = 900, tax 45, total 900 + 45 + 100 = 1045. Tax
// included: the total stays 1000 and splits into 857 + 43 + 100.
std::vector<TotalsCase> totalsCases()
{
    // Tax kinds are text codes. A null string and an unlisted code such as "3" behave alike: the
    // totals stay empty and only the tax-free amount is rounded.
    const QString added = QStringLiteral("0");
    const QString included = QStringLiteral("1");
    const QString free = QStringLiteral("2");
    return {
        {"AddedOnTop", {added, 100.0, std::nullopt, 0.05, 100.0}, 0, 105.0, 100.0, 5.0, 0.0},
        // the tax-free part bears no tax and is added back
        {"AddedWithTaxFreePart", {added, 1000.0, 100.0, 0.05, 100.0}, 100, 1045.0, 900.0, 45.0, 0.0},
        // line sums are rounded before the tax: 100.5 -> 101, tax R(5.05) = 5
        {"AddedRoundsTheSumFirst", {added, 100.5, std::nullopt, 0.05, 100.0}, 0, 106.0, 101.0, 5.0, 0.0},
        {"AddedWithEmptyTaxRate", {added, 100.0, std::nullopt, 0.0, 100.0}, 0, 100.0, 100.0, 0.0, 0.0},
        // 900 / 1.05 = 857.14 -> 857; tax R(42.85) = 43; subtotal takes the rest
        {"IncludedWithTaxFreePart", {included, 1000.0, 100.0, 0.05, 100.0}, 100, 1000.0, 857.0, 43.0, 0.0},
        {"IncludedPlain", {included, 105.0, std::nullopt, 0.05, 100.0}, 0, 105.0, 100.0, 5.0, 0.0},
        {"IncludedWithEmptyTaxRate", {included, 100.0, std::nullopt, 0.0, 100.0}, 0, 100.0, 100.0, 0.0, 0.0},
        // the tax-free amount is the whole rounded sum, whatever the lines said
        {"TaxFree", {free, 99.6, 10.0, 0.05, 100.0}, 100, 100.0, 0.0, 0.0, 0.0},
        {"NoTaxKindOnlyTaxFreeAmount",
         {QString(), 500.0, 20.4, 0.05, 95.0},
         20,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"UnknownTaxKindIsNone",
         {QStringLiteral("3"), 500.0, 20.6, 0.05, 95.0},
         21,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        // after the last line is deleted both sums are empty: the totals become 0
        {"EmptiedBillAdded", {added, std::nullopt, std::nullopt, 0.05, 95.0}, 0, 0.0, 0.0, 0.0, 0.0},
        {"EmptiedBillIncluded", {included, std::nullopt, std::nullopt, 0.05, 95.0}, 0, 0.0, 0.0, 0.0, 0.0},
        {"EmptiedBillFree", {free, std::nullopt, std::nullopt, 0.05, 95.0}, 0, 0.0, 0.0, 0.0, 0.0},
        // totals beyond 2^31 survive the rounding
        {"BeyondThirtyTwoBits",
         {added, 3000000000.4, std::nullopt, 0.05, 100.0},
         0,
         3150000000.0,
         3000000000.0,
         150000000.0,
         0.0},
        {"Discount95", {free, 1000.0, std::nullopt, 0.05, 95.0}, 1000, 1000.0, 0.0, 0.0, 50.0},
        {"Discount100", {free, 1000.0, std::nullopt, 0.05, 100.0}, 1000, 1000.0, 0.0, 0.0, 0.0},
        // an empty IDISCOUNT means no discount, not a discount of the whole bill
        {"DiscountEmpty", {free, 1000.0, std::nullopt, 0.05, std::nullopt}, 1000, 1000.0, 0.0, 0.0, 0.0},
        // the discount is taken from the total after tax: 95% of 1050 = 997.5 -> 998
        {"DiscountOnTaxedTotal", {added, 1000.0, std::nullopt, 0.05, 95.0}, 0, 1050.0, 1000.0, 50.0, 52.0},
    };
}

class RecalcTotalsTest : public ::testing::TestWithParam<TotalsCase> { };

// The amounts can be compared exactly because they are rounded to whole numbers. Comparing
// optional with optional also fails when a total is 0 where it should be empty, or the other way
// round.
TEST_P(RecalcTotalsTest, ByTaxKind)
{
    const TotalsCase& c = GetParam();
    const RecalcTotalsResult r = RecalcTotals(c.in);
    EXPECT_EQ(r.tfreeAmt, c.tfreeAmt);
    EXPECT_EQ(r.totalMoney, c.totalMoney);
    EXPECT_EQ(r.totalAmt, c.totalAmt);
    EXPECT_EQ(r.totalTax, c.totalTax);
    EXPECT_EQ(r.totalDiscount, c.totalDiscount);
}

// ValuesIn copies the rows, so the vector returned here need not outlive the call.
INSTANTIATE_TEST_SUITE_P(Cases, RecalcTotalsTest, ::testing::ValuesIn(totalsCases()));

// Compares the whole list, so a total without a value must be absent from it, not present with a
// null. The tax-free 20.4 is rounded to 20.
TEST(RecalcTotals, NoTaxKindAssignsOnlyTheTaxFreeAmount)
{
    const Assignments list = RecalcTotals({QString(), 500.0, 20.4, 0.05, 95.0}).assignments();
    EXPECT_EQ(list, (Assignments{{QStringLiteral("TFREE_AMT"), QVariant(20.0)}}));
}

// Kind "1" with a tax-free part and a discount gives a value to all five fields, so the complete
// order shows. Reordering them in assignments() fails here even if the amounts stay right.
TEST(RecalcTotals, AssignmentOrder)
{
    QStringList fields;
    for (const FieldAssignment& a : RecalcTotals({"1", 1000.0, 100.0, 0.05, 95.0}).assignments())
        fields << a.field;
    EXPECT_EQ(fields, (QStringList{"TFREE_AMT", "TOTAL_MONEY", "TOTAL_AMT", "TOTAL_TAX", "TOTAL_DISCOUNT"}));
}

// The discount going in is the percentage the customer still pays; the one coming out is an amount
// of money.
struct DiscountCase {
    double totalMoney;
    opt iDiscount;
    double discount;
};
// OptText is needed because std::optional has no stream operator, and iDiscount can be empty.
void PrintTo(const DiscountCase& c, std::ostream* os)
{
    *os << "TOTAL_MONEY " << c.totalMoney << " IDISCOUNT " << OptText(c.iDiscount);
}
class TotalDiscountTest : public ::testing::TestWithParam<DiscountCase> { };

// The payable part is rounded first and then taken from the total. For 1010 at 95 that is 959.5 ->
// 960, leaving 50; rounding the discount itself would give 50.5 -> 51.
TEST_P(TotalDiscountTest, PercentagePayable)
{
    const DiscountCase& c = GetParam();
    EXPECT_EQ(TotalDiscount(c.totalMoney, c.iDiscount), c.discount);
}

INSTANTIATE_TEST_SUITE_P(Cases, TotalDiscountTest,
                         ::testing::Values(DiscountCase{1000, 95.0, 50}, DiscountCase{1000, 100.0, 0},
                                           DiscountCase{1000, std::nullopt, 0},
                                           // a typed 0 pays nothing: the whole total is discount
                                           DiscountCase{1000, 0.0, 1000},
                                           // 97.5% of 999 = 974.025 -> 974
                                           DiscountCase{999, 97.5, 25},
                                           // 95% of 1010 = 959.5 -> 960, half away from zero
                                           DiscountCase{1010, 95.0, 50}, DiscountCase{0, 95.0, 0}));

// The surplus is the first value less the other three: 1000 - 50 - 200 - 30 = 720. In the last
// check 1000.5 becomes 1001 before 50 and 30.25 are taken off, which leaves 920.75.
TEST(Surplus, AllowanceRule)
{
    EXPECT_EQ(Surplus({1000, 50, 0, 30}), 920);
    EXPECT_EQ(Surplus({1000, 50, 0, 0}), 950);
    EXPECT_EQ(Surplus({1000, 50, 200, 30}), 720);
    // TOTAL_MONEY is rounded; the subtracted values are taken as they are.
    EXPECT_EQ(Surplus({1000.5, 50, 0, 30.25}), 920.75);
}

// A null value, an empty text and a text that is no number all go through NumberOrZero as 0, so
// the surplus stays 950. The text "30" counts as the number and gives 920.
TEST(Surplus, AllowanceThatIsNotANumberCountsAsZero)
{
    for (const QVariant& typed : {QVariant(), QVariant(QString()), QVariant(QStringLiteral("x"))})
        EXPECT_EQ(Surplus({1000, 50, 0, NumberOrZero(typed)}), 950) << typed.toString().toStdString();
    EXPECT_EQ(Surplus({1000, 50, 0, NumberOrZero(QStringLiteral("30"))}), 920);
}

struct TaxKindChangeCase {
    bool billListOpened;
    bool editing;
    int lines;
    bool recalcs;
};
void PrintTo(const TaxKindChangeCase& c, std::ostream* os)
{
    *os << "listOpened " << c.billListOpened << " editing " << c.editing << " lines " << c.lines;
}
class TaxKindChangeTest : public ::testing::TestWithParam<TaxKindChangeCase> { };

// All three conditions must hold: the list is open, the bill is being edited and it has at least
// one line. Each row that expects false breaks exactly one of them, so a dropped condition shows
// up as one failing row.
TEST_P(TaxKindChangeTest, TotalsFollowOnlyForAnEditedBillWithLines)
{
    const TaxKindChangeCase& c = GetParam();
    EXPECT_EQ(TaxKindChangeRecalcs(c.billListOpened, c.editing, c.lines), c.recalcs);
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxKindChangeTest,
                         ::testing::Values(TaxKindChangeCase{true, true, 1, true},
                                           TaxKindChangeCase{true, true, 0, false},
                                           TaxKindChangeCase{true, false, 3, false},
                                           TaxKindChangeCase{false, true, 3, false}));

TEST(TaxKindChange, WithLinesTheTotalsFollowTheNewKind)
{
    // 100 of lines at 5%: added on top 105, then switched to included.
    const RecalcTotalsResult before = RecalcTotals({"0", 100.0, std::nullopt, 0.05, 100.0});
    ASSERT_EQ(before.totalMoney, opt(105));
    ASSERT_TRUE(TaxKindChangeRecalcs(true, true, 2));
    // With the tax included the total stays at the line sum: 100 / 1.05 = 95.24 -> 95, tax 4.75 ->
    // 5, and the subtotal is the remaining 95.
    const RecalcTotalsResult after = RecalcTotals({"1", 100.0, std::nullopt, 0.05, 100.0});
    EXPECT_EQ(after.totalMoney, opt(100));
    EXPECT_EQ(after.totalAmt, opt(95));
    EXPECT_EQ(after.totalTax, opt(5));
}

// The input columns are: the header's tax kind, tax rate, cost, tax-free part per unit, stored net
// cost, quantity, and the line's own tax kind. An empty netCost expects no new net cost; an empty
// freeTax expects the line's tax-free part to be left alone.
struct NetCostCase {
    const char* name;
    NetCostInput in;
    opt netCost;
    opt freeTax;
    double freeAmt;
};
void PrintTo(const NetCostCase& c, std::ostream* os) { *os << c.name; }

// With tax included, only the part of the cost above the tax-free part is divided by 1.05: (110 -
// 5) / 1.05 + 5 = 105, and the tax-free amount is 5 * 2 = 10. An exempt line takes its net cost as
// the tax-free part, 100 * 10 = 1000, or the stored 7 when the header's kind yields no net cost, 7
// * 10 = 70.
std::vector<NetCostCase> netCostCases()
{
    const QString exempt = kTaxExemptKind;
    return {
        {"IncludedBacksOutTheTax", {"1", 0.05, 105, 0, 0, 10, QString()}, 100.0, std::nullopt, 0},
        {"AddedKeepsTheCost", {"0", 0.05, 105, 0, 0, 10, QString()}, 105.0, std::nullopt, 0},
        {"FreeKeepsTheCost", {"2", 0.05, 105, 0, 0, 10, QString()}, 105.0, std::nullopt, 0},
        {"OnlyTheTaxablePartCarriesTax", {"1", 0.05, 110, 5, 0, 2, QString()}, 105.0, std::nullopt, 10},
        {"OtherKindKeepsTheNetCost", {"", 0.05, 105, 1, 7, 3, QString()}, std::nullopt, std::nullopt, 3},
        {"ExemptLineTakesTheNetCostAsTaxFree", {"1", 0.05, 105, 0, 0, 10, exempt}, 100.0, 100.0, 1000},
        {"ExemptLineWithOtherKindUsesStoredNetCost", {"9", 0.05, 105, 0, 7, 10, exempt}, std::nullopt, 7.0, 70},
    };
}

class NetCostTest : public ::testing::TestWithParam<NetCostCase> { };

TEST_P(NetCostTest, ByHeaderTaxKind)
{
    const NetCostCase& c = GetParam();
    const NetCostResult r = NetCost(c.in);
    // Must be an ASSERT: if only the expected side had a value, the comparison below would
    // dereference an empty optional. The net cost is a quotient that is not rounded, hence the
    // comparison with a tolerance.
    ASSERT_EQ(r.netCost.has_value(), c.netCost.has_value());
    if (c.netCost) {
        EXPECT_DOUBLE_EQ(*r.netCost, *c.netCost);
    }
    EXPECT_EQ(r.freeTax, c.freeTax);
    EXPECT_DOUBLE_EQ(r.freeAmt, c.freeAmt);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetCostTest, ::testing::ValuesIn(netCostCases()));

TEST(NetCost, PostingAfterwardsGivesAnExemptLineItsCostAsTaxFree)
{
    // The header save sets FREE_TAX from the net cost, then posts the line,
    // whose posting sets it from STD_COST again.
    const NetCostResult prepared = NetCost({"1", 0.05, 105, 0, 0, 10, kTaxExemptKind});
    ASSERT_EQ(prepared.freeTax, opt(100));

    LinePostingInput post;
    post.mode = LookupMode::PackUnit;
    post.vQty = 10;
    post.vPrice = 105;
    post.vUnit = QStringLiteral("個");
    post.units.unitName = QStringLiteral("個");
    post.taxKind = kTaxExemptKind;
    // Handing in the prepared 100 shows that posting replaces it: the result is the full cost of
    // 105, and 105 * 10 = 1050 as the amount.
    post.freeTax = *prepared.freeTax;
    const LinePostingResult posted = LinePosting(post);
    EXPECT_EQ(posted.freeTax, opt(105));
    EXPECT_EQ(posted.freeAmt, 1050);
}

}  // namespace
}  // namespace tovra::bill
