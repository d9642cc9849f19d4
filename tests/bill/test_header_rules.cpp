// The bill header's rules: the new-bill defaults and closing check, the provider and purchaser
// rules, the date entries and the post preparation's figures.
#include <gtest/gtest.h>

#include "bill/header_rules.h"
#include "bill/line_rules.h"
#include "harness/bill_harness.h"
#include "scenario/scanned_lines.h"

using namespace tovra;
using tovra::bill::HeaderRules;
using tovra::test::BillHarness;

namespace {

// A bill dated up to and including the close day owes on its own date; a later one is pushed
// forward. Both later cases come out as the bill date plus 31 minus the close day in days: 28
// January plus 6 is 3 February, and 29 February plus 16 is 16 March.
TEST(HeaderRules, AccountsDateFromTheProvidersCloseDay)
{
    const struct {
        const char* billDate;
        int closeDay;
        const char* accDate;
    } cases[] = {
        {"2024/01/28", 25, "2024/02/03"},
        {"2024/01/25", 25, "2024/01/25"},
        {"2024/01/31", 31, "2024/01/31"},
        {"2024/02/29", 15, "2024/03/16"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HeaderRules::accountsDateFor(c.billDate, c.closeDay), c.accDate) << c.billDate << " " << c.closeDay;
}

TEST(HeaderRules, EntryTextsAsDates)
{
    EXPECT_EQ(HeaderRules::entryDate("2024/01/05"), QDate(2024, 1, 5));
    // A one-digit month or day with a blank after it still counts as a date, so a half-filled mask
    // position is not an error.
    EXPECT_EQ(HeaderRules::entryDate("2024/1 /5 "), QDate(2024, 1, 5));
    // The refused texts cover an untouched mask, leftover placeholders, a day and a month the
    // calendar lacks, and a two-digit year. Each gives an empty optional, not an invalid QDate.
    for (const char* bad : {"", "    /  /  ", "2024/__/__", "2024/02/30", "2024/13/01", "24/01/05"})
        EXPECT_FALSE(HeaderRules::entryDate(bad).has_value()) << bad;
}

// Opens the form on the demo data with a fixed day but starts no bill, so a test can still change
// tables or rows before it presses F5. The default day, 28 January, lies after a close day of 25
// and so makes the accounts date differ from the bill date.
struct Header {
    explicit Header(QDate today = QDate(2024, 1, 28))
    {
        h.seedDemo();
        h.setToday(today);
        h.create();
        h.show();
    }
    BillHarness h;
};

// An accepted provider fills the close day, accounts date and discount together. A close day that
// is missing or not a number becomes 31, which leaves the accounts date on the bill date, and a
// null discount becomes 100, the full price.
TEST(HeaderRules, ProviderRuleByProvider)
{
    const struct {
        const char* provider;
        bool accepted;
        const char* message;
        const char* label2;
        const char* accDate;  // bill date 2024/01/28
        double iDiscount;
    } cases[] = {
        {"P001", true, "", "25", "2024/02/03", 100},
        {"P006", true, "", "31", "2024/01/28", 100},  // 月底: no number
        {"P005", true, "", "31", "2024/01/28", 100},  // no close day, IDISCOUNT null
        {"P004", true, "", "28", "2024/01/28", 95},
        {"P011", false, "廠商已列入停止往來..!", "", "", 0},
        {"P999", false, "廠商代號輸入錯誤..!", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.provider);
        // A fresh form for each row keeps the message list free of earlier refusals, since the
        // list is compared whole.
        Header t;
        ASSERT_TRUE(t.h.press("F5")) << t.h.messages().join("|").toStdString();
        EXPECT_EQ(t.h.typeHeader("PROVIDER_ID", c.provider), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(t.h.messages(), QStringList{QString::fromUtf8(c.message)});
            // A refused code must not stay in the header, where a later save could pick it up.
            EXPECT_TRUE(t.h.header().field("PROVIDER_ID").isNull());
            continue;
        }
        EXPECT_EQ(t.h.form().model().Label2, c.label2);
        EXPECT_EQ(t.h.form().state().ProviderCloseDay, QString(c.label2).toInt());
        EXPECT_EQ(t.h.header().field("ACC_DATE").asString(), c.accDate);
        EXPECT_DOUBLE_EQ(t.h.header().field("IDISCOUNT").asFloat(), c.iDiscount);
        EXPECT_TRUE(t.h.form().model().bsSkinButton1Enabled);
    }
}

// A bill typed with a later date than today, then given its provider, owes by the date typed:
// the accounts date is never taken from the default date the new bill started with.
TEST(HeaderRules, TheProvidersAccountsDateFollowsTheBillDateAsTyped)
{
    // The clerk may go on to the provider without the exit command having run, so the typed text
    // has to count in both cases.
    for (const bool leftTheEntry : {true, false}) {
        SCOPED_TRACE(leftTheEntry ? "entry left" : "still in the entry");
        // Today lies before the close day of 25, so working from the default date would give
        // 2024/01/10 and the error would show.
        Header t(QDate(2024, 1, 10));
        ASSERT_TRUE(t.h.press("F5"));
        t.h.form().setMaskEdit1("2024/01/28");
        if (leftTheEntry) {
            ASSERT_TRUE(t.h.form().command("MaskEdit1Exit"));
        }
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));  // closes on the 25th
        EXPECT_EQ(t.h.header().field("ACC_DATE").asString(), "2024/02/03");
        EXPECT_EQ(t.h.form().model().MaskEdit2, "2024/02/03");
        ASSERT_TRUE(test::scanLine(t.h, "A1001", 1, 100));
        ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
        const QString bill = t.h.header().field("MASTERBILLID").asString();
        // Reads the stored row as well, because the post could still write another date than the
        // one on the form.
        EXPECT_EQ(t.h.value("select ACC_DATE from TOVRA_MASTER where MASTERBILLID = :B", {{"B", bill}}).toString(),
                  "2024/02/03");
        EXPECT_EQ(t.h.value("select BILL_DATE from TOVRA_MASTER where MASTERBILLID = :B", {{"B", bill}}).toString(),
                  "2024/01/28");
    }
}

// The state is compared after blanks at both ends are dropped, but with its case kept: " True  "
// stops the provider and "TRUE" does not.
TEST(HeaderRules, OnlyTheTextTrueStopsAProviderPaddedOrNot)
{
    const struct {
        const char* state;
        bool stopped;
    } cases[] = {{"True", true},  {"True ", true}, {" True  ", true},
                 {"true", false}, {"TRUE", false}, {"False", false}};
    for (const auto& c : cases) {
        Header t;
        t.h.exec("update PROVIDER set state = :S where PROVIDER_ID = 'P011'", {{"S", c.state}});
        ASSERT_TRUE(t.h.press("F5"));
        EXPECT_EQ(t.h.typeHeader("PROVIDER_ID", "P011"), !c.stopped) << c.state;
    }
}

// The date in a TEMPDEP_ table's name closes the days before it, while the day itself stays open.
// With 20240131 present, a bill can start on 31 January but not on 30 January.
TEST(HeaderRules, NewBillClosingDate)
{
    const struct {
        QDate today;
        bool started;
    } cases[] = {{QDate(2024, 1, 31), true}, {QDate(2024, 1, 30), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString().toStdString());
        Header t(c.today);
        t.h.exec("create table TEMPDEP_20240131 (A integer)");
        // An older closing must not win: if 20231231 were taken, the bill of 30 January would be
        // let through.
        t.h.exec("create table TEMPDEP_20231231 (A integer)");
        EXPECT_EQ(t.h.press("F5"), c.started);
        EXPECT_EQ(t.h.header().state() == DataSetState::Insert, c.started);
        if (!c.started)
            EXPECT_EQ(t.h.messages(), QStringList{QStringLiteral("單據日期以關帳,不可修改,請洽系統設計師.")});
    }
    // Leaving the bill-date entry with a typed date before it is refused; on the day it passes
    // and gives the accounts date.
    Header t(QDate(2024, 2, 5));
    // Starting on 5 February lets F5 pass, so that the refusal that follows can come from the
    // typed date alone.
    t.h.exec("create table TEMPDEP_20240131 (A integer)");
    ASSERT_TRUE(t.h.press("F5"));
    t.h.form().setMaskEdit1("2024/01/30");
    EXPECT_FALSE(t.h.form().command("MaskEdit1Exit"));
    t.h.form().setMaskEdit1("2024/01/31");
    EXPECT_TRUE(t.h.form().command("MaskEdit1Exit"));
    // No provider has been typed yet, so the accounts date equals the bill date.
    EXPECT_EQ(t.h.header().field("ACC_DATE").asString(), "2024/01/31");
    EXPECT_EQ(t.h.form().model().MaskEdit2, "2024/01/31");
}

TEST(HeaderRules, AUserWhoIsNoEmployeeCannotStartABill)
{
    Header t;
    // The row goes after the form is already shown, so the check has to happen when F5 is pressed.
    t.h.exec("delete from EMPLOYEE where EMPLOYEE_ID = 'A001'");
    EXPECT_FALSE(t.h.press("F5"));
    EXPECT_EQ(t.h.messages(), QStringList{QStringLiteral("人員代號輸入錯誤..!")});
    EXPECT_NE(t.h.header().state(), DataSetState::Insert);
}

TEST(HeaderRules, PostFiguresDiscountNetCostAndFreeGoods)
{
    // P004 pays 95 %: 1,000 of goods give a discount of 50 and 950 payable.
    {
        Header t;
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P004"));
        // With tax kind 2 no tax is added on top, so what is payable is simply 1000 less the 5 %
        // discount.
        ASSERT_TRUE(t.h.typeHeader("TAX_KIND", "2"));
        ASSERT_TRUE(test::scanLine(t.h, "A1001", 1, 1000));
        ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
        EXPECT_DOUBLE_EQ(t.h.header().field("TOTAL_MONEY").asFloat(), 1000);
        EXPECT_DOUBLE_EQ(t.h.header().field("TOTAL_DISCOUNT").asFloat(), 50);
        EXPECT_DOUBLE_EQ(t.h.header().field("SURPLUS").asFloat(), 950);
    }
    // Tax included at 5 %: a cost of 105 has a net cost of 100. A free line with a gift quantity
    // passes the zero-price check.
    {
        Header t;
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P002"));
        ASSERT_TRUE(test::scanLine(t.h, "A1001", 1, 105));
        ASSERT_TRUE(test::scanLine(t.h, "A2002", 1, 0));
        // The scan leaves the line at price 0 with no gift, so the gift quantity is put in by an
        // edit, which must be posted before F8 checks the lines.
        t.h.lines().edit();
        t.h.lines().setValue("V_GIVE_QTY", 5.0);
        t.h.lines().post();
        ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
        const QString bill = t.h.header().field("MASTERBILLID").asString();
        // The number is the day, 20240128, followed by a four-digit count that starts at 0001.
        EXPECT_EQ(bill, "202401280001");
        // 105 / 1.05 need not be exact in floating point, hence the tolerance.
        EXPECT_NEAR(
            t.h.value("select net_cost from TOVRA_SUB where MASTERBILLID = :B and PROD_ID = 'A1001'", {{"B", bill}})
                .toDouble(),
            100, 1e-9);
    }
}

// Two lines each within what a line holds add up past what the total boxes show: the bill is not
// numbered or stored.
TEST(HeaderRules, ABillWhoseTotalTheBoxesCannotShowIsNotSaved)
{
    Header t;
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P004"));
    ASSERT_TRUE(t.h.typeHeader("TAX_KIND", "2"));
    for (const char* code : {"A1001", "A2002"}) {
        // The answer has to be waiting before the scan, because the question comes up during it.
        // Each line is 5,000,000 x 1200 = 6e9, so the two make 12e9.
        t.h.answer(true);  // more than usual, and the clerk says it is right
        ASSERT_TRUE(test::scanLine(t.h, code, 5'000'000, 1200)) << t.h.messages().join("|").toStdString();
    }
    EXPECT_FALSE(t.h.press("F8"));
    EXPECT_EQ(t.h.messages().last(), bill::LineRules::beyondText("總計", bill::LineRules::kLargestAmount, 12e9));
    // The header stays in insert state, so the clerk can correct the lines and save again.
    EXPECT_EQ(t.h.header().state(), DataSetState::Insert);
    EXPECT_EQ(t.h.value("select count(*) from TOVRA_MASTER where TOTAL_MONEY > 1e10").toInt(), 0);
}

TEST(HeaderRules, StateDisplayAndConsigneeGroup)
{
    Header t;
    EXPECT_TRUE(t.h.form().model().bsSkinButton2Enabled);
    ASSERT_TRUE(t.h.press("F5"));
    EXPECT_FALSE(t.h.form().model().bsSkinButton2Enabled);
    // This button waits for an accepted provider; the provider test sees it enabled after that.
    EXPECT_FALSE(t.h.form().model().bsSkinButton1Enabled);
    EXPECT_EQ(t.h.form().model().MaskEdit1, "2024/01/28");
    EXPECT_FALSE(t.h.form().model().bsSkinGroupBox1Checked);
    ASSERT_TRUE(t.h.typeHeader("FR_FLAG", QStringLiteral("指寄")));
    EXPECT_TRUE(t.h.form().model().bsSkinGroupBox1Checked);
    // Going from one flag to the other shows that the box is cleared again, not just set once.
    ASSERT_TRUE(t.h.typeHeader("FR_FLAG", QStringLiteral("宅配")));
    EXPECT_FALSE(t.h.form().model().bsSkinGroupBox1Checked);
}

}  // namespace
