// What is still to come of a partly received order line, and how a bill's lines measure up
// against their orders at F8: pure rules, in tables of cases.
#include <gtest/gtest.h>

#include "bill/order_remaining.h"
#include "bill/receipt_check.h"
#include "qt_print.h"

using namespace tovra::bill;

namespace {

// 10 cartons of 24 bottles ordered, 1 carton free; 100 a carton listed, 90 after discount.
OrderLineQuantities cartons(double inQty)
{
    OrderLineQuantities l;
    l.qty = 240;
    l.giveQty = 24;
    l.inQty = inQty;
    l.vQty = 10;
    l.vGiveQty = 1;
    l.vUnit = QStringLiteral("箱");
    l.bPrice = 100;
    l.vPrice = 90;
    l.unitRate = 24;
    l.baseUnit = QStringLiteral("瓶");
    return l;
}

OrderLineQuantities withGift(OrderLineQuantities l, double giftReceived)
{
    l.giftReceived = giftReceived;
    return l;
}

TEST(OrderRemaining, NothingReceivedOrNothingLeftChangesNothing)
{
    for (const double in : {0.0, -5.0, 264.0, 300.0}) {
        SCOPED_TRACE(in);
        EXPECT_FALSE(RemainingOf(cartons(in)));
    }
}

TEST(OrderRemaining, BoughtFirstThenTheGiftInTheLinesUnit)
{
    const struct {
        const char* name;
        OrderLineQuantities line;
        RemainingLine expected;
    } cases[] = {
        {"half the bought quantity received", cartons(120), {120, 24, 5, 1, "箱", 100, 90, 450}},
        {"everything but the gift", cartons(240), {0, 24, 0, 1, "箱", 100, 90, 0}},
        // Beyond the bought quantity the gift is what was received: 14 bottles of it still due,
        // no whole number of cartons, so in bottles at the price of a bottle.
        {"into the gift", cartons(250), {0, 14, 0, 14, "瓶", 100.0 / 24, 3.75, 0}},
        // A carton opened: 210 bottles are 8.75 cartons.
        {"a carton opened", cartons(30), {210, 24, 210, 24, "瓶", 100.0 / 24, 3.75, 787.5}},
        // The free carton came with the first 96 bottles: 6 cartons bought still to come.
        {"the gift known received", withGift(cartons(120), 24), {144, 0, 6, 0, "箱", 100, 90, 540}},
        // IN_QTY counts only 12 bottles: no more of the gift than that came.
        {"more gift known than counted", withGift(cartons(12), 24), {240, 12, 240, 12, "瓶", 100.0 / 24, 3.75, 900}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<RemainingLine> r = RemainingOf(c.line);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->qty, c.expected.qty);
        EXPECT_DOUBLE_EQ(r->giveQty, c.expected.giveQty);
        EXPECT_DOUBLE_EQ(r->vQty, c.expected.vQty);
        EXPECT_DOUBLE_EQ(r->vGiveQty, c.expected.vGiveQty);
        EXPECT_EQ(r->vUnit, c.expected.vUnit);
        EXPECT_DOUBLE_EQ(r->bPrice, c.expected.bPrice);
        EXPECT_DOUBLE_EQ(r->vPrice, c.expected.vPrice);
        EXPECT_DOUBLE_EQ(r->amt, c.expected.amt);
    }
}

TEST(OrderRemaining, TheRateIsThePostingsElseTheOrderLinesOwn)
{
    const struct {
        const char* name;
        std::optional<double> rate;
        std::optional<QString> baseUnit;
        double vQty;
        QString vUnit;
    } cases[] = {
        // The product's carton now holds 12: the posting will count 12 a carton.
        {"the product's pack", 12.0, std::nullopt, 10, "箱"},
        {"none: the order's 24 a carton", std::nullopt, std::nullopt, 5, "箱"},
        {"a rate of 0 is none", 0.0, std::nullopt, 5, "箱"},
        // No base unit to switch to: the fraction stays.
        {"no base unit", 48.0, std::nullopt, 2.5, "箱"},
        {"with a base unit", 48.0, QString("瓶"), 120, "瓶"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderLineQuantities l = cartons(120);
        l.giveQty = 0;
        l.vGiveQty = 0;
        l.unitRate = c.rate;
        l.baseUnit = c.baseUnit;
        const std::optional<RemainingLine> r = RemainingOf(l);
        ASSERT_TRUE(r);
        EXPECT_DOUBLE_EQ(r->qty, 120);
        EXPECT_DOUBLE_EQ(r->vQty, c.vQty);
        EXPECT_EQ(r->vUnit, c.vUnit);
    }
    // A gift-only order line has its rate in the gift.
    OrderLineQuantities gift;
    gift.giveQty = 36;
    gift.vGiveQty = 3;
    gift.inQty = 12;
    gift.vUnit = QStringLiteral("箱");
    const std::optional<RemainingLine> r = RemainingOf(gift);
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->vGiveQty, 2);
    EXPECT_DOUBLE_EQ(r->vQty, 0);
}

// ---- F8 against the orders ----

OrderedProduct product(const char* order, const char* prodId, double ordered, double received, double storedHere = 0)
{
    return {QString::fromLatin1(order),
            QString::fromLatin1(prodId),
            QStringLiteral("品名"),
            QStringLiteral("瓶"),
            ordered,
            received,
            storedHere};
}

TEST(ReceiptCheck, DeviationsAgainstWhatIsStillToCome)
{
    using K = ReceiptDeviation::Kind;
    const struct {
        const char* name;
        double ordered, received, storedHere, takes, tolerance;
        std::optional<K> kind;
        double remaining;
    } cases[] = {
        {"exactly what is left", 120, 48, 0, 72, 0, std::nullopt, 72},
        {"less than is left", 120, 48, 0, 60, 0, K::Short, 72},
        {"more, no tolerance", 120, 48, 0, 73, 0, K::BeyondTolerance, 72},
        {"more, within 10%", 120, 48, 0, 84, 10, K::Over, 72},
        {"more, beyond 10%", 120, 48, 0, 85, 10, K::BeyondTolerance, 72},
        {"already received in full", 120, 120, 0, 12, 10, K::Over, 0},
        // An edited bill: IN_QTY holds its own 72 of the last save.
        {"edited bill, same quantity", 120, 120, 72, 72, 0, std::nullopt, 72},
        {"edited bill, one more", 120, 120, 72, 73, 0, K::BeyondTolerance, 72},
        // More stored here than IN_QTY shows: the other receipts took nothing.
        {"IN_QTY behind the bill", 120, 10, 72, 120, 0, std::nullopt, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ReceiptDeviation> d = ReceiptDeviations(
            {product("PO1", "W0600", c.ordered, c.received, c.storedHere)}, {{"PO1", "W0600", c.takes}}, c.tolerance);
        ASSERT_EQ(d.size(), c.kind ? 1 : 0);
        if (c.kind) {
            EXPECT_EQ(d[0].kind, *c.kind);
            EXPECT_DOUBLE_EQ(d[0].remaining, c.remaining);
            EXPECT_DOUBLE_EQ(d[0].takes, c.takes);
        }
    }
}

TEST(ReceiptCheck, EveryProductOfAnOrderTakenFromIsMeasured)
{
    // PO1: W0600 taken in two lines that make up what is left, A1001 not at all; PO2 not taken
    // from; a line of a product PO1 does not carry is no receipt against it.
    const QList<OrderedProduct> products = {product("PO1", "W0600", 48, 0), product("PO1", "A1001", 10, 4),
                                            product("PO2", "A2002", 6, 0)};
    const QList<BillTake> takes = {{"PO1", "W0600", 24}, {"PO1", "X9999", 5}, {"PO1", "W0600", 24}};
    const QList<ReceiptDeviation> d = ReceiptDeviations(products, takes, 0);
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].product.prodId, "A1001");
    EXPECT_EQ(d[0].kind, ReceiptDeviation::Kind::Short);
    EXPECT_DOUBLE_EQ(d[0].remaining, 6);
    EXPECT_DOUBLE_EQ(d[0].takes, 0);
}

TEST(ReceiptCheck, OneBoxListingTheLinesAskingOnlyBeyondTheTolerance)
{
    const QList<ReceiptDeviation> within = ReceiptDeviations(
        {product("PO1", "W0600", 120, 0), product("PO1", "A1001", 10, 0)}, {{"PO1", "W0600", 126}, {"PO1", "A1001", 4}},
        5);
    EXPECT_EQ(ReceiptDeviationText(within, 5),
              "進貨數量與採購單不符（以基本單位計）：\n"
              "採購單 PO1 W0600 品名：訂購 120 瓶，尚欠 120，本單進貨 126，超收 6\n"
              "採購單 PO1 A1001 品名：訂購 10 瓶，尚欠 10，本單進貨 4，仍短少 6");
    // Beyond the tolerance comes first, and makes the box a question.
    const QList<ReceiptDeviation> beyond = ReceiptDeviations(
        {product("PO1", "A1001", 10, 0), product("PO1", "W0600", 120, 0)}, {{"PO1", "A1001", 4}, {"PO1", "W0600", 127}},
        5);
    EXPECT_EQ(ReceiptDeviationText(beyond, 5),
              "進貨數量與採購單不符（以基本單位計）：\n"
              "採購單 PO1 W0600 品名：訂購 120 瓶，尚欠 120，本單進貨 127，超收 7（超過容許 5%）\n"
              "採購單 PO1 A1001 品名：訂購 10 瓶，尚欠 10，本單進貨 4，仍短少 6\n"
              "\n"
              "超收超過容許範圍，確定存檔?");
}

TEST(ReceiptCheck, ALongListShowsItsFirstLinesAndCountsTheRest)
{
    // An order of 40 lines of which one is taken in, beyond its quantity: the box still fits.
    QList<OrderedProduct> products;
    for (int i = 0; i < 40; ++i)
        products << OrderedProduct{"PO1", QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), "品名", "瓶", 10, 0,
                                   0};
    const QList<ReceiptDeviation> d = ReceiptDeviations(products, {{"PO1", "P039", 20}}, 0);
    ASSERT_EQ(d.size(), 40);
    const QStringList lines = ReceiptDeviationText(d, 0).split('\n');
    ASSERT_EQ(lines.size(), 1 + kReceiptDeviationsListed + 1 + 2);
    EXPECT_TRUE(lines[1].startsWith("採購單 PO1 P039 ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("採購單 PO1 P000 ")) << lines[2].toStdString();
    EXPECT_EQ(lines[1 + kReceiptDeviationsListed], "……另有 25 項不符");
    EXPECT_EQ(lines.last(), "超收超過容許範圍，確定存檔?");
}

}  // namespace
