// The header's totals after a purchase-order import, which figures them once at its end rather
// than after each line it posts: they are those of the imported lines posted one by one, both
// while the last imported line is still open and once it is posted too.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "harness/bill_harness.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

struct OrderLine {
    const char* prodId;
    double vQty, vPrice;
};

// Three open lines of 300, 200 and 50 on the demo's products; TAX_IN 0.05 as the demo's.
const OrderLine kLines[] = {{"W0600", 3, 100}, {"A1001", 4, 50}, {"A2002", 2, 25}};

struct Totals {
    double amt, tax, money, discount, tfree;
    bool operator==(const Totals&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Totals& t)
{
    return os << "amt " << t.amt << " tax " << t.tax << " money " << t.money << " discount " << t.discount
              << " tax-free " << t.tfree;
}

Totals totalsOf(BillHarness& h)
{
    RecordSet& head = h.header();
    auto n = [&head](const char* f) { return head.field(QString::fromLatin1(f)).asFloat(); };
    return {n("TOTAL_AMT"), n("TOTAL_TAX"), n("TOTAL_MONEY"), n("TOTAL_DISCOUNT"), n("TFREE_AMT")};
}

TEST(ImportTotals, AsThoughTheImportedLinesWerePostedOneByOne)
{
    for (const char* taxKind : {"0", "1", "2"}) {
        SCOPED_TRACE(taxKind);
        BillHarness h;
        h.seedDemo();
        h.exec("delete from BUYBILL_SUB");
        h.exec("delete from BUYBILL_MASTER");
        h.setToday(QDate(2024, 1, 28));
        h.exec("insert into BUYBILL_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, STOCK_ID, TAX_KIND, DISABLE_FLAG) "
               "values('T01', '2024/01/20', 'P001', 'A01', '0', 'False')");
        int k = 0;
        for (const OrderLine& l : kLines)
            h.exec("insert into BUYBILL_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, UNITNAME, QTY, "
                   "GIVE_QTY, IN_QTY, V_QTY, V_UNIT, V_GIVE_QTY, B_PRICE, U_DIS, V_PRICE, STD_COST, AMT, SALE_PRICE, "
                   "PACK_QTY) values('T01', :K, :P, :P, '品名', '個', :Q, 0, 0, :Q, '個', 0, :V, 100, :V, :V, :A, "
                   "150, 1)",
                   {{"K", QStringLiteral("240120-10300%1 000").arg(++k)},
                    {"P", QString::fromLatin1(l.prodId)},
                    {"Q", l.vQty},
                    {"V", l.vPrice},
                    {"A", l.vQty * l.vPrice}});
        h.create();
        ASSERT_TRUE(h.show());
        ASSERT_TRUE(h.press("F5"));
        ASSERT_TRUE(h.typeHeader("PROVIDER_ID", "P001"));
        ASSERT_TRUE(h.typeHeader("TAX_KIND", taxKind));
        ASSERT_TRUE(h.typeHeader("IDISCOUNT", 95.0));
        ASSERT_TRUE(h.typeHeader("SOURCEID", "T01")) << h.messages().join("|").toStdString();
        ASSERT_EQ(h.lines().rowCount(), 3);

        // The last imported line stays open: the totals count the two stored before it.
        const std::map<std::string, Totals> ofTwo = {
            {"0", {500, 25, 525, 26, 0}}, {"1", {476, 24, 500, 25, 0}}, {"2", {0, 0, 500, 25, 500}}};
        EXPECT_EQ(totalsOf(h), ofTwo.at(taxKind));

        // Posting the last line counts it; posting each line once more (each post figuring the
        // totals as it always does) changes nothing.
        h.lines().post();
        const Totals ofThree = totalsOf(h);
        const std::map<std::string, Totals> expected = {
            {"0", {550, 28, 578, 29, 0}}, {"1", {524, 26, 550, 27, 0}}, {"2", {0, 0, 550, 27, 550}}};
        EXPECT_EQ(ofThree, expected.at(taxKind));
        for (int r = 1; r <= 3; ++r) {
            h.lines().setRecNo(r);
            h.lines().edit();
            h.lines().post();
        }
        EXPECT_EQ(totalsOf(h), ofThree);
        EXPECT_TRUE(h.messages().isEmpty()) << h.messages().join("|").toStdString();
    }
}

}  // namespace
