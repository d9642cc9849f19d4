// The month's summary against sums made here from the stored rows: its totals, its providers,
// categories and days, and its biggest receipts; for the month and for the bills of a search,
// read with a few statements whatever the number of bills; and a summary on show follows the
// list.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <algorithm>
#include <cmath>

#include "bill/month_fixture.h"
#include "bill/month_summary.h"

using namespace tovra;
using tovra::bill::BillScope;
using tovra::bill::MonthFigures;
using tovra::bill::SummaryGroup;
using tovra::test::MonthFixture;
using tovra::test::StoredBill;
using tovra::test::StoredLine;

namespace {

double num(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }

// Sums are of doubles added in another order than the engine's: equal to the cent.
void expectMoney(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, 0.005 + std::abs(expected) * 1e-12) << what;
}

// What the summary of these bills must show, summed here.
void expectFigures(const MonthFigures& f, const QList<StoredBill>& bills, const QList<StoredLine>& lines,
                   const QHash<QString, QSet<QString>>& categoryNames)
{
    EXPECT_EQ(f.bills, bills.size());
    EXPECT_EQ(f.lines, lines.size());
    double amt = 0, tax = 0, free = 0, money = 0;
    QHash<QString, SummaryGroup> providers;
    QMap<QString, QPair<int, double>> days;
    for (const StoredBill& b : bills) {
        amt += num(b.amt);
        tax += num(b.tax);
        free += num(b.free);
        money += num(b.money);
        SummaryGroup& p = providers[b.provider];
        p.bills += 1;
        p.amount += num(b.money);
        p.tax += num(b.tax);
        if (!b.providerName.isEmpty())
            p.name = b.providerName;
        days[b.date].first += 1;
        days[b.date].second += num(b.money);
    }
    expectMoney(f.totalAmt, amt, "小計");
    expectMoney(f.totalTax, tax, "稅額");
    expectMoney(f.totalFree, free, "免稅額");
    expectMoney(f.totalMoney, money, "總計");

    ASSERT_EQ(f.providers.size(), providers.size());
    for (qsizetype i = 0; i < f.providers.size(); ++i) {
        const SummaryGroup& g = f.providers[i];
        SCOPED_TRACE(g.id.toStdString());
        ASSERT_TRUE(providers.contains(g.id));
        EXPECT_EQ(g.bills, providers[g.id].bills);
        expectMoney(g.amount, providers[g.id].amount, "provider's amount");
        expectMoney(g.tax, providers[g.id].tax, "provider's tax");
        EXPECT_EQ(g.name, providers[g.id].name);
        if (i > 0)
            EXPECT_GE(f.providers[i - 1].amount, g.amount) << "highest first";
    }

    QHash<QString, SummaryGroup> categories;
    for (const StoredLine& l : lines) {
        categories[l.category].lines += 1;
        categories[l.category].amount += num(l.amt);
    }
    ASSERT_EQ(f.categories.size(), categories.size());
    for (const SummaryGroup& g : f.categories) {
        SCOPED_TRACE(g.id.toStdString());
        ASSERT_TRUE(categories.contains(g.id));
        EXPECT_EQ(g.lines, categories[g.id].lines);
        expectMoney(g.amount, categories[g.id].amount, "category's amount");
        if (categoryNames.value(g.id).isEmpty())
            EXPECT_EQ(g.name, QString());
        else
            EXPECT_TRUE(categoryNames.value(g.id).contains(g.name)) << g.name.toStdString();
    }

    // The biggest: the bills' own amounts, highest first, none bigger left out.
    QList<double> amounts;
    for (const StoredBill& b : bills)
        amounts.append(num(b.money));
    std::sort(amounts.begin(), amounts.end(), std::greater<>());
    ASSERT_EQ(f.biggest.size(), std::min<qsizetype>(bill::MonthSummary::kBiggest, bills.size()));
    for (qsizetype i = 0; i < f.biggest.size(); ++i) {
        expectMoney(f.biggest[i].amount, amounts[i], "biggest receipt");
        const auto stored = std::find_if(bills.begin(), bills.end(),
                                         [&](const StoredBill& b) { return b.id == f.biggest[i].billId; });
        ASSERT_NE(stored, bills.end());
        EXPECT_EQ(f.biggest[i].providerName, stored->providerName);
        EXPECT_EQ(f.biggest[i].billDate, stored->date);
    }

    for (const bill::SummaryDay& d : f.days) {
        SCOPED_TRACE(d.date.toStdString());
        EXPECT_EQ(d.bills, days.value(d.date).first);
        expectMoney(d.amount, days.value(d.date).second, "day's amount");
        double byProvider = 0;
        for (double v : d.byProvider)
            byProvider += v;
        expectMoney(byProvider, d.amount, "the day's bars");
    }
}

QHash<QString, QSet<QString>> storedCategoryNames(test::BillHarness& h)
{
    QHash<QString, QSet<QString>> names;
    db::Statement s = h.db().prepare("select PD_ITEMID, PD_ITEMNAME from PRODUCT");
    s.execute();
    while (s.next())
        if (!s.value(1).toString().trimmed().isEmpty())
            names[s.value(0).toString().trimmed()].insert(s.value(1).toString().trimmed());
    return names;
}

struct MonthSummaryTest : ::testing::Test, MonthFixture { };

TEST_F(MonthSummaryTest, TheMonthsFiguresAreTheSumsOfItsStoredBillsAndLines)
{
    ASSERT_TRUE(h.press("MonthSummary"));
    ASSERT_EQ(reports.shown.size(), 1);
    const MonthFigures& f = reports.shown.last();
    EXPECT_EQ(f.scope.month, QStringLiteral("2026/12"));
    const QList<StoredBill> bills = billsOfMonth(QStringLiteral("2026/12"));
    ASSERT_GT(bills.size(), 250);
    expectFigures(f, bills, linesOf(bills), storedCategoryNames(h));
    // Every day of the month is there, the first and the 31st too, in order.
    ASSERT_EQ(f.days.size(), 31);
    EXPECT_EQ(f.days.first().date, QStringLiteral("2026/12/01"));
    EXPECT_EQ(f.days.last().date, QStringLiteral("2026/12/31"));
    EXPECT_EQ(f.biggest.first().billId, QStringLiteral("20261201E001"));
    // A bill without a provider is a group of its own, not lost.
    EXPECT_TRUE(
        std::any_of(f.providers.begin(), f.providers.end(), [](const SummaryGroup& g) { return g.id.isEmpty(); }));
}

TEST_F(MonthSummaryTest, ASearchResultIsSummedOverItsBillsWithAFewStatementsNotOnePerBill)
{
    // Two hundred and fifty bills of two months: three parts of a hundred.
    QStringList chosen;
    QList<StoredBill> bills;
    for (const StoredBill& b : storedBills())
        if ((b.date.startsWith(QStringLiteral("2026/12")) || b.date.startsWith(QStringLiteral("2026/11"))) &&
            chosen.size() < 250) {
            chosen.append(b.id);
            bills.append(b);
        }
    ASSERT_EQ(chosen.size(), 250);
    bill::MonthSummary summary;
    db::Connection& conn = h.form().connections().conn2();
    const quint64 before = conn.executedCount();
    const MonthFigures f = summary.read(conn, BillScope::ofBills(chosen));
    // Three statements for each of the three parts, and the category names once.
    EXPECT_EQ(conn.executedCount() - before, 3u * 3u + 1u);
    expectFigures(f, bills, linesOf(bills), storedCategoryNames(h));
    EXPECT_EQ(f.scope.title(), QStringLiteral("查詢結果 250 張"));

    // The names are read once a reader: a second summary sends only the aggregates.
    const quint64 second = conn.executedCount();
    summary.read(conn, BillScope::ofMonth(QStringLiteral("2026/12")));
    EXPECT_EQ(conn.executedCount() - second, 3u);
}

TEST_F(MonthSummaryTest, AMonthWithoutBillsHasItsDaysAndNothingElse)
{
    bill::MonthSummary summary;
    const MonthFigures f = summary.read(h.form().connections().conn2(), BillScope::ofMonth(QStringLiteral("2024/02")));
    EXPECT_EQ(f.bills, 0);
    EXPECT_EQ(f.lines, 0);
    EXPECT_EQ(f.totalMoney, 0);
    EXPECT_TRUE(f.providers.isEmpty());
    EXPECT_TRUE(f.categories.isEmpty());
    EXPECT_TRUE(f.biggest.isEmpty());
    ASSERT_EQ(f.days.size(), 29) << "a leap February";
    EXPECT_EQ(f.days.last().date, QStringLiteral("2024/02/29"));
}

TEST_F(MonthSummaryTest, TheSummaryOnShowFollowsTheMonthMenuAndTheSearches)
{
    ASSERT_TRUE(h.press("MonthSummary"));
    // November from the month menu: read once the list has settled, for the list's new month.
    ASSERT_TRUE(h.press("N111"));
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.shown.size(), 2);
    const QList<StoredBill> november = billsOfMonth(QStringLiteral("2026/11"));
    EXPECT_EQ(reports.shown.last().scope.month, QStringLiteral("2026/11"));
    expectFigures(reports.shown.last(), november, linesOf(november), storedCategoryNames(h));

    // A bill-number search: the one bill found.
    h.answer(QStringLiteral("20261130E001"));
    ASSERT_TRUE(h.press("SpeedButton3"));
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.shown.size(), 3);
    EXPECT_EQ(reports.shown.last().scope.bills, QStringList{QStringLiteral("20261130E001")});
    EXPECT_EQ(reports.shown.last().bills, 1);
    EXPECT_EQ(reports.shown.last().lines, 1);

    // Closed, it is read no more.
    reports.open = false;
    ASSERT_TRUE(h.press("N5"));
    QCoreApplication::processEvents();
    EXPECT_EQ(reports.shown.size(), 3);
}

TEST(DaysOfMonth, EveryDateOfTheMonthAndNothingForNoMonth)
{
    EXPECT_EQ(bill::daysOfMonth(QStringLiteral("2026/12")).size(), 31);
    EXPECT_EQ(bill::daysOfMonth(QStringLiteral("2026/02")).size(), 28);
    EXPECT_EQ(bill::daysOfMonth(QStringLiteral("2026/04")).last(), QStringLiteral("2026/04/30"));
    EXPECT_TRUE(bill::daysOfMonth(QString()).isEmpty());
    EXPECT_TRUE(bill::daysOfMonth(QStringLiteral("2026/13")).isEmpty());
}

}  // namespace
