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
// of the demo's.
struct Orders {
    explicit Orders(int inclose = 0, int prodCode = 0, int inpdline = 0)
    {
        h.seedDemo();
        h.exec("delete from BUYBILL_SUB");
        h.exec("delete from BUYBILL_MASTER");
        h.setCorvane("INCLOSE_TYPE", inclose);
        h.setCorvane("PROD_CODE", prodCode);
        h.setCorvane("INPDLINE", inpdline);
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
    ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
    const QString first = t.h.header().field("MASTERBILLID").asString();
    EXPECT_TRUE(t.h.ui().questions().isEmpty());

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
    ASSERT_TRUE(t.h.press("F8")) << t.h.messages().join("|").toStdString();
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
