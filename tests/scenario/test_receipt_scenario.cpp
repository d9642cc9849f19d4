// A clerk's whole receipt on the demo data: F5, the provider, three scanned lines, F8; then the
// database is read back.
#include <gtest/gtest.h>

#include "scenario/scanned_lines.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

// One provider's expected header figures, compared as whole amounts after rounding. For P002 the
// 4,426 already contains the tax: 4426 / 1.05 = 4215.24 gives amt 4215, the remaining 211 is tax,
// and the 2% discount of 88.52 becomes 89, leaving surplus 4426 - 89 = 4337.
struct TaxCase {
    const char* provider;
    const char* taxKind;
    double amt, tax, money, discount, surplus, tfree;
};

// Lines: 24 bottles at 9, 2 kg at 980, 3 boxes at 750: 4,426 in all; TAX_IN 0.05. P001 adds tax
// (IDISCOUNT 100), P002 includes it (IDISCOUNT 98), P008 is tax exempt (IDISCOUNT 100).
class Receipt : public ::testing::TestWithParam<TaxCase> { };

// Runs once per TaxCase on a freshly seeded harness. The typed lines are the same each time, so
// differences in the stored figures come from the provider alone.
TEST_P(Receipt, F5ProviderThreeLinesF8StoresTheWholeBillWithTheFirstNumberOfToday)
{
    const TaxCase c = GetParam();
    BillHarness h;
    h.seedDemo();
    // The three products come from several main providers; the check is not what this plays.
    h.setCorvane("PD_FAC_CHK", 0);
    h.create();
    ASSERT_TRUE(h.show()) << h.messages().join("|").toStdString();
    // Read once, so that the expected date and the expected bill number come from the same day.
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy/MM/dd");
    const QString number = today.toString("yyyyMMdd") + "0001";

    ASSERT_TRUE(h.press("F5")) << h.messages().join("|").toStdString();
    // A new bill holds this placeholder until F8 stores it; the real number is checked after the
    // save.
    EXPECT_EQ(h.header().field("MASTERBILLID").asString(), "WAIT");
    ASSERT_TRUE(h.typeHeader("PROVIDER_ID", c.provider)) << h.messages().join("|").toStdString();
    // The line amounts are 24 x 9 = 216, 2 x 980 = 1960 and 3 x 750 = 2250, which add up to 4426.
    ASSERT_TRUE(test::scanLine(h, "W0600", 24, 9));
    ASSERT_TRUE(test::scanLine(h, "A1001", 2, 980));
    ASSERT_TRUE(test::scanLine(h, "A2002", 3, 750));
    ASSERT_TRUE(h.press("F8")) << h.messages().join("|").toStdString();
    // F8 can succeed and still tell the clerk something, so its result alone does not prove a
    // silent save.
    EXPECT_TRUE(h.messages().isEmpty()) << h.messages().join("|").toStdString();
    EXPECT_FALSE(h.header().isEditing());
    EXPECT_EQ(h.header().field("MASTERBILLID").asString(), number);

    // Exactly one bill today also shows that the demo data brings none of its own for this date,
    // which the number ending in 0001 relies on.
    ASSERT_EQ(h.count("TOVRA_MASTER", "BILL_DATE = :D", {{"D", day}}), 1);
    EXPECT_EQ(h.count("TOVRA_SUB", "MASTERBILLID = :B", {{"B", number}}), 3);
    // The counter stands one past the number given: after 0001 it holds 2.
    EXPECT_EQ(h.value("select LAST_ID from TEMP_TOVRAID where BILL_DATE = :D", {{"D", day}}).toInt(), 2);
    // The column name is joined into the SQL because a parameter can bind only a value, so pass
    // nothing but literal column names.
    auto stored = [&](const QString& column) {
        return h.value("select " + column + " from TOVRA_MASTER where MASTERBILLID = :B", {{"B", number}});
    };
    EXPECT_EQ(stored("PROVIDER_ID").toString(), c.provider);
    EXPECT_EQ(stored("TAX_KIND").toString(), c.taxKind);
    EXPECT_EQ(stored("EMPLOYEE_NAME").toString(), QStringLiteral("王小明"));
    EXPECT_EQ(stored("STOCK_ID").toString(), "A01");
    EXPECT_EQ(stored("FLAG").toString(), QStringLiteral("寄賣進貨"));
    EXPECT_EQ(stored("CHG_DATE").toString(), day);
    EXPECT_DOUBLE_EQ(stored("TOTAL_AMT").toDouble(), c.amt);
    EXPECT_DOUBLE_EQ(stored("TOTAL_TAX").toDouble(), c.tax);
    EXPECT_DOUBLE_EQ(stored("TOTAL_MONEY").toDouble(), c.money);
    EXPECT_DOUBLE_EQ(stored("TOTAL_DISCOUNT").toDouble(), c.discount);
    EXPECT_DOUBLE_EQ(stored("SURPLUS").toDouble(), c.surplus);
    EXPECT_DOUBLE_EQ(stored("TFREE_AMT").toDouble(), c.tfree);

    // Every line carries the header's number, provider and date; the products their receipt.
    EXPECT_EQ(h.count("TOVRA_SUB", "MASTERBILLID = :B and PROVIDER_ID = :P and BILL_DATE = :D and FLAG = :F",
                      {{"B", number}, {"P", c.provider}, {"D", day}, {"F", QStringLiteral("寄賣進貨")}}),
              3);
    const struct {
        const char* prod;
        double cost;
    } products[] = {{"W0600", 9}, {"A1001", 980}, {"A2002", 750}};
    for (const auto& p : products) {
        SCOPED_TRACE(p.prod);
        const QVariantMap key{{"P", p.prod}};
        EXPECT_EQ(h.value("select NEAR_INDATE from PRODUCT where PROD_ID = :P", key).toString(), day);
        // The product keeps the price as typed, tax included for P002; only the line's net_cost
        // has the tax taken out.
        EXPECT_DOUBLE_EQ(h.value("select P_LTCOST from PRODUCT where PROD_ID = :P", key).toDouble(), p.cost);
        const double net = h.value("select net_cost from TOVRA_SUB where MASTERBILLID = :B and PROD_ID = :P",
                                   {{"B", number}, {"P", p.prod}})
                               .toDouble();
        // For tax kind 1 a cost of 9 is stored as 9 / 1.05, about 8.5714, a fraction that needs a
        // tolerance.
        EXPECT_NEAR(net, QString(c.taxKind) == "1" ? p.cost / 1.05 : p.cost, 1e-9);
    }
}

// The tax kind forms the test name's suffix, as in TaxKind0. GoogleTest requires unique names, so
// a second case of the same kind needs a different suffix.
INSTANTIATE_TEST_SUITE_P(TaxKinds, Receipt,
                         ::testing::Values(TaxCase{"P001", "0", 4426, 221, 4647, 0, 4647, 0},
                                           TaxCase{"P002", "1", 4215, 211, 4426, 89, 4337, 0},
                                           TaxCase{"P008", "2", 0, 0, 4426, 0, 4426, 4426}),
                         [](const auto& i) { return std::string("TaxKind") + i.param.taxKind; });

}  // namespace
