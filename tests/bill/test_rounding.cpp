/*
 * Pins down how numbers are rounded, written as text and read from a QVariant. Two tables feed the
 * parameterized tests, one run per row, while the half-to-even check loops over a table of its
 * own. RoundToInt and roundHalfEven part ways on ties: 2.5 gives 3 in the first and 2 in the
 * second.
 */
#include "bill/rounding.h"

#include "bill/qt_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace tovra::bill {
namespace {

struct RoundCase {
    double in;
    double out;
};
// Found by gtest through the argument's namespace. With 17 significant digits 0.49999999999999994
// is not printed as 0.5, so a failing row can be told from its neighbour.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << std::setprecision(17) << c.in; }

class RoundToIntTest : public ::testing::TestWithParam<RoundCase> { };

TEST_P(RoundToIntTest, RoundsHalfAwayFromZero)
{
    const RoundCase c = GetParam();
    const double r = RoundToInt(c.in);
    EXPECT_EQ(r, c.out) << "RoundToInt(" << c.in << ")";
    // -0.0 == 0 holds, so the comparison above would let a negative zero through; the sign bit is
    // what tells them apart for an input such as -0.4.
    EXPECT_FALSE(std::signbit(r) && r == 0) << "negative zero for " << c.in;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoundToIntTest,
    ::testing::Values(RoundCase{2.5, 3}, RoundCase{-2.5, -3}, RoundCase{0.5, 1}, RoundCase{-0.5, -1}, RoundCase{1.5, 2},
                      RoundCase{1.49, 1}, RoundCase{0.49, 0}, RoundCase{-1.49, -1}, RoundCase{0, 0}, RoundCase{-0.4, 0},
                      RoundCase{42.85, 43}, RoundCase{100.005, 100},
                      // The largest double below 0.5: adding 0.5 and flooring would give 1.
                      RoundCase{0.49999999999999994, 0},
                      // 2^52 + 1 has no fraction; adding 0.5 would round it to an even neighbour.
                      RoundCase{4503599627370497.0, 4503599627370497.0},
                      // Beyond the 32-bit range the total must survive, not become 0 or wrap.
                      RoundCase{2147483647.5, 2147483648.0}, RoundCase{-2147483648.5, -2147483649.0},
                      RoundCase{3000000000.4, 3000000000.0}, RoundCase{-5000000000.6, -5000000001.0},
                      RoundCase{1e15 + 0.5, 1e15 + 1}, RoundCase{1e20, 1e20}));

TEST(RoundToInt, NonFiniteIsNotHidden)
{
    // NaN is unequal even to itself, so it needs isnan where infinity can be compared directly.
    EXPECT_TRUE(std::isnan(RoundToInt(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundToInt(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST(WholeNumberText, WritesBeyondThirtyTwoBitsAndNoNegativeZero)
{
    EXPECT_EQ(WholeNumberText(RoundToInt(3000000000.4)), QStringLiteral("3000000000"));
    EXPECT_EQ(WholeNumberText(RoundToInt(-0.2)), QStringLiteral("0"));
    // Passed in without RoundToInt, so the text function has to drop the sign of a negative zero
    // by itself.
    EXPECT_EQ(WholeNumberText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(WholeNumberText(-25), QStringLiteral("-25"));
}

struct ReadCase {
    QVariant in;
    std::optional<double> out;
};
void PrintTo(const ReadCase& c, std::ostream* os) { PrintTo(c.in, os); }

class ReadNumberTest : public ::testing::TestWithParam<ReadCase> { };

TEST_P(ReadNumberTest, EmptyStaysDistinctFromZero)
{
    const ReadCase& c = GetParam();
    // An optional without a value differs from one holding 0.0, so a blank text read as 0 fails
    // here.
    EXPECT_EQ(OptionalNumber(c.in), c.out);
    // The same input through the other reader: null, blank and "abc" become 0, while "-2.5" stays
    // -2.5.
    EXPECT_EQ(NumberOrZero(c.in), c.out.value_or(0.0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadNumberTest,
    ::testing::Values(ReadCase{QVariant(), std::nullopt}, ReadCase{QVariant(QString()), std::nullopt},
                      ReadCase{QVariant(QStringLiteral("  ")), std::nullopt},
                      ReadCase{QVariant(QStringLiteral("abc")), std::nullopt},
                      ReadCase{QVariant(QStringLiteral("30")), 30.0}, ReadCase{QVariant(QStringLiteral("-2.5")), -2.5},
                      ReadCase{QVariant(0.0), 0.0}, ReadCase{QVariant(95), 95.0}, ReadCase{QVariant(12.5), 12.5}));

// Halves to even is the rounding of the save's cost test, not of money: the same halves that
// RoundToInt takes away from zero go to the even neighbour here.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    // 1.5 and 2.5 both end at 2, one going up and the other down; 0.6 and 0.4 are no ties and go
    // to the nearest whole number.
    const RoundCase cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {0.6, 1}, {0.4, 0}, {-0.4, 0}};
    for (const RoundCase& c : cases) {
        const double r = roundHalfEven(c.in);
        EXPECT_EQ(r, c.out) << "roundHalfEven(" << c.in << ")";
        EXPECT_FALSE(std::signbit(r) && r == 0) << "negative zero for " << c.in;
    }
}

}  // namespace
}  // namespace tovra::bill
