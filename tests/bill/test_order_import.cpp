// The purchase-order import on a test database: the open-order lists by INCLOSE_TYPE, the
// import of an order's open lines with the provider taken from the order, the PROD_CODE tail,
// an import that fails or is cancelled half-way leaving the bill as it was, and the searches the
// bill opens in a dialog (F1, the provider search, the product picker).
#include <gtest/gtest.h>

#include "bill/order_import.h"
#include "dialogs/lookup_dialog.h"
#include "dialogs/multi_lookup_dialog.h"
#include "harness/bill_harness.h"
#include "scenario/scanned_lines.h"
#include "support/scripted_dialogs.h"

using namespace tovra;
using tovra::test::BillHarness;
using tovra::test::ScriptedDialogs;

namespace {

struct OrderLine {
    const char* prodId;
    double qty, give, in;
    double vQty = 1, bPrice = 100, uDis = 100, vPrice = 100;
};

// The demo's providers, products and stock locations, with the orders of each test instead
// of the demo's. An order line is copied as it stands unless `remaining` leaves Bill.ini's
// ORDER_REMAINING at its default, which brings what is still to come of it.
struct Orders {
    explicit Orders(int inclose = 0, int prodCode = 0, int inpdline = 0, bool remaining = false)
    {
        h.seedDemo();
        h.exec("delete from BUYBILL_SUB");
        h.exec("delete from BUYBILL_MASTER");
        h.setCorvane("INCLOSE_TYPE", inclose);
        h.setCorvane("PROD_CODE", prodCode);
        h.setCorvane("INPDLINE", inpdline);
        if (!remaining)
            h.writeIni("Bill.ini", "FormTovraBill", "ORDER_REMAINING", "0");
        h.setToday(QDate(2024, 1, 28));
    }
    void order(const QString& id, const QString& provider, const QList<OrderLine>& lines,
               const char* disabled = "False")
    {
        h.exec("insert into BUYBILL_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, STOCK_ID, TAX_KIND, DISABLE_FLAG) "
               "values(:ID, '2024/01/20', :P, 'A01', '0', :D)",
               {{"ID", id}, {"P", provider}, {"D", QString::fromLatin1(disabled)}});
        int n = 0;
        for (const OrderLine& l : lines) {
            ++n;
            h.exec("insert into BUYBILL_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, UNITNAME, QTY, "
                   "GIVE_QTY, IN_QTY, V_QTY, V_UNIT, V_GIVE_QTY, B_PRICE, U_DIS, V_PRICE, STD_COST, AMT, SALE_PRICE, "
                   "PACK_QTY) "
                   "values(:ID, :K, :PR, :PR, :NAME, '個', :Q, :G, :IN, :VQ, '箱', :G, :B, :U, :V, :V, :A, 150, 1)",
                   {{"ID", id},
                    {"K", QStringLiteral("240120-1030%1 000").arg(n, 3, 10, QLatin1Char('0'))},
                    {"PR", QString::fromLatin1(l.prodId)},
                    {"NAME", QStringLiteral("訂單品名%1").arg(n)},
                    {"Q", l.qty},
                    {"G", l.give},
                    {"IN", l.in},
                    {"VQ", l.vQty},
                    {"B", l.bPrice},
                    {"U", l.uDis},
                    {"V", l.vPrice},
                    {"A", l.vQty * l.vPrice}});
        }
    }
    // An order line as an order in a pack unit reads: its base quantities are the pack's,
    // the price is per pack and without discount.
    void packLine(const QString& id, int n, const char* prodId, const char* unit, const char* vUnit, double rate,
                  double vQty, double vGive, double in, double price)
    {
        h.exec("insert into BUYBILL_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, UNITNAME, QTY, "
               "GIVE_QTY, IN_QTY, V_QTY, V_UNIT, V_GIVE_QTY, B_PRICE, U_DIS, V_PRICE, STD_COST, AMT, SALE_PRICE, "
               "PACK_QTY) "
               "values(:ID, :K, :PR, :PR, :PR, :U, :Q, :G, :IN, :VQ, :VU, :VG, :P, 100, :P, :C, :A, 20, :R)",
               {{"ID", id},
                {"K", QStringLiteral("240120-1030%1 000").arg(n, 3, 10, QLatin1Char('0'))},
                {"PR", QString::fromLatin1(prodId)},
                {"U", QString::fromUtf8(unit)},
                {"VU", QString::fromUtf8(vUnit)},
                {"Q", vQty * rate},
                {"G", vGive * rate},
                {"IN", in},
                {"VQ", vQty},
                {"VG", vGive},
                {"P", price},
                {"C", price / rate},
                {"A", vQty * price},
                {"R", rate}});
    }
    double stored(const char* column, const char* prodId)
    {
        return h
            .value(QStringLiteral("select %1 from TOVRA_SUB where MASTERBILLID = :B and PROD_ID = :P").arg(column),
                   {{"B", h.header().field("MASTERBILLID").asString()}, {"P", QString::fromLatin1(prodId)}})
            .toDouble();
    }
    void start()
    {
        h.create();
        h.form().setDialogs(&dialogs);
        h.show();
    }
    QStringList codes()
    {
        QStringList out;
        RecordSet& l = h.lines();
        for (int r = 0; r < l.rowCount(); ++r)
            out << l.valueAt(r, l.fieldIndex("TEMPPRODID")).toString();
        return out;
    }
    double at(int row, const char* field) { return h.lines().valueAt(row, h.lines().fieldIndex(field)).toDouble(); }

    BillHarness h;
    ScriptedDialogs dialogs;
};

const OrderLine kOpen{"W0600", 10, 2, 6};

// ---- the source-order lists ----

TEST(OrderImport, OpenOrderListsBySetting)
{
    const struct {
        int inclose;
        QStringList all, ofP001;
    } cases[] = {
        // 0: a line short of its quantity, ascending; T02 is short only of its gift.
        {0, {"T01", "T04"}, {"T01"}},
        // 1: named by no receipt (T01 is), descending.
        {1, {"T05", "T04", "T02"}, {"T05", "T02"}},
        {2, {}, {}},
        {-1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inclose);
        Orders t(c.inclose);
        t.order("T01", "P001", {kOpen});
        t.order("T02", "P001", {{"W0600", 10, 2, 10}});
        t.order("T03", "P001", {kOpen}, "True");
        t.order("T04", "P003", {kOpen});
        t.order("T05", "P001", {{"W0600", 10, 2, 12}});
        t.h.addBill("202401050001", "2024/01/05");
        t.h.exec("update TOVRA_MASTER set SOURCEID = 'T01' where MASTERBILLID = '202401050001'");
        t.start();
        EXPECT_EQ(t.h.form().orderImport().openOrders(), c.all);
        EXPECT_EQ(t.h.form().orderImport().openOrders(QStringLiteral("P001")), c.ofP001);

        // A new bill offers every provider's; leaving the provider combo the provider's own.
        const int dropDowns = t.h.form().model().bsSkinDBComboBox2DropDowns;
        ASSERT_TRUE(t.h.press("F5"));
        EXPECT_EQ(t.h.form().model().bsSkinDBComboBox2, c.all);
        EXPECT_EQ(t.h.form().model().bsSkinDBComboBox2DropDowns, dropDowns + (c.all.isEmpty() ? 0 : 1));
        EXPECT_EQ(t.h.ui().focused() == "bsSkinDBComboBox2", !c.all.isEmpty());
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
        ASSERT_TRUE(t.h.press("wwDBLookupCombo1Exit"));
        EXPECT_EQ(t.h.form().model().bsSkinDBComboBox2, c.ofP001);
        // A provider without open orders empties the list.
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P006"));
        ASSERT_TRUE(t.h.press("wwDBLookupCombo1Exit"));
        EXPECT_TRUE(t.h.form().model().bsSkinDBComboBox2.isEmpty());
        EXPECT_TRUE(t.h.messages().isEmpty()) << t.h.messages().join("|").toStdString();
    }
}

// ---- the import ----

TEST(OrderImport, OpenLinesAgainstQuantityAndGift)
{
    Orders t;
    // Received 6 of 10 + 2; all of 10 + 2; 10 of 10 + 2 (the gift still due); more than ordered.
    t.order("T01", "P001",
            {{"W0600", 10, 2, 6, 3, 100, 100, 100},
             {"A1001", 10, 2, 12},
             {"A2002", 10, 2, 10, 4, 50, 100, 50},
             {"W0600", 10, 2, 13}});
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
    EXPECT_EQ(t.codes(), QStringList({"W0600", "A2002"}));
    // Quantities already received are not deducted.
    EXPECT_DOUBLE_EQ(t.at(0, "V_QTY"), 3);
    EXPECT_DOUBLE_EQ(t.at(0, "V_GIVE_QTY"), 2);
    EXPECT_DOUBLE_EQ(t.at(1, "V_QTY"), 4);
    EXPECT_DOUBLE_EQ(t.at(1, "AMT"), 200);
    RecordSet& l = t.h.lines();
    for (int r = 0; r < l.rowCount(); ++r) {
        EXPECT_EQ(l.valueAt(r, l.fieldIndex("SOURCEID")).toString(), "T01");
        // From the order line (B), not the product (C): the names differ.
        EXPECT_EQ(l.valueAt(r, l.fieldIndex("PROD_NAME")).toString(), QStringLiteral("訂單品名%1").arg(r == 0 ? 1 : 3));
        EXPECT_EQ(l.valueAt(r, l.fieldIndex("UNITNAME")).toString(), "個");
    }
    EXPECT_EQ(t.h.header().field("SOURCEID").asString(), "T01");
    EXPECT_FALSE(t.h.form().state().ImportingOrder);
    // The product's own columns come where the order line has none.
    EXPECT_EQ(l.valueAt(0, l.fieldIndex("PACK1_NAME")).toString(),
              t.h.value("select PACK1 from PRODUCT where PROD_ID = 'W0600'").toString());

    // The same order again is asked about first: No leaves the bill as it is; Yes appends its
    // lines again, below the ones there, which stay.
    t.h.answer(false);
    EXPECT_FALSE(t.h.typeHeader("SOURCEID", "T01"));
    EXPECT_EQ(t.codes(), QStringList({"W0600", "A2002"}));
    t.h.answer(true);
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01"));
    EXPECT_EQ(t.codes(), QStringList({"W0600", "A2002", "W0600", "A2002"}));
    EXPECT_DOUBLE_EQ(t.at(1, "AMT"), 200);
    EXPECT_EQ(t.h.ui().questions(), QStringList(2, bill::OrderImport::alreadyOnThisBillQuestion("T01")));
}

// An order a stored receipt already took in is asked about before a new bill takes it again;
// the receipt is named. An order no receipt names is imported without a question.
TEST(OrderImport, AnOrderAnEarlierReceiptTookInIsAskedAboutFirst)
{
    Orders t;
    t.order("T01", "P001", {kOpen});
    t.order("T04", "P001", {kOpen});
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01"));
    // The order's 10 pieces are fewer than the carton its line takes in: the save asks first.
    t.h.answer(true);
    ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
    const QString first = t.h.header().field("MASTERBILLID").asString();
    EXPECT_EQ(t.h.ui().questions().size(), 1);
    t.h.ui().clear();

    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
        t.h.answer(yes);
        EXPECT_EQ(t.h.typeHeader("SOURCEID", "T01"), yes);
        EXPECT_EQ(t.h.ui().questions().back(), bill::OrderImport::receivedBeforeQuestion("T01", first));
        EXPECT_EQ(t.codes(), yes ? QStringList{"W0600"} : QStringList{});
        t.h.press("F9");
    }
}

// A copy of a receipt that came from an order is its lines, not the order's again: the totals
// shown are those of the copied lines, and the order is neither imported nor asked about.
TEST(OrderImport, ACopyOfAReceiptFromAnOrderShowsTheTotalsOfItsLines)
{
    Orders t;
    t.order("T01", "P001", {kOpen, {"A2002", 10, 2, 10, 4, 50, 100, 50}});
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01"));
    ASSERT_TRUE(test::scanLine(t.h, "A1001", 3, 1000));  // received beyond the order
    // The order's pieces are fewer than the cartons its lines take in: the save asks first.
    t.h.answer(true);
    ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
    t.h.ui().clear();
    const double stored = t.h.header().field("TOTAL_MONEY").asFloat();
    ASSERT_GT(stored, 3000);
    const QStringList lines = t.codes();

    ASSERT_TRUE(t.h.press("bsSkinButton2")) << t.h.messages().join("|").toStdString();
    EXPECT_EQ(t.codes(), lines);
    EXPECT_DOUBLE_EQ(t.h.header().field("TOTAL_MONEY").asFloat(), stored);
    EXPECT_DOUBLE_EQ(t.h.header().field("SURPLUS").asFloat(), stored);
    EXPECT_EQ(t.h.header().field("SOURCEID").asString(), "T01");
    EXPECT_TRUE(t.h.ui().questions().isEmpty());
}

TEST(OrderImport, ProviderFromTheOrderOrNone)
{
    const struct {
        const char* name;
        const char* headerProvider;  // typed before; "" none
        const char* order;
        bool accepted;
        const char* message;
        int lines;
        const char* providerAfter;
        const char* sourceAfter;
    } cases[] = {
        {"order's provider", "", "T04", true, "", 1, "P003", "T04"},
        {"stopped provider", "", "T11", false, "廠商已列入停止往來..!", 0, "", ""},
        {"no such order", "", "T99", false, "廠商代號輸入錯誤..!", 0, "", ""},
        {"another provider's order", "P001", "T04", true, "", 0, "P001", "T04"},
        {"disabled order", "P001", "T03", true, "", 0, "P001", "T03"},
        {"fully received", "P001", "T05", true, "", 0, "P001", "T05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Orders t;
        t.order("T03", "P001", {kOpen}, "True");
        t.order("T04", "P003", {kOpen});
        t.order("T05", "P001", {{"W0600", 10, 2, 12}});
        t.order("T11", "P011", {kOpen});
        t.start();
        ASSERT_TRUE(t.h.press("F5"));
        if (*c.headerProvider)
            ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", c.headerProvider));
        t.h.ui().clear();
        EXPECT_EQ(t.h.typeHeader("SOURCEID", c.order), c.accepted);
        EXPECT_EQ(t.h.messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
        EXPECT_EQ(t.h.lines().rowCount(), c.lines);
        EXPECT_EQ(t.h.header().field("PROVIDER_ID").asString(), c.providerAfter);
        EXPECT_EQ(t.h.header().field("SOURCEID").asString(), c.sourceAfter);
        EXPECT_FALSE(t.h.form().state().ImportingOrder);
    }
    // Everything the provider rule copies comes with the order's provider.
    Orders t;
    t.order("T04", "P003", {kOpen});
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T04"));
    EXPECT_EQ(t.h.header().field("PROVIDER_NAME").asString(), "清泉飲料股份有限公司");
    EXPECT_EQ(t.h.header().field("PRICE_FLAG").asString(), "1");
    EXPECT_EQ(t.h.header().field("ACC_DATE").asString(), "2024/02/08");  // closes on the 20th
    EXPECT_EQ(t.h.form().model().Label2, "20");
}

TEST(OrderImport, PriceTailByProdCode)
{
    // List price 100, discount 90%, the order's unit price 95 (the two disagree on purpose).
    const struct {
        int prodCode;
        double vPrice, bPrice, amt;
    } cases[] = {
        {0, 95, 100, 285},  // V_PRICE last: the order's unit price, AMT = 3 x 95
        {1, 90, 100, 270},  // B_PRICE last: the unit price derived from list price and discount
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prodCode);
        Orders t(0, c.prodCode);
        t.order("T01", "P001", {{"W0600", 10, 0, 0, 3, 100, 90, 95}});
        t.start();
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
        ASSERT_EQ(t.h.lines().rowCount(), 1);
        EXPECT_DOUBLE_EQ(t.at(0, "V_PRICE"), c.vPrice);
        EXPECT_DOUBLE_EQ(t.at(0, "B_PRICE"), c.bPrice);
        EXPECT_DOUBLE_EQ(t.at(0, "AMT"), c.amt);
        EXPECT_EQ(t.h.lines().field("V_UNIT").asString(), "箱");
    }
}

TEST(OrderImport, ProductGoneFromTheProductFileStillImports)
{
    Orders t;
    t.order("T01", "P001", {{"GONE1", 5, 0, 0, 5, 20, 100, 20}});
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
    ASSERT_EQ(t.codes(), QStringList{"GONE1"});
    EXPECT_EQ(t.h.lines().field("PROD_NAME").asString(), "訂單品名1");
    EXPECT_TRUE(t.h.lines().field("PACK1_NAME").asString().isEmpty());
    EXPECT_DOUBLE_EQ(t.at(0, "AMT"), 100);
}

TEST(OrderImport, EachImportFindsTheStockLocationAgain)
{
    // The lines take the header's stock location; an import checks it once, and the next import
    // must not trust what the one before found.
    Orders t;
    t.order("T01", "P001", {kOpen, {"A1001", 5, 0, 0}});
    t.order("T02", "P001", {{"A2002", 5, 0, 0}});
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
    ASSERT_EQ(t.codes(), QStringList({"W0600", "A1001"}));
    const QString stock = t.h.header().field("STOCK_ID").asString();
    ASSERT_FALSE(stock.isEmpty());
    for (int r = 0; r < t.h.lines().rowCount(); ++r)
        EXPECT_EQ(t.h.lines().valueAt(r, t.h.lines().fieldIndex("STOCK_ID")).toString(), stock);

    t.h.exec("delete from STOCK_ITEM where STOCK_ID = :S", {{"S", stock}});
    t.h.ui().clear();
    EXPECT_FALSE(t.h.typeHeader("SOURCEID", "T02"));
    EXPECT_EQ(t.h.messages(), QStringList{"分倉代號輸入錯誤..!"});
    EXPECT_EQ(t.codes(), QStringList({"W0600", "A1001"}));
}

TEST(OrderImport, EveryLineTakesTheNewLineDefaultsOfTheHeaderAsItIsAtItsImport)
{
    Orders t;
    t.order("T01", "P001", {kOpen, {"A1001", 5, 0, 0}, {"A2002", 7, 0, 0}});
    t.order("T02", "P001", {{"A2002", 5, 0, 0}});
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
    ASSERT_TRUE(t.h.typeHeader("STOCK_ID", "A02")) << t.h.messages().join("|").toStdString();
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T02")) << t.h.messages().join("|").toStdString();
    RecordSet& l = t.h.lines();
    ASSERT_EQ(l.rowCount(), 4);
    const auto text = [&l](int row, const char* field) { return l.valueAt(row, l.fieldIndex(field)).toString(); };
    const QString bill = t.h.header().field("MASTERBILLID").asString();
    const struct {
        int row;
        const char* stock;
        const char* order;
    } rows[] = {{0, "A01", "T01"}, {1, "A01", "T01"}, {2, "A01", "T01"}, {3, "A02", "T02"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(text(r.row, "MASTERBILLID"), bill);
        EXPECT_EQ(text(r.row, "STOCK_ID"), r.stock);
        EXPECT_EQ(text(r.row, "SOURCEID"), r.order);
        EXPECT_EQ(text(r.row, "give"), "False");
        for (const char* same : {"STORE_ID", "CHG_DATE", "CHG_USER", "BILL_KIND", "net_cost"})
            EXPECT_EQ(text(r.row, same), text(0, same)) << same;
        if (r.row > 0)
            EXPECT_LT(text(r.row - 1, "KEYINTIME"), text(r.row, "KEYINTIME"));
    }
    EXPECT_EQ(text(0, "CHG_DATE").size(), 10);
    EXPECT_FALSE(text(0, "CHG_USER").isEmpty());
    EXPECT_FALSE(text(0, "BILL_KIND").isEmpty());
    EXPECT_EQ(text(0, "net_cost"), "0");
}

// ---- all or nothing ----

TEST(OrderImport, AFailureHalfWayLeavesTheBillAsBefore)
{
    const struct {
        const char* name;
        int prodCode, inpdline;
        QList<OrderLine> lines;
        QString message;
    } cases[] = {
        // The third line repeats the first: the repeated-product check refuses it.
        {"repeated product", 0, 1, {{"A1001", 5, 0, 0}, {"A2002", 5, 0, 0}, {"A1001", 5, 0, 0}}, "商品不可重複輸入..!"},
        // The second line's price is missing: no number to take.
        {"no price",
         0,
         0,
         {{"A1001", 5, 0, 0}, {"A2002", 5, 0, 0, 1, 100, 100, -1}},
         "not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Orders t(0, c.prodCode, c.inpdline);
        t.order("T01", "P003", c.lines);
        t.h.exec("update BUYBILL_SUB set V_PRICE = NULL where V_PRICE < 0");
        t.start();
        ASSERT_TRUE(t.h.press("F5"));
        // A line typed before the import, which stays as it was.
        ASSERT_TRUE(t.h.typeCell("TEMPPRODID", "W0600")) << t.h.messages().join("|").toStdString();
        const QVariant amt = t.h.lines().value("AMT");
        const QVariant headerName = t.h.header().value("PROVIDER_NAME");
        t.h.ui().clear();
        EXPECT_FALSE(t.h.typeHeader("SOURCEID", "T01"));
        ASSERT_EQ(t.h.messages().size(), 1);
        EXPECT_TRUE(t.h.messages()[0].contains(c.message)) << t.h.messages()[0].toStdString();
        EXPECT_EQ(t.codes(), QStringList{"W0600"});
        EXPECT_EQ(t.h.lines().value("AMT"), amt);
        // The order's provider the import took is given back: the header had none.
        EXPECT_TRUE(t.h.header().field("PROVIDER_ID").asString().isEmpty());
        EXPECT_EQ(t.h.header().value("PROVIDER_NAME"), headerName);
        EXPECT_TRUE(t.h.header().field("SOURCEID").isNull());
        EXPECT_FALSE(t.h.form().state().ImportingOrder);
        // The bill goes on: the provider can be typed and the order imported once fixed.
        t.h.exec("update BUYBILL_SUB set V_PRICE = 100, PROD_ID = 'W0600', TEMPPRODID = 'W0600' where KEYINTIME like "
                 "'%003 000'");
        t.h.exec("update BUYBILL_SUB set V_PRICE = 100 where V_PRICE is null");
        t.h.exec("delete from BUYBILL_SUB where PROD_ID = 'W0600'");
        ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
        EXPECT_EQ(t.codes(), QStringList({"W0600", "A1001", "A2002"}));
        EXPECT_EQ(t.h.header().field("PROVIDER_ID").asString(), "P003");
    }
}

TEST(OrderImport, ALongImportShowsProgressAndCanBeCancelled)
{
    const struct {
        int lines;
        int cancelAt;  // -1: not cancelled
        int imported;
        bool progressShown;
    } cases[] = {
        {20, -1, 20, false},  // a screenful: no box
        {21, -1, 21, true},
        {100, -1, 100, true},
        {100, 50, 0, true},  // cancelled: none of the lines stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, cancel at " << c.cancelAt);
        Orders t;
        QList<OrderLine> lines;
        for (int i = 0; i < c.lines; ++i)
            lines.append({"W0600", 10, 0, 0, double(i + 1)});
        t.order("T01", "P001", lines);
        t.start();
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
        t.h.ui().cancelProgressAt(c.cancelAt);
        EXPECT_EQ(t.h.typeHeader("SOURCEID", "T01"), c.cancelAt < 0);
        EXPECT_EQ(t.h.lines().rowCount(), c.imported);
        EXPECT_EQ(t.h.header().field("SOURCEID").asString(), c.cancelAt < 0 ? "T01" : "");
        EXPECT_TRUE(t.h.messages().isEmpty()) << t.h.messages().join("|").toStdString();
        const auto& steps = t.h.ui().progressSteps();
        ASSERT_EQ(!steps.isEmpty(), c.progressShown);
        if (!c.progressShown)
            continue;
        // From 0, one step a line, and the box always closed at the end.
        EXPECT_EQ(steps.first().done, 0);
        EXPECT_EQ(steps.last().done, c.lines);
        EXPECT_EQ(steps.last().total, c.lines);
        EXPECT_EQ(steps.size(), c.cancelAt < 0 ? c.lines + 1 : c.cancelAt + 2);
        if (c.cancelAt < 0)
            EXPECT_DOUBLE_EQ(t.at(c.lines - 1, "V_QTY"), c.lines);
    }
}

// ---- the searches opened in a dialog ----

int choiceOf(const dialogs::LookupDialog& d, const QString& field) { return int(d.fieldNames().indexOf(field, 0)); }

// ---- what is still to come of an order ----

TEST(OrderImport, APartlyReceivedLineBringsWhatIsStillToCome)
{
    // W0600 by the carton of 24 bottles: 5 ordered and 1 free, 48 bottles received. A2002 by
    // the carton of 6 boxes: 2 ordered, 9 boxes received, so 3 boxes, half a carton, to come.
    const struct {
        const char* name;
        int prodCode;
        bool remaining;
        const char* a2002Unit;
        double w0600VQty, w0600Amt, w0600Qty, a2002VQty, a2002VPrice, a2002Qty;
    } cases[] = {
        {"pack units", 0, true, "盒", 3, 648, 72, 3, 750, 3},
        {"sales packages", 1, true, "箱", 3, 648, 72, 0.5, 4500, 3},
        {"the order line as it stands", 0, false, "箱", 5, 1080, 120, 2, 4500, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Orders t(0, c.prodCode, 0, c.remaining);
        t.order("T01", "P003", {});
        t.packLine("T01", 1, "W0600", "瓶", "箱", 24, 5, 1, 48, 216);
        t.order("T02", "P002", {});
        t.packLine("T02", 1, "A2002", "盒", "箱", 6, 2, 0, 9, 4500);
        t.start();

        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
        ASSERT_EQ(t.codes(), QStringList{"W0600"});
        EXPECT_EQ(t.h.lines().field("V_UNIT").asString(), "箱");
        EXPECT_DOUBLE_EQ(t.at(0, "V_QTY"), c.w0600VQty);
        EXPECT_DOUBLE_EQ(t.at(0, "V_GIVE_QTY"), 1);
        EXPECT_DOUBLE_EQ(t.at(0, "AMT"), c.w0600Amt);
        // The whole order again is more than is still to come: the save asks.
        if (!c.remaining)
            t.h.answer(true);
        ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
        EXPECT_EQ(t.h.ui().questions().size(), c.remaining ? 0 : 1);
        // Posted in bottles: what was still to come, bought and free.
        EXPECT_DOUBLE_EQ(t.stored("QTY", "W0600"), c.w0600Qty);
        EXPECT_DOUBLE_EQ(t.stored("give_qty", "W0600"), 24);

        t.h.ui().clear();
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T02")) << t.h.messages().join("|").toStdString();
        ASSERT_EQ(t.codes(), QStringList{"A2002"});
        EXPECT_EQ(t.h.lines().field("V_UNIT").asString(), QString::fromUtf8(c.a2002Unit));
        EXPECT_DOUBLE_EQ(t.at(0, "V_QTY"), c.a2002VQty);
        EXPECT_DOUBLE_EQ(t.at(0, "V_PRICE"), c.a2002VPrice);
        EXPECT_DOUBLE_EQ(t.at(0, "AMT"), 3 * 750 * (c.remaining ? 1 : 4));
        if (!c.remaining)
            t.h.answer(true);
        ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
        EXPECT_DOUBLE_EQ(t.stored("QTY", "A2002"), c.a2002Qty);
    }
}

TEST(OrderImport, AnOrderReceivedInFullIsRefusedOnePartlyReceivedIsNotAskedAbout)
{
    Orders t(0, 0, 0, true);
    t.order("T05", "P003", {});
    t.packLine("T05", 1, "W0600", "瓶", "箱", 24, 5, 1, 144, 216);
    t.order("T06", "P003", {});
    t.packLine("T06", 1, "W0600", "瓶", "箱", 24, 5, 0, 48, 216);
    t.order("T07", "P003", {});
    t.packLine("T07", 1, "W0600", "瓶", "箱", 24, 5, 0, 0, 216);
    // Earlier receipts name T06, which shows in its IN_QTY, and T07, which does not.
    t.h.addBill("202401050001", "2024/01/05");
    t.h.exec("update TOVRA_MASTER set SOURCEID = 'T06' where MASTERBILLID = '202401050001'");
    t.h.addBill("202401050002", "2024/01/05");
    t.h.exec("update TOVRA_MASTER set SOURCEID = 'T07' where MASTERBILLID = '202401050002'");
    t.start();

    ASSERT_TRUE(t.h.press("F5"));
    EXPECT_FALSE(t.h.typeHeader("SOURCEID", "T05"));
    EXPECT_EQ(t.h.messages(), QStringList{bill::OrderImport::fullyReceivedText("T05")});
    EXPECT_TRUE(t.h.header().field("SOURCEID").isNull());
    EXPECT_TRUE(t.h.header().field("PROVIDER_ID").asString().isEmpty());
    EXPECT_EQ(t.h.lines().rowCount(), 0);

    t.h.ui().clear();
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T06")) << t.h.messages().join("|").toStdString();
    EXPECT_TRUE(t.h.ui().questions().isEmpty());
    EXPECT_DOUBLE_EQ(t.at(0, "V_QTY"), 3);
    t.h.press("F9");

    ASSERT_TRUE(t.h.press("F5"));
    t.h.answer(true);
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T07"));
    EXPECT_EQ(t.h.ui().questions(), QStringList{bill::OrderImport::receivedBeforeQuestion("T07", "202401050002")});
    EXPECT_DOUBLE_EQ(t.at(0, "V_QTY"), 5);
    t.h.press("F9");

    // Another provider's order is none of this bill's, received or not: nothing, as before.
    ASSERT_TRUE(t.h.press("F5"));
    ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
    t.h.ui().clear();
    ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T05"));
    EXPECT_TRUE(t.h.messages().isEmpty());
    EXPECT_EQ(t.h.lines().rowCount(), 0);
}

TEST(OrderImport, TheOrderListShowsOrderedReceivedAndStillToCome)
{
    Orders t(0, 0, 0, true);
    t.order("T01", "P003", {});
    t.packLine("T01", 1, "W0600", "瓶", "箱", 24, 5, 1, 48, 216);
    // Received beyond its quantity: it makes up for nothing of the other line.
    t.packLine("T01", 2, "W0600", "瓶", "箱", 24, 1, 0, 30, 216);
    t.order("T04", "P003", {});
    t.packLine("T04", 1, "W0600", "瓶", "箱", 24, 2, 0, 0, 216);
    t.start();
    using P = bill::OrderImport::Progress;
    EXPECT_EQ(t.h.form().orderImport().progressOf({"T01", "T04", "T99"}),
              QList<P>({{168, 78, 96}, {48, 0, 48}, {0, 0, 0}}));
    ASSERT_TRUE(t.h.press("F5"));
    EXPECT_EQ(t.h.form().model().bsSkinDBComboBox2, QStringList({"T01", "T04"}));
    EXPECT_EQ(t.h.form().model().bsSkinDBComboBox2Figures,
              QList<QStringList>({{"168", "78", "96"}, {"48", "0", "48"}}));
    ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
    ASSERT_TRUE(t.h.press("wwDBLookupCombo1Exit"));
    EXPECT_TRUE(t.h.form().model().bsSkinDBComboBox2Figures.isEmpty());
}

TEST(OrderImport, F8ShowsAnOverOrShortReceiptOnceAndAsksBeyondTheTolerance)
{
    // 5 cartons of 24 bottles ordered, nothing received; 5% tolerance is 6 bottles.
    const struct {
        const char* name;
        double cartons;
        const char* shown;  // "" none, else the end of the box's one line
        bool asked;
        bool yes;
        bool saved;
    } cases[] = {
        {"what was ordered", 5, "", false, false, true},
        {"a carton short", 4, "仍短少 24", false, false, true},
        {"within the tolerance", 5.25, "超收 6", false, false, true},
        {"beyond, not confirmed", 6, "超收 24（超過容許 5%）", true, false, false},
        {"beyond, confirmed", 6, "超收 24（超過容許 5%）", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Orders t(0, 0, 0, true);
        t.h.writeIni("Bill.ini", "FormTovraBill", "ORDER_TOLERANCE", "5");
        t.order("T01", "P003", {});
        t.packLine("T01", 1, "W0600", "瓶", "箱", 24, 5, 0, 0, 216);
        t.start();
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("SOURCEID", "T01")) << t.h.messages().join("|").toStdString();
        ASSERT_TRUE(t.h.typeCell("V_QTY", c.cartons));
        t.h.ui().clear();
        if (c.asked)
            t.h.answer(c.yes);
        const int counter = t.h.value("select coalesce(max(LAST_ID), 0) from TEMP_TOVRAID").toInt();
        const int bills = t.h.count("TOVRA_MASTER");
        EXPECT_EQ(t.h.press("F8"), c.saved);
        const QStringList shown = t.h.messages();
        if (*c.shown) {
            ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
            const QStringList lines = shown[0].split('\n');
            EXPECT_TRUE(lines[1].startsWith(QStringLiteral("採購單 T01 W0600 W0600：訂購 120 瓶，尚欠 120，")));
            EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(c.shown))) << lines[1].toStdString();
            EXPECT_EQ(t.h.ui().questions().size(), c.asked ? 1 : 0);
        } else {
            EXPECT_TRUE(shown.isEmpty()) << shown.join("|").toStdString();
        }
        EXPECT_EQ(t.h.count("TOVRA_MASTER"), bills + (c.saved ? 1 : 0));
        // Refused: still being entered, with what was typed, and the day's counter untouched.
        EXPECT_EQ(t.h.header().isEditing(), !c.saved);
        if (!c.saved) {
            EXPECT_DOUBLE_EQ(t.at(0, "V_QTY"), 6);
            EXPECT_EQ(t.h.ui().focused(), "bsSkinDBGrid1");
            EXPECT_EQ(t.h.value("select coalesce(max(LAST_ID), 0) from TEMP_TOVRAID").toInt(), counter);
        }
    }
}

TEST(BillLookups, F1FindsABillOfTheListAndMovesToIt)
{
    const struct {
        const char* searched;
        const char* currentAfter;
    } cases[] = {
        {"202401100002", "202401100002"},
        {"202312200001", "202401200003"},  // last month's: not in the list, the bill stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.searched);
        Orders t;
        t.h.addBill("202312200001", "2023/12/20", 1);
        t.h.addBill("202401050001", "2024/01/05", 1);
        t.h.addBill("202401100002", "2024/01/10", 1);
        t.h.addBill("202401200003", "2024/01/20", 1);
        t.h.exec("update TOVRA_MASTER set BILL_KIND = '寄賣'");
        t.dialogs.lookup = [&](dialogs::LookupDialog& d) {
            d.open();
            d.setFieldChoice(choiceOf(d, "MASTERBILLID"));
            d.setMatchMode(dialogs::MatchMode::Exact);
            d.setSearchText(QString::fromLatin1(c.searched));
            EXPECT_TRUE(d.search());
            return d.confirm();
        };
        t.start();
        ASSERT_EQ(t.h.header().field("MASTERBILLID").asString(), "202401200003");
        ASSERT_TRUE(t.h.press("F1")) << t.h.messages().join("|").toStdString();
        EXPECT_EQ(t.dialogs.lookups, 1);
        EXPECT_EQ(t.h.header().field("MASTERBILLID").asString(), c.currentAfter);
        EXPECT_EQ(t.h.lines().rowCount(), 1);
    }
}

TEST(BillLookups, ProviderSearchPutsTheChosenProviderIntoTheHeader)
{
    Orders t;
    bool confirm = true;
    t.dialogs.lookup = [&](dialogs::LookupDialog& d) {
        d.open();
        d.setFieldChoice(choiceOf(d, "PROVIDER_ID"));
        d.setSearchText("P00");
        d.setMatchMode(dialogs::MatchMode::Prefix);
        EXPECT_TRUE(d.search());
        d.moveNext();
        d.moveNext();  // the third: P003
        if (!confirm) {
            d.cancel();
            return false;
        }
        return d.confirm();
    };
    t.start();
    ASSERT_TRUE(t.h.press("F5"));
    confirm = false;
    ASSERT_TRUE(t.h.press("wwDBLookupCombo1DblClick"));
    EXPECT_TRUE(t.h.header().field("PROVIDER_ID").isNull());
    confirm = true;
    ASSERT_TRUE(t.h.press("wwDBLookupCombo1DblClick"));
    EXPECT_EQ(t.h.header().field("PROVIDER_ID").asString(), "P003");
    EXPECT_EQ(t.h.header().field("PROVIDER_NAME").asString(), "清泉飲料股份有限公司");
    EXPECT_EQ(t.h.form().model().Label2, "20");
}

TEST(BillLookups, PickedProductsBecomeLinesInTheOrderPicked)
{
    const struct {
        const char* name;
        QStringList picked;  // empty: confirmed on the grid's row
        QStringList lines;
    } cases[] = {
        {"collected", {"W0600", "A2002", "A1001"}, {"W0600", "A2002", "A1001"}},
        {"none collected", {}, {"A1001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Orders t;
        t.dialogs.productPicker = [&](dialogs::MultiLookupDialog& d) {
            d.open();
            for (const QString& code : c.picked) {
                d.typeAhead(code);
                d.collect();
            }
            if (c.picked.isEmpty())
                d.typeAhead("A1001");
            d.confirm();
            return true;
        };
        t.start();
        ASSERT_TRUE(t.h.press("F5"));
        ASSERT_TRUE(t.h.typeHeader("PROVIDER_ID", "P001"));
        ASSERT_TRUE(t.h.press("MenuItem1")) << t.h.messages().join("|").toStdString();
        EXPECT_EQ(t.codes(), c.lines);
        // Each through the code rule: the product's name came with it.
        EXPECT_EQ(t.h.lines().field("PROD_ID").asString(), c.lines.last());
        EXPECT_FALSE(t.h.lines().field("PROD_NAME").asString().isEmpty());
    }
}

}  // namespace
