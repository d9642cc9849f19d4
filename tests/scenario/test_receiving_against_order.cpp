// Receiving against a purchase order on the demo database, which keeps the orders' IN_QTY as
// the ERP would: an order received in two receipts, then edited and deleted; over-receipts
// within and beyond the tolerance; and what the demo's triggers count, read back by SQL.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "bill/order_import.h"
#include "scenario/scanned_lines.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

const QString kOrder = QStringLiteral("PO-T1");

// The demo with its received quantities kept, and an order of P003's: W0600 by the carton of 24
// bottles, 5 cartons and 1 free (144 bottles); A2002 by the carton of 6 boxes, 2 cartons.
struct Receiving {
    Receiving()
    {
        h.seedDemo();
        h.keepReceivedQuantities();
        h.exec("insert into BUYBILL_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, STOCK_ID, TAX_KIND, DISABLE_FLAG) "
               "values(:ID, '2024/01/20', 'P003', 'A01', '0', 'False')",
               {{"ID", kOrder}});
        line(1, "W0600", "瓶", 24, 5, 1, 216);
        line(2, "A2002", "盒", 6, 2, 0, 4500);
    }
    bool start()
    {
        h.create();
        return h.show();
    }
    void line(int n, const char* prodId, const char* unit, double rate, double cartons, double free, double price)
    {
        h.exec("insert into BUYBILL_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, UNITNAME, QTY, "
               "GIVE_QTY, IN_QTY, V_QTY, V_UNIT, V_GIVE_QTY, B_PRICE, U_DIS, V_PRICE, STD_COST, AMT, SALE_PRICE, "
               "PACK_QTY) values(:ID, :K, :P, :P, :P, :U, :Q, :G, 0, :VQ, '箱', :VG, :PR, 100, :PR, :C, :A, 20, :R)",
               {{"ID", kOrder},
                {"K", QStringLiteral("240120-10300%1 000").arg(n)},
                {"P", QString::fromLatin1(prodId)},
                {"U", QString::fromUtf8(unit)},
                {"Q", cartons * rate},
                {"G", free * rate},
                {"VQ", cartons},
                {"VG", free},
                {"PR", price},
                {"C", price / rate},
                {"A", cartons * price},
                {"R", rate}});
    }
    double received(const char* prodId)
    {
        return h
            .value("select IN_QTY from BUYBILL_SUB where MASTERBILLID = :O and PROD_ID = :P",
                   {{"O", kOrder}, {"P", QString::fromLatin1(prodId)}})
            .toDouble();
    }
    // The order as the list of a new bill offers it; empty when it is not offered.
    QStringList offered()
    {
        EXPECT_TRUE(h.press("F5"));
        const bill::FormControls& m = h.form().model();
        const qsizetype at = m.bsSkinDBComboBox2.indexOf(kOrder);
        QStringList figures = at < 0 ? QStringList() : m.bsSkinDBComboBox2Figures.value(at);
        h.press("F9");
        return figures;
    }
    double cell(const char* field) { return h.lines().field(QString::fromLatin1(field)).asFloat(); }
    QString messages() { return h.messages().join("|"); }

    BillHarness h;
};

TEST(ReceivingAgainstTheOrder, TwoReceiptsTakeInTheOrderAndAThirdIsRefused)
{
    Receiving t;
    BillHarness& h = t.h;
    ASSERT_TRUE(t.start()) << t.messages().toStdString();
    EXPECT_EQ(t.offered(), QStringList({"156", "0", "156"}));

    // The first receipt: 2 of the 5 cartons of bottles and the free one; 9 boxes, typed in
    // boxes rather than cartons. The order is left short of both, and the clerk is told so once.
    ASSERT_TRUE(h.press("F5"));
    ASSERT_TRUE(h.typeHeader("SOURCEID", kOrder)) << t.messages().toStdString();
    ASSERT_EQ(h.lines().rowCount(), 2);
    h.lines().first();
    ASSERT_TRUE(h.typeCell("V_QTY", 2));
    h.lines().last();
    ASSERT_TRUE(h.typeCell("V_UNIT", QStringLiteral("盒")));
    ASSERT_TRUE(h.typeCell("V_QTY", 9));
    h.ui().clear();
    ASSERT_TRUE(h.press("F8")) << t.messages().toStdString();
    EXPECT_EQ(h.messages(),
              QStringList{"進貨數量與採購單不符（以基本單位計）：\n"
                          "採購單 PO-T1 W0600 W0600：訂購 144 瓶，尚欠 144，本單進貨 72，仍短少 72\n"
                          "採購單 PO-T1 A2002 A2002：訂購 12 盒，尚欠 12，本單進貨 9，仍短少 3"});
    const QString first = h.header().field("MASTERBILLID").asString();
    // 48 bottles and 24 free; 9 boxes.
    EXPECT_DOUBLE_EQ(t.received("W0600"), 72);
    EXPECT_DOUBLE_EQ(t.received("A2002"), 9);
    EXPECT_EQ(t.offered(), QStringList({"156", "81", "75"}));

    // The second brings only the rest, without asking whether to receive the order again: the
    // free carton came with the first, so 3 cartons bought; 3 boxes, no whole number of cartons,
    // so in boxes at 750 a box.
    ASSERT_TRUE(h.press("F5"));
    h.ui().clear();
    ASSERT_TRUE(h.typeHeader("SOURCEID", kOrder)) << t.messages().toStdString();
    EXPECT_TRUE(h.ui().questions().isEmpty());
    ASSERT_EQ(h.lines().rowCount(), 2);
    h.lines().first();
    EXPECT_EQ(h.lines().field("V_UNIT").asString(), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(t.cell("V_QTY"), 3);
    EXPECT_DOUBLE_EQ(t.cell("V_GIVE_QTY"), 0);
    EXPECT_DOUBLE_EQ(t.cell("AMT"), 648);
    h.lines().last();
    EXPECT_EQ(h.lines().field("V_UNIT").asString(), QStringLiteral("盒"));
    EXPECT_DOUBLE_EQ(t.cell("V_QTY"), 3);
    EXPECT_DOUBLE_EQ(t.cell("V_PRICE"), 750);
    EXPECT_DOUBLE_EQ(t.cell("AMT"), 2250);
    ASSERT_TRUE(h.press("F8")) << t.messages().toStdString();
    EXPECT_TRUE(h.messages().isEmpty()) << t.messages().toStdString();
    const QString second = h.header().field("MASTERBILLID").asString();
    EXPECT_DOUBLE_EQ(t.received("W0600"), 144);
    EXPECT_DOUBLE_EQ(t.received("A2002"), 12);
    // Received in full: the order leaves the list.
    EXPECT_TRUE(t.offered().isEmpty());

    // A third finds nothing more to come.
    ASSERT_TRUE(h.press("F5"));
    EXPECT_FALSE(h.typeHeader("SOURCEID", kOrder));
    EXPECT_EQ(h.messages(), QStringList{bill::OrderImport::fullyReceivedText(kOrder)});
    EXPECT_EQ(h.lines().rowCount(), 0);
    h.press("F9");

    // The second receipt edited down to 2 cartons: the order is short again by 24 bottles.
    ASSERT_TRUE(h.header().locate("MASTERBILLID", second));
    ASSERT_TRUE(h.press("F7")) << t.messages().toStdString();
    h.lines().first();
    ASSERT_TRUE(h.typeCell("V_QTY", 2));
    h.ui().clear();
    ASSERT_TRUE(h.press("F8")) << t.messages().toStdString();
    ASSERT_EQ(h.messages().size(), 1);
    EXPECT_TRUE(h.messages()[0].endsWith(QStringLiteral("W0600：訂購 144 瓶，尚欠 72，本單進貨 48，仍短少 24")))
        << t.messages().toStdString();
    EXPECT_DOUBLE_EQ(t.received("W0600"), 120);
    // The list holds IN_QTY against the bought quantity alone, so it no longer offers the
    // order; typed, the order brings the carton still owed, the free one having come before.
    EXPECT_TRUE(t.offered().isEmpty());
    ASSERT_TRUE(h.press("F5"));
    ASSERT_TRUE(h.typeHeader("SOURCEID", kOrder)) << t.messages().toStdString();
    ASSERT_EQ(h.lines().rowCount(), 1);
    EXPECT_DOUBLE_EQ(t.cell("V_QTY"), 1);
    EXPECT_DOUBLE_EQ(t.cell("V_GIVE_QTY"), 0);
    h.press("F9");

    // Deleted, it gives back what it took in.
    ASSERT_TRUE(h.header().locate("MASTERBILLID", second));
    h.answer(true);
    ASSERT_TRUE(h.press("F6")) << t.messages().toStdString();
    EXPECT_EQ(h.count("TOVRA_MASTER", "MASTERBILLID = :B", {{"B", second}}), 0);
    EXPECT_DOUBLE_EQ(t.received("W0600"), 72);
    EXPECT_DOUBLE_EQ(t.received("A2002"), 9);
    EXPECT_EQ(h.count("TOVRA_MASTER", "MASTERBILLID = :B", {{"B", first}}), 1);
}

TEST(ReceivingAgainstTheOrder, OverReceiptWithinTheToleranceIsToldBeyondItIsAsked)
{
    // 10% of the 144 bottles W0600 is ordered with its free carton: 14.4 bottles.
    const struct {
        const char* name;
        double cartons;  // bought, beside the free one
        std::optional<bool> asked;  // the answer, when asked
        bool saved;
        double received;
    } cases[] = {
        {"within: 14 bottles over", 5 + 14.0 / 24, std::nullopt, true, 158},
        {"beyond, not confirmed", 6, false, false, 0},
        {"beyond, confirmed", 6, true, true, 168},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Receiving t;
        BillHarness& h = t.h;
        h.writeIni("Bill.ini", "FormTovraBill", "ORDER_TOLERANCE", "10");
        ASSERT_TRUE(t.start()) << t.messages().toStdString();
        ASSERT_TRUE(h.press("F5"));
        ASSERT_TRUE(h.typeHeader("SOURCEID", kOrder)) << t.messages().toStdString();
        h.lines().first();
        ASSERT_TRUE(h.typeCell("V_QTY", c.cartons));
        h.ui().clear();
        if (c.asked)
            h.answer(*c.asked);
        EXPECT_EQ(h.press("F8"), c.saved) << t.messages().toStdString();
        ASSERT_EQ(h.messages().size(), 1);
        EXPECT_EQ(h.ui().questions().size(), c.asked ? 1 : 0);
        EXPECT_TRUE(h.messages()[0].contains(QStringLiteral("超收"))) << t.messages().toStdString();
        EXPECT_EQ(h.messages()[0].contains(QStringLiteral("超過容許 10%")), c.asked.has_value());
        EXPECT_DOUBLE_EQ(t.received("W0600"), c.received);
        EXPECT_EQ(h.header().isEditing(), !c.saved);
    }
}

// What the demo's triggers count, line by line: by the line's own order and product, bought and
// free together, filled from the order's first line of the product, beyond it on the last.
TEST(ReceivingAgainstTheOrder, TheDemoCountsWhatEachStoredLineTakesIn)
{
    Receiving t;
    BillHarness& h = t.h;
    // A second line of W0600 on the order: 1 carton.
    t.line(3, "W0600", "瓶", 24, 1, 0, 216);
    const auto inQty = [&](int n) {
        return h
            .value("select IN_QTY from BUYBILL_SUB where MASTERBILLID = :O and KEYINTIME = :K",
                   {{"O", kOrder}, {"K", QStringLiteral("240120-10300%1 000").arg(n)}})
            .toDouble();
    };
    const auto store = [&](const char* key, const char* source, const char* prodId, double qty, double give) {
        h.exec("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, SOURCEID, QTY, give_qty) "
               "values('B1', :K, :P, :S, :Q, :G)",
               {{"K", QString::fromLatin1(key)},
                {"P", QString::fromLatin1(prodId)},
                {"S", QString::fromLatin1(source)},
                {"Q", qty},
                {"G", give}});
    };
    const struct {
        const char* name;
        std::function<void()> act;
        double line1, line3;
    } steps[] = {
        {"100 bottles and 20 free fill the first line", [&] { store("k1", "PO-T1", "W0600", 100, 20); }, 120, 0},
        {"40 more fill it and go on to the second", [&] { store("k2", "PO-T1", "W0600", 40, 0); }, 144, 16},
        {"beyond both, on the last", [&] { store("k3", "PO-T1", "W0600", 30, 0); }, 144, 46},
        {"no order, another order, another product: nothing",
         [&] {
             store("k4", "", "W0600", 5, 0);
             store("k5", "PO-X", "W0600", 5, 0);
             store("k6", "PO-T1", "A1001", 5, 0);
         },
         144, 46},
        {"changed: taken back as it was, counted as it is",
         [&] { h.exec("update TOVRA_SUB set QTY = 10 where KEYINTIME = 'k1'"); }, 100, 0},
        {"moved to no order", [&] { h.exec("update TOVRA_SUB set SOURCEID = '' where KEYINTIME = 'k2'"); }, 60, 0},
        {"deleted, all of it", [&] { h.exec("delete from TOVRA_SUB where MASTERBILLID = 'B1'"); }, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_DOUBLE_EQ(inQty(1), s.line1);
        EXPECT_DOUBLE_EQ(inQty(3), s.line3);
    }
    EXPECT_DOUBLE_EQ(t.received("A2002"), 0);
}

// The demo's history was seeded before its triggers: once they are in, the stored receipt of
// order 007 is what its IN_QTY counts, so deleting that receipt leaves nothing received.
TEST(ReceivingAgainstTheOrder, TheSeededHistoryAgreesWithTheStoredReceipts)
{
    BillHarness h;
    h.seedDemo();
    const QString order =
        h.value("select min(MASTERBILLID) from BUYBILL_MASTER where MASTERBILLID like 'PO%007'").toString();
    const QString receipt =
        h.value("select MASTERBILLID from TOVRA_MASTER where SOURCEID = :O", {{"O", order}}).toString();
    ASSERT_FALSE(receipt.isEmpty());
    h.keepReceivedQuantities();
    const QString shortOfTheReceipt = QStringLiteral(
        "b.MASTERBILLID = :O and coalesce(b.IN_QTY, 0) < (select coalesce(sum(s.QTY + s.give_qty), 0) from TOVRA_SUB s "
        "where s.SOURCEID = b.MASTERBILLID and s.PROD_ID = b.PROD_ID)");
    EXPECT_EQ(h.count("BUYBILL_SUB b", shortOfTheReceipt, {{"O", order}}), 0);
    EXPECT_GT(h.count("BUYBILL_SUB", "MASTERBILLID = :O", {{"O", order}}), 0);
    h.exec("delete from TOVRA_SUB where MASTERBILLID = :B", {{"B", receipt}});
    EXPECT_DOUBLE_EQ(h.value("select sum(IN_QTY) from BUYBILL_SUB where MASTERBILLID = :O", {{"O", order}}).toDouble(),
                     0);
}

}  // namespace
