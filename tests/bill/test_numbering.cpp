// Bill numbers: their forms, the counter row of each date, and that no number is handed out twice.
#include <gtest/gtest.h>

#include "bill/numbering.h"
#include "harness/bill_harness.h"
#include "scenario/scanned_lines.h"

using namespace tovra;
using tovra::bill::formatBillNumber;
using tovra::test::BillHarness;

namespace {

TEST(BillNumberForm, EachFormOfTheSetting)
{
    const struct {
        int form;
        const char* store;
        qint64 n;
        const char* expected;
    } cases[] = {
        {0, "01", 15, "200603080015"},     {1, "01", 15, "060308010015"},
        {2, "01", 15, "060308010015"},     {1, "", 15, "0603080015"},
        {0, "01", 1, "200603080001"},      {0, "01", 9999, "200603089999"},
        {0, "01", 10000, "2006030810000"},  // the 10,000th bill of a day: 13 characters
        {0, "01", 12345, "2006030812345"}, {3, "01", 15, "200603080015"},
        {-1, "01", 15, "200603080015"},  // unknown forms count as 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatBillNumber(c.form, "2006/03/08", c.store, c.n), c.expected) << c.form << " " << c.n;
}

// A header in the insert state on a fresh database, without the window's defaults.
struct NewBill {
    NewBill()
    {
        h.seedDemo();
        // Bills of any provider's products; the main-provider check is not what this plays.
        h.setCorvane("PD_FAC_CHK", 0);
        h.setToday(QDate(2030, 5, 17));
        h.create();
        h.show();
    }
    int counter(const QString& day)
    {
        const QVariant v = h.value("select LAST_ID from TEMP_TOVRAID where BILL_DATE = :D", {{"D", day}});
        return v.isValid() ? v.toInt() : -1;
    }
    bill::BillNumbering& numbering() { return h.form().numbering(); }
    BillHarness h;
};

TEST(BillNumbering, FirstAndSecondBillOfADateAndAnotherDate)
{
    NewBill b;
    ASSERT_TRUE(b.h.press("F5"));
    EXPECT_EQ(b.h.header().field("MASTERBILLID").asString(), "WAIT");
    EXPECT_EQ(b.counter("2030/05/17"), 1);
    EXPECT_EQ(b.numbering().allocate("2030/05/17"), "203005170001");
    EXPECT_EQ(b.counter("2030/05/17"), 2);
    EXPECT_EQ(b.numbering().allocate("2030/05/17"), "203005170002");
    // A date whose row is missing starts at 1 and gets its row; it is never reset after that.
    EXPECT_EQ(b.numbering().allocate("2030/05/18"), "203005180001");
    EXPECT_EQ(b.counter("2030/05/18"), 2);
    EXPECT_EQ(b.numbering().allocate("2030/05/18"), "203005180002");
}

TEST(BillNumbering, DatesTypedIntoANewBillGetRowsAnExistingBillsDoNot)
{
    NewBill b;
    ASSERT_TRUE(b.h.press("F5"));
    ASSERT_TRUE(b.h.typeHeader("BILL_DATE", "2030/06/01"));
    ASSERT_TRUE(b.h.typeHeader("BILL_DATE", "2030/06/02"));
    EXPECT_EQ(b.counter("2030/06/01"), 1);
    EXPECT_EQ(b.counter("2030/06/02"), 1);
    ASSERT_TRUE(b.h.press("F9"));

    b.h.addBill("203001010001", "2030/01/01", 1);
    b.h.form().MonthQuery();
    b.h.form().setMonthFilter("2030/01");
    b.h.form().MonthQuery();
    ASSERT_EQ(b.h.header().recordCount(), 1);
    ASSERT_TRUE(b.h.press("F7"));
    ASSERT_TRUE(b.h.typeHeader("BILL_DATE", "2030/07/09"));
    EXPECT_EQ(b.counter("2030/07/09"), -1);
    EXPECT_EQ(b.h.header().field("MASTERBILLID").asString(), "203001010001");
}

TEST(BillNumbering, ATransactionLeftOpenOnConnectionTwoHandsNoNumberOutTwice)
{
    NewBill b;
    ASSERT_TRUE(b.h.press("F5"));
    EXPECT_EQ(b.numbering().allocate("2030/05/17"), "203005170001");
    // What an earlier failure could leave behind: an open transaction on connection 2.
    b.h.form().connections().conn2().startTransaction();
    EXPECT_EQ(b.numbering().allocate("2030/05/17"), "203005170002");
    EXPECT_FALSE(b.h.form().connections().conn2().inTransaction());
    EXPECT_EQ(b.counter("2030/05/17"), 3);
}

TEST(BillNumbering, ARefusedPostWastesNoNumberAndAClashKeepsTheBillInEditing)
{
    NewBill b;
    ASSERT_TRUE(b.h.press("F5"));
    ASSERT_TRUE(b.h.typeHeader("PROVIDER_ID", "P001"));
    ASSERT_TRUE(test::scanLine(b.h, "W0600", 1, 0));
    EXPECT_FALSE(b.h.press("F8"));
    EXPECT_EQ(b.h.messages().value(0), QStringLiteral("品項W0600單價不可為零"));
    EXPECT_EQ(b.counter("2030/05/17"), 1);

    // Another clerk stored 0001 while the counter row still says 1 (say, restored from a copy):
    // the new bill is not written over it.
    b.h.addBill("203005170001", "2030/05/17", 2);
    b.h.lines().edit();
    b.h.lines().setValue("V_PRICE", 9.0);
    b.h.lines().post();
    EXPECT_FALSE(b.h.press("F8"));
    EXPECT_EQ(b.h.messages().value(1), QStringLiteral("單據號碼 203005170001 已存在，單據未存檔...!"));
    EXPECT_TRUE(b.h.header().isEditing());
    EXPECT_EQ(b.h.count("TOVRA_SUB", "MASTERBILLID = '203005170001'"), 2);
    EXPECT_EQ(b.h.value("select PROVIDER_ID from TOVRA_MASTER where MASTERBILLID = '203005170001'").toString(), "P001");
    EXPECT_EQ(b.h.value("select STOCK_ID from TOVRA_MASTER where MASTERBILLID = '203005170001'").toString(), "A01");
    // The next F8 takes the next number and stores the bill.
    EXPECT_TRUE(b.h.press("F8")) << b.h.messages().join("|").toStdString();
    EXPECT_EQ(b.h.header().field("MASTERBILLID").asString(), "203005170002");
    EXPECT_EQ(b.h.count("TOVRA_SUB", "MASTERBILLID = '203005170002'"), 1);
}

}  // namespace
