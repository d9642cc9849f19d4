// The product picker without a window: the product list and its search, the collected codes
// by code kind, remove and clear, confirm and cancel, the type-ahead.
#include <gtest/gtest.h>

#include "bill/qt_print.h"
#include "dialogs/lookup_fixture.h"
#include "dialogs/multi_lookup_dialog.h"

using namespace tovra;
using namespace tovra::dialogs;
using tovra::test::LookupFixture;

namespace {

const QString kNotFound = QString::fromUtf8("找不到該條件資料!");

// Every test starts from these five products: four flagged 商品 and one gift, P003. The odd values
// each serve a test: p010 is lower-case and has no second code, P003 shares the name beginning 紅茶
// with P001, and Q100 has a pack quantity of 0. A changed or added row shifts the lists and counts
// expected in nearly all tests below.
struct MultiLookupTest : LookupFixture {
    void SetUp() override
    {
        // The base set-up runs first, because the inserts below already use its connection.
        LookupFixture::SetUp();
        struct P {
            const char* id;
            const char* id2;
            const char* barcode;
            const char* name;
            const char* flag;
            double pack1;
        };
        for (const P& p : {P{"P002", "S2", "4710002", "綠茶", "商品", 12},
                           {"P001", "S1", "4710001", "紅茶", "商品", 24},
                           {"p010", nullptr, "4710010", "烏龍茶", "商品", 6},
                           {"P003", "S3", "4710003", "紅茶禮盒", "贈品", 1},
                           {"Q100", "S9", "4719100", "奶茶", "商品", 0}})
            conn.execute("insert into PRODUCT(PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, FLAG, PACK1_QTY) "
                         "values(:id, :id2, :bar, :name, :flag, :pack1)",
                         {{"id", QString::fromLatin1(p.id)},
                          {"id2", p.id2 ? QVariant(QString::fromLatin1(p.id2)) : QVariant()},
                          {"bar", QString::fromLatin1(p.barcode)},
                          {"name", QString::fromUtf8(p.name)},
                          {"flag", QString::fromUtf8(p.flag)},
                          {"pack1", p.pack1}});
    }

    // Builds a new dialog on each call and sets the code kind before opening it, so the list is
    // loaded and the first row current when a test gets it. The caller owns the dialog.
    std::unique_ptr<MultiLookupDialog> opened(int codeKind = 0)
    {
        auto d = std::make_unique<MultiLookupDialog>(conn, ui);
        d->setCodeKind(codeKind);
        d->open();
        return d;
    }

    // Turns a field name into the index that setFieldChoice() takes; an unknown name gives -1.
    static int choiceOf(MultiLookupDialog& d, const QString& field) { return int(d.fieldNames().indexOf(field)); }
};

TEST_F(MultiLookupTest, OpensOnTheProductsWithTheFiftyColumnsOfThePicker)
{
    auto d = opened();
    ASSERT_EQ(d->fieldNames().size(), 50);
    EXPECT_EQ(d->fieldNames().first(), "PROD_ID");
    EXPECT_EQ(d->fieldChoices().first(), QString::fromUtf8("商品編號"));
    EXPECT_EQ(d->fieldNames().last(), "CHG_USER");
    EXPECT_EQ(d->fieldChoices()[33], QString::fromUtf8("屬姓代號"));
    EXPECT_EQ(d->matchMode(), MatchMode::Exact);
    // The order is by character code, not alphabetical: capitals come before small letters, so
    // p010 follows Q100. P003 is absent because its flag is 贈品.
    EXPECT_EQ(column(d->CDS_Query, "PROD_ID"), (QStringList{"P001", "P002", "Q100", "p010"}))
        << "products only, by code";
    // The dataset holds more fields than the picker shows. VIP_PRICE is one of the hidden ones, so
    // the visible fields are counted rather than all of them.
    int visible = 0;
    for (int f = 0; f < d->CDS_Query.fieldCount(); ++f)
        visible += d->CDS_Query.fieldAt(f).isVisible();
    EXPECT_EQ(visible, 50);
    EXPECT_FALSE(d->CDS_Query.field("VIP_PRICE").isVisible());
    EXPECT_EQ(d->CDS_Query.field("PACK1_QTY").displayLabel(), QString::fromUtf8("內包數量"));
    EXPECT_TRUE(ui.texts().isEmpty());
}

TEST_F(MultiLookupTest, CollectsTheCodeOfTheCodeKindInTheOrderPicked)
{
    struct Case {
        int kind;
        QStringList codes;  // P002, p010, P002 again, P001
    };
    // Kind 1 takes PROD_ID2, kind 2 the barcode, and kinds 0, 3 and the out-of-range 9 take
    // PROD_ID. With kind 1 the missing second code of p010 is collected as an empty entry, not
    // skipped, and P002 picked twice stays twice: S2, empty, S2, S1.
    for (const Case& c : {Case{0, {"P002", "p010", "P002", "P001"}},
                          {1, {"S2", "", "S2", "S1"}},
                          {2, {"4710002", "4710010", "4710002", "4710001"}},
                          {3, {"P002", "p010", "P002", "P001"}},
                          {9, {"P002", "p010", "P002", "P001"}}}) {
        auto d = opened(c.kind);
        for (const char* id : {"P002", "p010", "P002", "P001"}) {
            ASSERT_TRUE(d->CDS_Query.locate("PROD_ID", QString::fromLatin1(id)));
            d->collect();
        }
        EXPECT_EQ(d->collectedCodes(), c.codes) << "code kind " << c.kind;
        // Confirming with a filled list must neither add the current row nor drop duplicates.
        d->confirm();
        EXPECT_TRUE(d->chosen());
        EXPECT_EQ(d->collectedCodes(), c.codes) << "handed back as collected";
    }
}

TEST_F(MultiLookupTest, EnterInTheGridCollectsAndMovesOnAndTheLastRowStays)
{
    auto d = opened();
    d->moveFirst();
    // Five calls on four rows: the fourth collects p010 and finds no next row, so the fifth
    // collects p010 once more.
    for (int i = 0; i < 5; ++i)
        d->collectAndNext();
    EXPECT_EQ(d->collectedCodes(), (QStringList{"P001", "P002", "Q100", "p010", "p010"}));
    EXPECT_EQ(d->CDS_Query.value("PROD_ID").toString(), "p010");
}

TEST_F(MultiLookupTest, RemoveTakesTheSelectedEntryAndSelectsTheOneBefore)
{
    auto d = opened();
    for (const char* id : {"P001", "P002", "Q100"}) {
        d->CDS_Query.locate("PROD_ID", QString::fromLatin1(id));
        d->collect();
    }
    // remove() returns the index to select next, which is the removed index less one. An index
    // outside the list also gives -1 but removes nothing, so the size is checked as well.
    EXPECT_EQ(d->remove(-1), -1) << "no entry selected";
    EXPECT_EQ(d->remove(3), -1);
    EXPECT_EQ(d->collectedCodes().size(), 3);
    // Removing index 1 takes P002 and returns 0, the place of P001.
    EXPECT_EQ(d->remove(1), 0);
    EXPECT_EQ(d->collectedCodes(), (QStringList{"P001", "Q100"}));
    EXPECT_EQ(d->remove(0), -1) << "the first entry has none before it";
    EXPECT_EQ(d->collectedCodes(), QStringList{"Q100"});
    d->clear();
    EXPECT_TRUE(d->collectedCodes().isEmpty());
}

TEST_F(MultiLookupTest, ConfirmWithNothingCollectedHandsBackTheCurrentRowsCode)
{
    struct Case {
        int kind;
        const char* code;
    };
    // The collected list stays empty here and the code comes through singleCode() instead, still
    // following the code kind. A caller therefore has to look at both.
    for (const Case& c : {Case{3, "Q100"}, {1, "S9"}, {2, "4719100"}}) {
        auto d = opened(c.kind);
        d->CDS_Query.locate("PROD_ID", "Q100");
        d->confirm();
        EXPECT_TRUE(d->chosen());
        EXPECT_TRUE(d->collectedCodes().isEmpty());
        EXPECT_EQ(d->singleCode(), QString::fromLatin1(c.code)) << c.kind;
    }
}

TEST_F(MultiLookupTest, SearchKeepsToProductsAndAnEmptyResultEmptiesTheGrid)
{
    auto d = opened();
    d->setFieldChoice(choiceOf(*d, "PROD_NAME"));
    // 紅茶 begins the names of P001 and P003, so only the flag condition keeps the gift out.
    d->setMatchMode(MatchMode::Prefix);
    d->setSearchText(QString::fromUtf8("紅茶"));
    ASSERT_TRUE(d->search());
    EXPECT_EQ(column(d->CDS_Query, "PROD_ID"), QStringList{"P001"}) << "the gift P003 is no product";
    d->setMatchMode(MatchMode::Contains);
    d->setSearchText(QString::fromUtf8("茶"));
    ASSERT_TRUE(d->search());
    EXPECT_EQ(column(d->CDS_Query, "PROD_ID"), (QStringList{"P001", "P002", "Q100", "p010"}));

    d->setSearchText(QString::fromUtf8("咖啡"));
    // A search without a hit returns false, shows the message and leaves no old rows behind.
    EXPECT_FALSE(d->search());
    EXPECT_EQ(ui.texts(), QStringList{kNotFound});
    EXPECT_TRUE(d->CDS_Query.isEmpty());
    // Confirming on the empty grid still counts as chosen, so chosen() alone does not promise a
    // code.
    d->confirm();
    EXPECT_TRUE(d->chosen());
    EXPECT_EQ(d->singleCode(), "") << "an empty grid hands back an empty code";

    d->reset();
    EXPECT_EQ(d->searchText(), "");
    EXPECT_EQ(d->CDS_Query.recordCount(), 4);
}

TEST_F(MultiLookupTest, EnterSearchesAlsoWithAnEmptyTextAndANumberColumnIsSearchedAsText)
{
    auto d = opened();
    d->setFieldChoice(choiceOf(*d, "PROD_ID2"));
    // The match mode is still Exact, as on opening. The missing second code of p010 is null, which
    // does not equal an empty text, so no row is found.
    d->setSearchText("");
    d->searchTextEntered();
    EXPECT_EQ(ui.texts(), QStringList{kNotFound}) << "no product has an empty second code";
    ui.clear();
    // The quantities are 24, 12, 6 and 0. Read as text, only 24 begins with 2; the 2 inside 12
    // does not count for a prefix.
    d->setFieldChoice(choiceOf(*d, "PACK1_QTY"));
    d->setMatchMode(MatchMode::Prefix);
    d->setSearchText("2");
    d->searchTextEntered();
    EXPECT_EQ(column(d->CDS_Query, "PROD_ID"), QStringList{"P001"}) << ui.texts().join("\n").toStdString();
}

TEST_F(MultiLookupTest, TypeAheadFindsTheFirstCodeBeginningWithTheTextInAnyCase)
{
    // More products than one packet, so that the code typed lies in a later one.
    conn.startTransaction();
    // One prepared statement is bound anew for each row, and the single transaction spares 1200
    // separate commits.
    db::Statement ins = conn.prepare(QString::fromUtf8("insert into PRODUCT(PROD_ID, FLAG) values(:id, '商品')"));
    for (int i = 0; i < 1200; ++i) {
        // Padding to four digits, as in M0007, makes the order by code the same as the order by
        // number.
        ins.bind("id", QString("M%1").arg(i, 4, 10, QLatin1Char('0')));
        ins.execute();
    }
    conn.commit();
    auto d = opened();
    // Without unread rows the cases below would pass even if the type-ahead looked only at rows
    // already fetched.
    EXPECT_TRUE(d->CDS_Query.canFetchMore()) << "the list is read in packets";
    struct Case {
        const char* typed;
        const char* current;
    };
    // All cases share one dialog, so their order matters. m11 skips 1100 earlier rows to M1100, ZZ
    // matches nothing and leaves Q100 current, and M0001 then has to be found above the current
    // row.
    for (const Case& c :
         {Case{"m11", "M1100"}, {"P00", "P001"}, {"P010", "p010"}, {"q", "Q100"}, {"ZZ", "Q100"}, {"M0001", "M0001"}}) {
        d->typeAhead(QString::fromLatin1(c.typed));
        EXPECT_EQ(d->currentProdId(), QString::fromLatin1(c.current)) << c.typed;
    }
}

TEST_F(MultiLookupTest, CancelIsNotChosenAndEachOpeningStartsEmpty)
{
    auto d = opened();
    d->collect();
    d->cancel();
    EXPECT_FALSE(d->chosen());
    // The same dialog object is opened again, so a code left over from the cancelled round would
    // show up here.
    d->open();
    EXPECT_TRUE(d->collectedCodes().isEmpty());
}

}  // namespace
