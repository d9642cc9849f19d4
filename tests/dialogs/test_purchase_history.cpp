// The purchase-history dialog's logic on a real database: which receipts a code finds, from
// both tables and in which order, and what "限定廠商" keeps.
#include <gtest/gtest.h>

#include <tuple>

#include "dialogs/purchase_history.h"
#include "purchase_history_fixture.h"
#include "support/scripted_ui.h"

using namespace tovra;
using dialogs::PurchaseHistory;

namespace {

// Each test starts with the provider V1 and the code P1 of the bill line, and with the provider
// condition on. The receipts come from the database fixture.
struct PurchaseHistoryLogic : test::PurchaseHistoryDatabase {
    ScriptedUi ui;
    // Declared after the port, because members are built in this order and the history is given
    // the port.
    PurchaseHistory history{conn, ui, {"V1", "大同供應商", "P1"}};

    // The REMARK of every row found (the receipt's key), in the order shown.
    QStringList found()
    {
        RecordSet& rs = history.result();
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.valueAt(r, rs.fieldIndex("REMARK")).toString();
        return out;
    }
    // Gives one field of all rows as text, in the order shown, so a test can compare a whole
    // column at once.
    QStringList column(const char* field)
    {
        RecordSet& rs = history.result();
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.valueAt(r, rs.fieldIndex(field)).toString();
        return out;
    }
};

TEST_F(PurchaseHistoryLogic, StartsWithTheLineCodeAndTheProviderConditionAndSearchesOnlyWhenAsked)
{
    EXPECT_EQ(history.providerId(), "V1");
    EXPECT_EQ(history.providerName(), "大同供應商");
    EXPECT_EQ(history.code(), "P1");
    EXPECT_TRUE(history.restrictToProvider());
    // Before the first search the result is already open with its 13 fields and merely has no
    // rows.
    EXPECT_TRUE(history.result().isActive());
    EXPECT_EQ(history.result().rowCount(), 0);
    EXPECT_EQ(history.result().fieldCount(), 13);
}

TEST_F(PurchaseHistoryLogic, ACodeMatchesLineCodeProductNumberOrBarcodeInBothTablesOldestFirst)
{
    // Same date 2006/03/05: 一般進貨 before 寄賣進貨; r1, current and archived, is listed twice.
    const std::tuple<const char*, bool, QStringList> cases[] = {
        {"P1", false, {"b1", "r2", "r4", "b3", "r3", "r1", "r1"}},
        {"4711", false, {"b1", "r2", "r4", "b3", "r3", "r1", "r1"}},
        {"PK12", false, {"b3", "r3"}},
        {"P2", false, {"r5"}},
        // Only V1's receipts, whichever of the three codes matched.
        {"P1", true, {"b1", "r2", "r3", "r1", "r1"}},
        {"4711", true, {"b1", "r2", "r3", "r1", "r1"}},
        {"PK12", true, {"r3"}},
        {"P9", false, {}},
        {"", false, {}},
    };
    for (const auto& [code, restrict, expected] : cases) {
        // The same object runs all the cases, so a search that finds nothing also has to clear the
        // rows of the case before.
        history.setCode(code);
        history.setRestrictToProvider(restrict);
        history.search();
        EXPECT_EQ(found(), expected) << code << (restrict ? " restricted" : "");
    }
    EXPECT_TRUE(ui.log().isEmpty()) << "finding nothing is no message";
}

TEST_F(PurchaseHistoryLogic, RowsCarryTheirOwnKindOfBillLineCodeAndProviderFromBothTables)
{
    history.setRestrictToProvider(false);
    // PK12 finds one receipt in each table. Every column is compared for both rows, because a
    // mix-up in either half of the search would show in only one of them.
    history.setCode("PK12");
    history.search();
    EXPECT_EQ(column("BILL_DATE"), QStringList({"2006/02/15", "2006/03/05"}));
    EXPECT_EQ(column("FLAG"), QStringList({"寄賣進貨", "一般進貨"}));
    EXPECT_EQ(column("TEMPPRODID"), QStringList({"PK12", "PK12"}));
    // The line code is PK12 in both rows while the product number is P1, so the two must not be
    // exchanged.
    EXPECT_EQ(column("PROVIDER_ID"), QStringList({"V2", "V1"}));
    EXPECT_EQ(column("PROD_ID"), QStringList({"P1", "P1"}));
    EXPECT_EQ(column("PROD_BARCODE"), QStringList({"4711", "4711"}));
    EXPECT_EQ(column("V_PRICE"), QStringList({"120", "110"}));
    EXPECT_EQ(column("AMT"), QStringList({"240", "220"}));
    EXPECT_EQ(column("PROD_NAME"), QStringList({"黑糖饅頭", "黑糖饅頭"}));
}

TEST_F(PurchaseHistoryLogic, OnOneDateTheKindOfBillThenTheLineCodeDecides)
{
    // Four receipts on one date, added in an order that differs from the expected one and with
    // both kinds in both tables. 一般進貨 comes first with the line codes 4711 (s4) and P1 (s2), then
    // 寄賣進貨 with A1 (s3) and Z9 (s1). The table a row comes from plays no part.
    for (const Receipt& r : {Receipt{"INSTORAGE_SUB", "s1", "2007/01/01", "寄賣進貨", "V1", "Z9", "P1", "4711", 1},
                             Receipt{"INSTORAGEBK_SUB", "s2", "2007/01/01", "一般進貨", "V1", "P1", "P1", "4711", 1},
                             Receipt{"INSTORAGE_SUB", "s3", "2007/01/01", "寄賣進貨", "V1", "A1", "P1", "4711", 1},
                             Receipt{"INSTORAGEBK_SUB", "s4", "2007/01/01", "一般進貨", "V1", "4711", "P1", "4711", 1}})
        add(r);
    history.search();
    // The fixture's five receipts for V1 and P1 are older than 2007 and come first, so the new
    // rows start at index 5.
    QStringList last = found().mid(5);
    EXPECT_EQ(last, QStringList({"s4", "s2", "s3", "s1"}));
}

TEST_F(PurchaseHistoryLogic, EachSearchReplacesTheRows)
{
    history.search();
    EXPECT_EQ(found().size(), 5);
    // The provider condition is still on from the start, so only V1's r3 remains of the two
    // receipts with this code.
    history.setCode("PK12");
    history.search();
    EXPECT_EQ(found(), QStringList({"r3"}));
}

TEST_F(PurchaseHistoryLogic, TheCodeAndTheProviderAreBoundNotWrittenIntoTheStatement)
{
    // Written between quotes in the statement, this would add the condition ''='', which is true
    // for every row. Bound, it is a code that no receipt has.
    history.setCode("P1' or ''='");
    history.search();
    EXPECT_EQ(found(), QStringList());
    // The same for the provider. The code P1 does exist, so only the provider value keeps the
    // result empty.
    PurchaseHistory other(conn, ui, {"V' or ''='", "", "P1"});
    other.search();
    EXPECT_EQ(other.result().rowCount(), 0);
    EXPECT_TRUE(ui.log().isEmpty());
}

TEST_F(PurchaseHistoryLogic, ACodeOrProviderLongerThanTheColumnsFindsNothingWithoutAnError)
{
    // The codes have 21 and 26 characters and the provider 11. Values that cannot fit the columns
    // cannot match a row either, so the answer is an empty list and no message.
    const std::tuple<QString, QString, bool> cases[] = {
        {QString(21, 'P'), "V1", false},
        {"01234567890123456789012345", "V1", true},
        {"P1", "V1234567890", true},
    };
    for (const auto& [code, provider, restrict] : cases) {
        PurchaseHistory h(conn, ui, {provider, "", "P1"});
        // The first search runs without the condition so that rows are there in each case;
        // otherwise the empty result at the end would prove nothing.
        h.setRestrictToProvider(false);
        h.search();
        ASSERT_GT(h.result().rowCount(), 0) << "the rows of an earlier search go";
        h.setCode(code);
        h.setRestrictToProvider(restrict);
        h.search();
        EXPECT_EQ(h.result().rowCount(), 0) << code.toStdString() << " " << provider.toStdString();
    }
    // A provider too long for the column does not matter while the condition is off.
    PurchaseHistory h(conn, ui, {"V1234567890", "", "PK12"});
    h.setRestrictToProvider(false);
    h.search();
    EXPECT_EQ(h.result().rowCount(), 2);
    EXPECT_TRUE(ui.log().isEmpty()) << ui.texts().join(" | ").toStdString();
}

TEST_F(PurchaseHistoryLogic, BothTablesAreSearchedThroughTheirThreeCodeIndexes)
{
    // Both forms of the statement are checked, since the added provider condition could lead the
    // database to a different plan.
    for (bool restrict : {false, true}) {
        db::Statement s = conn.prepare(PurchaseHistory::statementText(restrict));
        const QString plan = s.plan();
        // Each name has to be followed by a comma or a closing bracket, so that an index whose
        // longer name merely begins the same way is not taken for it.
        for (const char* index :
             {"IX_INSTORAGE_SUB_CODE", "IX_INSTORAGE_SUB_PROD_ID", "IX_INSTORAGE_SUB_BARCODE",
              "IX_INSTORAGEBK_SUB_CODE", "IX_INSTORAGEBK_SUB_PROD_ID", "IX_INSTORAGEBK_SUB_BARCODE"})
            EXPECT_TRUE(plan.contains(QString::fromLatin1(index) + QLatin1Char(',')) ||
                        plan.contains(QString::fromLatin1(index) + QLatin1Char(')')))
                << index << (restrict ? " restricted: " : ": ") << plan.toStdString();
        // NATURAL in a plan means that a table is read row by row without an index.
        EXPECT_FALSE(plan.contains("NATURAL")) << plan.toStdString();
    }
}

TEST_F(PurchaseHistoryLogic, ADatabaseErrorIsShownAndTheGridIsLeftEmpty)
{
    // Rows are found first, so the empty result after the failure shows that they were removed.
    history.search();
    ASSERT_EQ(found().size(), 5);
    conn.close();
    history.search();
    ASSERT_EQ(ui.log().size(), 1);
    EXPECT_EQ(ui.log()[0].kind, ScriptedUi::Kind::Warning);
    EXPECT_FALSE(ui.log()[0].text.isEmpty());
    // After the error the result is in the same state as before the first search: open, with all
    // 13 fields and no rows.
    EXPECT_TRUE(history.result().isActive());
    EXPECT_EQ(history.result().rowCount(), 0);
    EXPECT_EQ(history.result().fieldCount(), 13);
}

}  // namespace
