// Saving a bill: one transaction that replaces the stored bill by what is in memory.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "bill/bill_connections.h"
#include "bill/bill_records.h"
#include "bill/bill_save.h"
#include "bill/rounding.h"
#include "harness/bill_harness.h"
#include "platform/db/db_error.h"
#include "platform/db/statement_row_source.h"
#include "platform/files/errors.h"
#include "platform/files/texts.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

// The date and bill number are built from the day of the run, because these tests leave the
// window's date alone and it opens on the current month. A fixed date would drop out of the month
// filter and leave no bill to edit.
const QString kToday = QDate::currentDate().toString("yyyy/MM/dd");
const QString kBill = QDate::currentDate().toString("yyyyMMdd") + "0001";

// A harness whose current bill is kBill with `lines` stored lines, open for editing.
struct EditingBill {
    // The arrange step runs after the bill is stored and before the window is created, so it can
    // change both the stored bill and the settings that start-up reads.
    explicit EditingBill(int lines, const std::function<void(BillHarness&)>& arrange = {})
    {
        h.addBill(kBill, kToday, lines);
        if (arrange)
            arrange(h);
        h.create();
        h.show();
        // GoogleTest's fatal assertions can't be used in a constructor, so a refused F7 is thrown.
        // The test then fails here and does not go on with a bill that is not in editing.
        if (!h.press("F7"))
            throw std::runtime_error("cannot edit");
    }
    // Appends a line of one base unit of a product at a price, which the line rules turn into
    // its amount and its cost.
    void addLine(const QString& prodId, double cost, const QVariantMap& more = {})
    {
        RecordSet& l = h.lines();
        l.append();
        l.setValue("MASTERBILLID", kBill);
        // The counter gives each added line its own key within the bill: the first is
        // 261222-120001 000, the second 261222-120002 000. Two digits keep the keys in order of
        // entry up to 99 lines.
        l.setValue("KEYINTIME", QStringLiteral("261222-1200%1 000").arg(++n, 2, 10, QLatin1Char('0')));
        l.setValue("PROD_ID", prodId);
        l.setValue("V_QTY", 1.0);
        l.setValue("V_PRICE", cost);
        // The extra values are set last and before the post, so they win over the ones above, and
        // an empty QVariant puts a null in the field.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            l.setValue(it.key(), it.value());
        l.post();
    }
    // Counts what the database holds, not what is in memory, so a test can tell an unsaved change
    // from a saved one.
    int storedLines() { return h.count("TOVRA_SUB", "MASTERBILLID = :B", {{"B", kBill}}); }
    QVariant stored(const QString& column, const QString& table = "TOVRA_MASTER")
    {
        // Column and table names can't be bound as parameters, so they are joined into the text;
        // the bill number is bound. One value comes back, so ask for a TOVRA_SUB column only where
        // the bill has a single line.
        return h.value("select " + column + " from " + table + " where MASTERBILLID = :B", {{"B", kBill}});
    }
    BillHarness h;
    int n = 0;
};

TEST(BillSave, OneLineStoresOneHeaderAndOneLineWithTheDefaults)
{
    EditingBill b(0, [](BillHarness& h) {
        // These values are put in the stored header so that the test can see them replaced.
        // CHECKED is True before the save and False after it, which shows that the old row does
        // not survive with a few columns updated.
        h.exec("update TOVRA_MASTER set CHECKED = 'True', T_FLAG = 'X', BILL_KIND = 'AB'");
        h.exec("insert into PRODUCT(PROD_ID) values('A1001')");
    });
    RecordSet& head = b.h.header();
    // The save writes its own T_FLAG and BILL_KIND whatever the header holds, so Z and XX must not
    // reach the table.
    head.setValue("T_FLAG", "Z");
    head.setValue("BILL_KIND", "XX");
    // A null discount is stored as 100 and a null PROVIDER_IDAC as P001. An ACC_DATE that is
    // already filled in is kept, and is copied to the line as well.
    head.setValue("IDISCOUNT", QVariant());
    head.setValue("PROVIDER_IDAC", QVariant());
    head.setValue("ACC_DATE", "2026/12/31");
    // Null quantities have different defaults: PACK1_QTY becomes 1 and ORDER_QTY becomes 0.
    // PACK2_QTY has a value, so its 6 must pass unchanged.
    b.addLine("A1001", 12.5, {{"PACK1_QTY", QVariant()}, {"ORDER_QTY", QVariant()}, {"PACK2_QTY", 6.0}});
    ASSERT_TRUE(b.h.press("F8")) << b.h.messages().join("|").toStdString();
    EXPECT_EQ(b.h.count("TOVRA_MASTER"), 1);
    EXPECT_EQ(b.storedLines(), 1);
    const struct {
        const char* column;
        const char* table;
        QVariant expected;
    } expectations[] = {
        {"T_FLAG", "TOVRA_MASTER", "S"},
        {"BILL_KIND", "TOVRA_MASTER", QStringLiteral("寄賣")},
        {"IDISCOUNT", "TOVRA_MASTER", 100.0},
        {"PROVIDER_IDAC", "TOVRA_MASTER", "P001"},
        {"ACC_DATE", "TOVRA_MASTER", "2026/12/31"},
        {"NOTE", "TOVRA_MASTER", ""},  // a null text goes as empty text
        {"CHECKED", "TOVRA_MASTER", "False"},  // not carried by the save: the table's default
        {"PACK1_QTY", "TOVRA_SUB", 1.0},
        {"PACK2_QTY", "TOVRA_SUB", 6.0},
        {"ORDER_QTY", "TOVRA_SUB", 0.0},
        {"QTY", "TOVRA_SUB", 1.0},
        {"BILL_KIND", "TOVRA_SUB", QStringLiteral("寄賣")},
        {"ACC_DATE", "TOVRA_SUB", "2026/12/31"},
        {"REMARK", "TOVRA_SUB", ""},
    };
    for (const auto& e : expectations)
        EXPECT_EQ(b.stored(e.column, e.table), e.expected) << e.table << "." << e.column;
    EXPECT_FALSE(b.h.header().isEditing());
    // A transaction left open on the second connection would keep the rows of this save
    // uncommitted, so its end is checked apart from the stored values.
    EXPECT_FALSE(b.h.form().connections().conn2().inTransaction());
}

TEST(BillSave, LatestCostOnlyWhenItRoundsToAWholeNumberOtherThanZero)
{
    struct Case {
        double cost;
        bool updated;
    };
    // Rounding takes a half to the even neighbour: 0.4 and 0.5 both give 0 and leave the product
    // alone, while 0.6 gives 1, 1.5 gives 2 and -0.6 gives -1. A negative cost therefore counts
    // too.
    const Case cases[] = {{0.4, false}, {0.5, false}, {0.6, true}, {1.5, true}, {-0.6, true}};
    EditingBill b(0, [&](BillHarness& h) {
        for (int i = 0; i < 5; ++i)
            h.exec("insert into PRODUCT(PROD_ID) values(:P)", {{"P", QString("C%1").arg(i)}});
    });
    for (int i = 0; i < 5; ++i)
        b.addLine(QString("C%1").arg(i), cases[i].cost);
    ASSERT_TRUE(b.h.press("F8"));
    for (int i = 0; i < 5; ++i) {
        const QVariantMap p{{"P", QString("C%1").arg(i)}};
        const QVariant date = b.h.value("select NEAR_INDATE from PRODUCT where PROD_ID = :P", p);
        const QVariant cost = b.h.value("select P_LTCOST from PRODUCT where PROD_ID = :P", p);
        if (cases[i].updated) {
            EXPECT_EQ(date.toString(), kToday) << cases[i].cost;
            // The rounding decides only whether to update. The cost is stored as it was, so 1.5
            // stays 1.5 and does not become 2.
            EXPECT_DOUBLE_EQ(cost.toDouble(), cases[i].cost);
        } else {
            EXPECT_FALSE(date.isValid()) << cases[i].cost;
            EXPECT_FALSE(cost.isValid()) << cases[i].cost;
        }
    }
}

TEST(BillSave, AChangeOfTaxKindStoresTheTotalsOfTheNewKind)
{
    struct Case {
        const char* kind;
        double money, amt, tax, tfree;
    };
    // One line of 1050 on a bill stored with tax added on top; tax 5 %.
    const Case cases[] = {{"1", 1050, 1000, 50, 0}, {"2", 1050, 0, 0, 1050}, {"0", 1103, 1050, 53, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EditingBill b(0, [](BillHarness& h) { h.setCorvane("TAX_IN", 0.05); });
        b.addLine("A1001", 1050);
        // The kind is typed after the line is in. Otherwise the totals could be right merely
        // because posting the line worked them out, and the change of kind itself would go
        // untested.
        ASSERT_TRUE(b.h.typeHeader("TAX_KIND", QString::fromLatin1(c.kind)));
        ASSERT_TRUE(b.h.press("F8")) << b.h.messages().join("|").toStdString();
        EXPECT_EQ(b.stored("TAX_KIND").toString(), QString::fromLatin1(c.kind));
        EXPECT_DOUBLE_EQ(b.stored("TOTAL_MONEY").toDouble(), c.money);
        EXPECT_DOUBLE_EQ(b.stored("TOTAL_AMT").toDouble(), c.amt);
        EXPECT_DOUBLE_EQ(b.stored("TOTAL_TAX").toDouble(), c.tax);
        EXPECT_DOUBLE_EQ(b.stored("TFREE_AMT").toDouble(), c.tfree);
    }
}

// Lines as loaded are held packed, as the engine sent them, and the save binds those bytes; the
// same lines held as values must be stored alike, column for column, and as any save stores
// them.
TEST(BillSave, LinesHeldAsLoadedAreStoredAsTheSameLinesHeldAsValues)
{
    BillHarness h;
    db::Connection& c = h.db();
    // Inserting directly goes past the line rules of the window, so the rows can hold nulls, an
    // empty text and reals with more than fifteen digits side by side.
    const char* const insert =
        "insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, PROD_SCALE, REMARK, DISCOUNT, QTY, "
        "STD_COST, AMT, PACK1_QTY, ORDER_QTY, V_PRICE, net_cost) values(:B, :K, :P, :N, null, '', '28.57', 24, "
        ":COST, 0.33333333333333331, null, null, null, 7.8571428571428568)";
    c.execute(insert,
              {{"B", kBill}, {"K", "000101-000000 001"}, {"P", "A1001"}, {"N", "礦泉水 600ml"}, {"COST", 8.25}});
    c.execute(insert, {{"B", kBill}, {"K", "000101-000000 002"}, {"P", ""}, {"N", "沒有品號"}, {"COST", 1.0}});
    c.execute(insert, {{"B", kBill}, {"K", "000101-000000 003"}, {"P", "A1002"}, {"N", "α×β 25°"}, {"COST", 0.4}});
    const QString sql = QStringLiteral("select * from TOVRA_SUB where MASTERBILLID = :B order by KEYINTIME");
    // Reads every column of the bill's rows in key order, so two results can be compared as whole
    // lists, including columns that no check below names.
    auto stored = [&] {
        QList<QVariantList> rows;
        db::Statement s = c.prepare(sql);
        s.bind("B", kBill);
        s.execute();
        while (s.next()) {
            QVariantList row;
            s.takeRow(row);
            rows.append(row);
        }
        return rows;
    };
    // Saves through saveBill directly, without a window, and gives each set of lines a newly
    // appended header of the same content. The lines are then the one thing that differs between
    // the two saves.
    auto save = [&](bill::BillRecords& r) {
        r.CDS_Instorage.open();
        r.CDS_Instorage.append();
        r.CDS_Instorage.setValue("MASTERBILLID", kBill);
        r.CDS_Instorage.setValue("BILL_DATE", kToday);
        bill::SaveOptions o;
        o.accountsDate = kToday;
        return bill::saveBill(c, r.CDS_Instorage, r.CDS_InstorageSub, o);
    };

    bill::BillRecords packed;
    packed.CDS_InstorageSub.open(std::make_unique<db::StatementRowSource>(c, sql, QVariantMap{{"B", kBill}}));
    ASSERT_EQ(packed.CDS_InstorageSub.recordCount(), 3);
    // The same lines as values, read out of the packed ones before either is saved.
    RecordSet& p = packed.CDS_InstorageSub;
    QList<QVariantList> asValues;
    for (int row = 0; row < p.rowCount(); ++row) {
        QVariantList v;
        // Calculated fields are skipped, so each row holds just the stored fields in field order,
        // the form in which the second record set is opened.
        for (int f = 0; f < p.fieldCount(); ++f)
            if (!p.fieldAt(f).isCalculated())
                v.append(p.valueAt(row, f));
        asValues.append(v);
    }
    bill::BillRecords values;
    values.CDS_InstorageSub.open(asValues);

    // The order matters: both saves write the same bill, and the second replaces the rows of the
    // first. The first result must be read before the second save runs, or there would be nothing
    // to compare.
    const bill::SaveResult fromPacked = save(packed);
    const QList<QVariantList> afterPacked = stored();
    const bill::SaveResult fromValues = save(values);
    const QList<QVariantList> afterValues = stored();
    EXPECT_EQ(fromPacked.linesStored, 2);  // the line without a product is left out
    // Of the three costs, 8.25 is the one that counts. The 1.0 would round to a whole number too,
    // but it belongs to the line without a product.
    EXPECT_EQ(fromPacked.productsUpdated, 1);  // 0.4 rounds to 0
    EXPECT_EQ(fromValues.linesStored, fromPacked.linesStored);
    EXPECT_EQ(fromValues.productsUpdated, fromPacked.productsUpdated);
    ASSERT_EQ(afterPacked.size(), 2);
    ASSERT_EQ(afterPacked, afterValues);

    // The table now holds the rows of the second save. Since both results were found equal, the
    // checks from here on speak for the packed lines as well.
    db::Statement s = c.prepare(sql);
    s.bind("B", kBill);
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value("PROD_NAME").toString(), QStringLiteral("礦泉水 600ml"));
    // Qt treats a null QString and an empty one as equal, but a database null comes back as an
    // invalid QVariant and would fail this check.
    EXPECT_EQ(s.value("PROD_SCALE"), QVariant(QString()));  // a null text goes as empty text
    EXPECT_EQ(s.value("DISCOUNT").toString(), "28.57");
    // The comparison is exact on purpose: 0.33333333333333331 and 0.333333333333333 are different
    // doubles, and a tolerant check would not tell whether the value went through its text.
    EXPECT_EQ(s.value("AMT").toDouble(), 0.333333333333333);  // through its 15-digit text
    EXPECT_EQ(s.value("net_cost").toDouble(), 7.85714285714286);
    EXPECT_EQ(s.value("STD_COST").toDouble(), 8.25);
    EXPECT_EQ(s.value("PACK1_QTY").toDouble(), 1.0);
    EXPECT_EQ(s.value("ORDER_QTY").toDouble(), 0.0);
    EXPECT_FALSE(s.value("V_PRICE").isValid());  // a number sent as it is: null stays null
    EXPECT_EQ(s.value("BILL_KIND").toString(), QStringLiteral("寄賣"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value("PROD_NAME").toString(), QStringLiteral("α×β 25°"));
}

TEST(BillSave, DeletingOneOfThreeLinesLeavesTwo)
{
    EditingBill b(3);
    // Record numbers start at 1, so this is the middle line, the one with product A1002. Nothing
    // deletes it from the table by name; it goes because the save stores only the lines still in
    // memory.
    b.h.lines().setRecNo(2);
    b.h.lines().deleteRecord();
    ASSERT_TRUE(b.h.press("F8"));
    EXPECT_EQ(b.storedLines(), 2);
    EXPECT_EQ(b.h.count("TOVRA_SUB", "PROD_ID = 'A1002'"), 0);
}

TEST(BillSave, WhollyEmptyLinesAreDroppedButALineWithAnAmountAndNoProductStopsTheSave)
{
    {
        EditingBill b(1);
        b.addLine("", 0);  // nothing but the defaults of a new line
        ASSERT_TRUE(b.h.press("F8")) << b.h.messages().join("|").toStdString();
        EXPECT_EQ(b.storedLines(), 1);
    }
    {
        // Dropping it would store a total its lines do not add up to.
        EditingBill b(1);
        // The price gives the line an amount of 5, so it is no longer an empty one that may be
        // dropped. It comes after the one stored line, which makes it number 2 in the message and
        // for the cursor.
        b.addLine("", 5);
        EXPECT_FALSE(b.h.press("F8"));
        EXPECT_EQ(b.h.messages().last(), QStringLiteral("第 2 筆明細沒有商品，無法存檔...!"));
        EXPECT_EQ(b.h.lines().recNo(), 2) << "the clerk is taken to the line";
        EXPECT_EQ(b.storedLines(), 1) << "the stored bill is as it was";
        EXPECT_TRUE(b.h.header().isEditing());
    }
}

TEST(BillSave, PurchaseOrderHeaderDeletedOnlyUnderAutoDelBuyZero)
{
    for (int setting : {0, 1}) {
        EditingBill b(1, [&](BillHarness& h) {
            h.setCorvane("AUTO_DEL_BUY", QString::number(setting));
            h.exec("insert into BUYBILL_MASTER(MASTERBILLID) values('PO1')");
            h.exec("insert into BUYBILL_MASTER(MASTERBILLID) values('PO2')");
            // The order keeps this line under both settings, and PO2 is a bystander: a delete
            // without the right condition would take it along.
            h.exec("insert into BUYBILL_SUB(MASTERBILLID, KEYINTIME, PROD_ID) values('PO1', 'k', 'A1001')");
        });
        // SOURCEID names the order the bill came from, and the save uses it to find the header to
        // delete. With the setting at 0 the header of PO1 goes, with 1 it stays.
        b.h.header().setValue("SOURCEID", "PO1");
        ASSERT_TRUE(b.h.press("F8"));
        EXPECT_EQ(b.h.count("BUYBILL_MASTER", "MASTERBILLID = 'PO1'"), setting == 0 ? 0 : 1) << setting;
        EXPECT_EQ(b.h.count("BUYBILL_MASTER", "MASTERBILLID = 'PO2'"), 1) << setting;
        EXPECT_EQ(b.h.count("BUYBILL_SUB"), 1) << "only the order's header goes";
    }
}

// Since a save replaces the stored lines with those in memory, saving an empty list would wipe out
// the bill's lines. The refusal has to come before the first write: the two stored lines and the
// old note are still there, and the clerk's changes stay in memory.
TEST(BillSave, ABillWithoutLinesIsNotPostedAndNothingIsWritten)
{
    EditingBill b(2);
    b.h.header().setValue("NOTE", QStringLiteral("改過"));
    while (!b.h.lines().isEmpty())
        b.h.lines().deleteRecord();
    EXPECT_FALSE(b.h.press("F8"));
    EXPECT_EQ(b.h.messages(), QStringList{QStringLiteral("單據沒有商品明細，無法存檔...!")});
    EXPECT_TRUE(b.h.header().isEditing());
    EXPECT_EQ(b.h.header().field("NOTE").asString(), QStringLiteral("改過"));
    EXPECT_EQ(b.storedLines(), 2);  // the stored bill keeps its lines
    EXPECT_FALSE(b.stored("NOTE").toString() == QStringLiteral("改過"));
}

TEST(BillSave, AFailingStatementLeavesTheDatabaseAsItWasAndTheBillInEditing)
{
    EditingBill b(3, [](BillHarness& h) {
        // The constraint makes the database itself refuse one line, so the save breaks off in the
        // middle, after other statements have already run.
        h.exec("alter table TOVRA_SUB add constraint CK_NOT_BAD check (PROD_ID <> 'BAD')");
        h.exec("insert into PRODUCT(PROD_ID) values('A1001')");
    });
    b.h.header().setValue("NOTE", QStringLiteral("第二次"));
    b.h.lines().first();
    b.h.lines().edit();
    // A price of 9 on the first line would also set the latest cost of A1001, so the test can see
    // whether that update outlives the failure.
    b.h.lines().setValue("V_PRICE", 9.0);
    b.h.lines().post();
    b.addLine("BAD", 3);  // the fourth line insert fails
    b.addLine("A1005", 3);
    EXPECT_FALSE(b.h.press("F8"));
    ASSERT_EQ(b.h.messages().size(), 1);
    EXPECT_TRUE(b.h.messages().first().startsWith(QStringLiteral("單據未存檔...!")));
    EXPECT_TRUE(b.h.messages().first().contains("CK_NOT_BAD")) << b.h.messages().first().toStdString();
    EXPECT_EQ(b.storedLines(), 3);
    EXPECT_EQ(b.stored("NOTE").toString(), "");
    EXPECT_FALSE(b.h.value("select P_LTCOST from PRODUCT where PROD_ID = 'A1001'").isValid());
    EXPECT_TRUE(b.h.header().isEditing());
    // The lines in memory are untouched by the failure: three loaded and two added, the bad one
    // among them, ready to be mended.
    EXPECT_EQ(b.h.lines().recordCount(), 5);
    EXPECT_FALSE(b.h.form().connections().conn2().inTransaction());

    // The clerk mends the line and saves again: the whole bill is stored.
    b.h.lines().setRecNo(4);
    ASSERT_TRUE(b.h.typeCell("PROD_ID", "A1004"));
    b.h.lines().post();
    b.h.ui().clear();
    ASSERT_TRUE(b.h.press("F8")) << b.h.messages().join("|").toStdString();
    EXPECT_EQ(b.storedLines(), 5);
    EXPECT_EQ(b.stored("NOTE").toString(), QStringLiteral("第二次"));
    // The cost arrives with the second save. So it was missing after the first because that save
    // failed, not because the line had no claim to it.
    EXPECT_DOUBLE_EQ(b.h.value("select P_LTCOST from PRODUCT where PROD_ID = 'A1001'").toDouble(), 9.0);
}

TEST(BillSave, CancelAfterASaveGoesBackToWhatWasSaved)
{
    EditingBill b(2);
    b.addLine("A1005", 5);
    ASSERT_TRUE(b.h.press("F8"));
    ASSERT_TRUE(b.h.press("F7"));
    b.h.lines().first();
    b.h.lines().deleteRecord();
    ASSERT_TRUE(b.h.press("F9"));
    // The save moves the point that a cancel returns to. The bill was loaded with two lines and
    // saved with three, so F9 gives three; two would mean that it went back to the first load.
    EXPECT_EQ(b.h.lines().recordCount(), 3);
    EXPECT_EQ(b.storedLines(), 3);
}

TEST(BillSave, RealsGoThroughTheirFifteenDigitText)
{
    EXPECT_DOUBLE_EQ(bill::roundHalfEven(2.5), 2);
    EXPECT_DOUBLE_EQ(bill::roundHalfEven(-0.4), 0);
    RecordSet rs;
    Field& f = rs.addRealField("X");
    // 0.1 + 0.2 is 0.30000000000000004 as a double. Its fifteen-digit text is 0.3, which reads
    // back as the double nearest to 0.3, so exact equality holds.
    EXPECT_EQ(bill::realParam(f, 0.1 + 0.2, 0), 0.3);
    // The last argument is what a null becomes; it differs between columns, as with the 1 for
    // PACK1_QTY.
    EXPECT_EQ(bill::realParam(f, QVariant(), 1), 1);
    EXPECT_EQ(bill::realParam(f, 1.0 / 3.0, 0), 0.333333333333333);
}

// The save sends a double as its 15-digit text reads back; the shortcut that skips the text
// for most values must give what the text gives, for every magnitude and sign.
TEST(BillSave, FifteenDigitsGivesWhatTheFifteenDigitTextGives)
{
    auto throughText = [](double d) {
        try {
            return files::strToFloat(files::floatToStr(d));
        } catch (const files::Error&) {
            return -1.0;  // the "not a number" default passed below
        }
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Besides plain values the list holds the extremes. The largest double,
    // 1.7976931348623157e308, rounds up at fifteen digits to 1.79769313486232e308, which no double
    // can hold, so the function must do there whatever the text does.
    const double fixed[] = {0.1 + 0.2,
                            1e15 + 0.5,
                            1e15 - 0.5,
                            -0.0,
                            9007199254740993.0,
                            999999999999999.0,
                            1.0 / 3.0,
                            -2.0 / 3.0,
                            8.5,
                            204.0,
                            0.125,
                            1e-310,
                            5e-324,
                            1.7976931348623157e308,
                            123456.789012345678,
                            0.000123456789012345678,
                            99.99999999999999,
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN()};
    for (double d : fixed) {
        const double want = throughText(d);
        const double got = bill::fifteenDigits(d, -1.0);
        // A NaN is not equal even to itself, so this check passes for the NaN input only if both
        // ways give the default -1.
        EXPECT_EQ(got, want) << std::hexfloat << d;
        // Equality does not tell -0 from 0, so the sign is compared separately.
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << std::hexfloat << d;
    }
    // The seed is fixed, so a value that fails can be met again on the next run.
    std::mt19937_64 rng(15);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::uniform_int_distribution<int> cents(-10000000, 10000000);
    for (int i = 0; i < 20000; ++i) {
        // Spreads the values over some sixty powers of ten, far past the range where the shortcuts
        // apply, so the fall back to the text is tried as well.
        const double wide = mantissa(rng) * std::pow(10.0, exponent(rng));
        const double money = cents(rng) / 100.0;  // a price typed with two decimals
        // A price with two decimals is already short, while multiplying it by 1.05 often leaves a
        // tail beyond the fifteenth digit. That gives the rounding real work at everyday sizes.
        for (double d : {wide, money, money * 1.05}) {
            ASSERT_EQ(bill::fifteenDigits(d, -1.0), throughText(d)) << std::hexfloat << d;
        }
    }
}

double throughFifteenDigitText(double d)
{
    try {
        return files::strToFloat(files::floatToStr(d));
    } catch (const files::Error&) {
        return -1.0;  // the "not a number" default the cases pass
    }
}

// The same bits: -0 is not 0, and a double one unit off is not the same.
bool sameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Values about the edges of the ways fifteenDigits rounds without the text: whole numbers,
// six decimals below 10^9, rounding in whole numbers from 10^-8 to 10^15, and the text beyond.
const double kTrickyReals[] = {0.005,
                               1e-7,
                               123456789.123456,
                               -123456789.123456,
                               123456789.1234567,
                               -0.0,
                               -8.25 / 1.05,
                               8.25 / 1.05,
                               19.99 * 1.05,
                               2.675,
                               0.1234567890123455,  // a half at the 16th digit, as typed
                               1.000000000000005,
                               -1.000000000000005,
                               1e-8,
                               std::nextafter(1e-8, 0.0),
                               1.0000000000000002e-8,
                               9.99999999999999e-9,
                               99999999999999.95,
                               99999999999999.99,
                               999999999999999.4,
                               999999999999999.5,
                               999999999999999.6,
                               1e15 - 0.125,
                               1e15,
                               1e14 + 0.03125,
                               1e14 - 0.015625,
                               999999999.9999995,
                               1e9 + 0.1,
                               4503599627370495.5,
                               1e22 + 1e7,
                               1e-300 / 3};

TEST(BillSave, FifteenDigitsOfValuesAtTheEdgesOfItsShortcutsIsWhatTheTextGives)
{
    for (double d : kTrickyReals)
        EXPECT_TRUE(sameDouble(bill::fifteenDigits(d, -1.0), throughFifteenDigitText(d)))
            << std::hexfloat << d << " gives " << bill::fifteenDigits(d, -1.0) << ", the text "
            << throughFifteenDigitText(d);
    // Near a half at the 16th digit, where the whole-number rounding must leave it to the text:
    // N + 1/2 over 10^k and the doubles beside it, at every k the shortcut takes.
    std::mt19937_64 rng(16);
    // N has exactly fifteen digits, so the added half is the sixteenth: N = 123456789012345 with k
    // = 2 gives 1234567890123.455.
    std::uniform_int_distribution<long long> fifteen(100000000000000LL, 999999999999999LL);
    for (int k = 0; k <= 23; ++k) {
        for (int i = 0; i < 400; ++i) {
            const double half = (double(fifteen(rng)) + 0.5) / std::pow(10.0, k);
            // Most such halves have no exact double, so the division lands a little above or
            // below. The neighbours on both sides make sure that values just under and just over
            // the half are tried, and the negative one that rounding is symmetric.
            for (double d : {half, std::nextafter(half, 0.0), std::nextafter(half, INFINITY), -half})
                ASSERT_TRUE(sameDouble(bill::fifteenDigits(d, -1.0), throughFifteenDigitText(d))) << std::hexfloat << d;
        }
    }
}

// What a save stores for those values, in a real column as text would read back.
TEST(BillSave, RealsAtTheEdgesOfTheShortcutsAreStoredAsTheirFifteenDigitText)
{
    BillHarness h;
    db::Connection& c = h.db();
    bill::BillRecords r;
    RecordSet& l = r.CDS_InstorageSub;
    l.open();
    for (size_t i = 0; i < std::size(kTrickyReals); ++i) {
        l.append();
        l.setValue("MASTERBILLID", kBill);
        // The index is padded to three digits because the rows are read back in key order and
        // matched with the list by position. As plain text, 10 would sort before 2.
        l.setValue("KEYINTIME", QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')));
        l.setValue("PROD_ID", "A1001");
        l.setValue("net_cost", kTrickyReals[i]);
        // The negated value goes to a column with another default, so each entry of the list is
        // stored with both signs and under both defaults.
        l.setValue("PACK1_QTY", -kTrickyReals[i]);
        l.post();
    }
    r.CDS_Instorage.open();
    r.CDS_Instorage.append();
    r.CDS_Instorage.setValue("MASTERBILLID", kBill);
    r.CDS_Instorage.setValue("BILL_DATE", kToday);
    r.CDS_Instorage.setValue("TFREE_AMT", 8.25 / 1.05);
    bill::SaveOptions o;
    o.accountsDate = kToday;
    ASSERT_EQ(bill::saveBill(c, r.CDS_Instorage, r.CDS_InstorageSub, o).linesStored, int(std::size(kTrickyReals)));

    db::Statement s = c.prepare(
        "select KEYINTIME, net_cost, PACK1_QTY from TOVRA_SUB where MASTERBILLID = :B order by KEYINTIME");
    s.bind("B", kBill);
    s.execute();
    for (double d : kTrickyReals) {
        ASSERT_TRUE(s.next());
        const double want = throughFifteenDigitText(d);
        // Where the text can't be read back, -1 stands for the column's default: 0 for net_cost
        // here and 1 for PACK1_QTY below.
        EXPECT_TRUE(sameDouble(s.value(1).toDouble(), want == -1.0 ? 0.0 : want))
            << s.value(0).toString().toStdString() << ": " << std::hexfloat << d;
        const double wantNegated = throughFifteenDigitText(-d);
        EXPECT_TRUE(sameDouble(s.value(2).toDouble(), wantNegated == -1.0 ? 1.0 : wantNegated))
            << s.value(0).toString().toStdString() << ": " << std::hexfloat << -d;
    }
    // The rows must end together with the list, or the match by position would have hidden an
    // extra line.
    EXPECT_FALSE(s.next());
    EXPECT_TRUE(
        sameDouble(h.value("select TFREE_AMT from TOVRA_MASTER where MASTERBILLID = :B", {{"B", kBill}}).toDouble(),
                   throughFifteenDigitText(8.25 / 1.05)));
}

TEST(BillSave, TheFirstSaveAfterStartUpFindsConnection2AttachedAndItsStatementsPrepared)
{
    EditingBill b(1, [](BillHarness& h) { h.exec("insert into PRODUCT(PROD_ID) values('A1001')"); });
    db::Connection& c2 = b.h.form().connections().conn2();  // waits for the worker if need be
    ASSERT_TRUE(c2.isOpen());
    // As many statements lie idle as the save has, before a save has run, so they were prepared
    // ahead. The same count afterwards shows that the save used these and added none of its own.
    EXPECT_EQ(c2.idleStatementCount(), int(bill::saveStatements().size()));
    b.addLine("A1001", 12);
    ASSERT_TRUE(b.h.press("F8")) << b.h.messages().join("|").toStdString();
    EXPECT_EQ(b.storedLines(), 2);
    EXPECT_EQ(c2.idleStatementCount(), int(bill::saveStatements().size())) << "the same statements, given back";
}

TEST(BillSave, AConnection2ThatCannotAttachIsToldToTheClerkAndTheBillStaysInEditing)
{
    EditingBill b(1);
    b.addLine("A1005", 5);
    db::Connection& c2 = b.h.form().connections().conn2();
    // A copy of the working parameters, needed to put the connection right again after the failed
    // attempt.
    const db::ConnectionParams good = c2.params();
    // New parameters take effect at the next attach, so the open connection is closed first;
    // otherwise F8 would go on using it.
    c2.close();
    c2.setParams({good.database + ".away", {}, {}});  // the next attach finds no database
    EXPECT_FALSE(b.h.press("F8"));
    // Put back before the checks, so that the F8 at the end can attach and store the same bill
    // with both lines.
    c2.setParams(good);
    ASSERT_FALSE(b.h.messages().isEmpty());
    EXPECT_TRUE(b.h.messages().last().startsWith(QStringLiteral("單據未存檔...!\n")))
        << b.h.messages().last().toStdString();
    EXPECT_TRUE(b.h.messages().last().contains(".away")) << b.h.messages().last().toStdString();
    EXPECT_TRUE(b.h.header().isEditing());
    EXPECT_EQ(b.h.lines().recordCount(), 2);
    // The next F8 attaches again.
    ASSERT_TRUE(b.h.press("F8")) << b.h.messages().join("|").toStdString();
    EXPECT_EQ(b.storedLines(), 2);
}

TEST(BillSave, ABackgroundAttachOfConnection2ThatFailedReachesItsFirstUseEveryTime)
{
    QTemporaryDir dir;
    bill::BillConnections connections(db::ConnectionParams{dir.path() + "/NO_SUCH.GDB", {}, {}});
    // The failure happens in the background and this call does not report it. It has to be kept or
    // met again until somebody asks for the connection.
    connections.openInBackground({"select 1 from RDB$DATABASE"});
    // Asking twice matters: if the error were handed out once and then forgotten, the second
    // caller would get a connection that is not open.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            connections.conn2();
            ADD_FAILURE() << "attempt " << attempt << ": a missing database was opened";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains("NO_SUCH.GDB")) << e.what();
        }
    }
    EXPECT_FALSE(connections.conn2Open());
}

// Opening a bill moves each value from the statement into the lines as it is; what was loaded
// is also what a cancel goes back to, so the move must leave the loaded copy whole.
TEST(BillSave, AStoredBillOpensWithEveryValueAsStoredAndCancelGoesBackToIt)
{
    BillHarness h;
    h.addBill(kBill, kToday, 0);
    // The line is inserted by hand to have an empty text in REMARK beside a null in PACK2_QTY and
    // in the unnamed SOURCEID, a difference that loading must keep.
    h.exec("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, REMARK, QTY, STD_COST, AMT, PACK2_QTY) "
           "values(:B, '000101-000000 001', 'A1001', '礦泉水 600ml', '', 24, 8.25, 0.1, null)",
           {{"B", kBill}});
    h.create();
    ASSERT_TRUE(h.show());
    RecordSet& l = h.lines();
    ASSERT_EQ(l.recordCount(), 1);
    const struct {
        const char* field;
        QVariant value;
    } loaded[] = {
        {"PROD_ID", "A1001"},
        {"PROD_NAME", QStringLiteral("礦泉水 600ml")},
        {"REMARK", ""},
        {"QTY", 24.0},
        {"STD_COST", 8.25},
        {"AMT", 0.1},
        {"PACK2_QTY", QVariant()},
        {"SOURCEID", QVariant()},
    };
    auto check = [&](const char* when) {
        for (const auto& e : loaded) {
            const QVariant v = l.value(e.field);
            // Validity is checked apart from the value, so a null that turned into 0 or an empty
            // text is reported as just that.
            EXPECT_EQ(v.isValid(), e.value.isValid()) << when << " " << e.field;
            EXPECT_EQ(v, e.value) << when << " " << e.field;
        }
    };
    check("loaded");
    ASSERT_TRUE(h.press("F7"));
    l.edit();
    // The edits cover a text, a number and a field that was null. If the working lines shared
    // storage with the loaded copy, the cancel would bring these new values back.
    l.setValue("PROD_NAME", QStringLiteral("改過"));
    l.setValue("QTY", 1.0);
    l.setValue("PACK2_QTY", 6.0);
    l.post();
    ASSERT_TRUE(h.press("F9"));
    check("after cancel");
}

}  // namespace
