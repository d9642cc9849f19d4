// The single-select lookup without a window: search by field and match mode, the checked
// search column, the remembered search and what a confirm hands back.
#include <gtest/gtest.h>

#include "bill/qt_print.h"
#include "dialogs/lookup_columns.h"
#include "dialogs/lookup_dialog.h"
#include "dialogs/lookup_fixture.h"
#include "platform/files/big5.h"
#include <QDir>

using namespace tovra;
using namespace tovra::dialogs;
using tovra::test::LookupFixture;

namespace {

// Runs LookupDialog directly, with the scripted ui collecting its messages and the fixture's
// database answering its statements. A test opens a dialog on a starting list and a table name,
// sets field choice, match mode and text, then searches and ends with a confirm or a cancel. The
// outcome is read in four places: the dialog's CDS_Query holds the rows found, lastSearch() the
// statement with its parameters, the ui log the messages, and DS_Search whichever of starting list
// and result is shown. Closing writes the remembered search to searchIni(), so a later dialog in
// the same test starts from what the earlier one left.
const QString kNoField = QString::fromUtf8("請選擇查詢條件!");
const QString kNotFound = QString::fromUtf8("找不到該條件資料!");

// The text goes into the pattern unescaped, so "5%" in exact mode stays "5%" and its percent sign
// remains a wildcard. An empty text in prefix mode becomes "%", which fits every value that is not
// null.
TEST(SearchPattern, EachModeWrapsTheTextAsTyped)
{
    struct Case {
        const char* text;
        MatchMode mode;
        const char* pattern;
    };
    for (const Case& c : {Case{"A1", MatchMode::Exact, "A1"},
                          {"A1", MatchMode::Prefix, "A1%"},
                          {"A1", MatchMode::Contains, "%A1%"},
                          {"5%", MatchMode::Exact, "5%"},
                          {"", MatchMode::Prefix, "%"}})
        EXPECT_EQ(searchPattern(c.text, c.mode), QString::fromLatin1(c.pattern)) << c.text << " " << int(c.mode);
    // The mode is remembered as a number in a text file that can hold anything, so a number
    // outside the known modes, such as 7 or -1, has to fall back to Exact.
    EXPECT_EQ(matchModeFromInt(2), MatchMode::Contains);
    EXPECT_EQ(matchModeFromInt(7), MatchMode::Exact) << "a damaged remembered mode";
    EXPECT_EQ(matchModeFromInt(-1), MatchMode::Exact);
}

// Dialogs are locals of the test bodies, so they are destroyed before DS_Search and list, which
// they refer to.
struct LookupDialogTest : LookupFixture {
    ListSource DS_Search;
    std::unique_ptr<RecordSet> list;

    // Source, starting list and table name are all set before open(), which works out the field
    // choices from them. The starting list is passed by reference and shown again later, so it has
    // to outlive the returned dialog.
    std::unique_ptr<LookupDialog> openOn(RecordSet& starting, const QString& table)
    {
        auto d = std::make_unique<LookupDialog>(conn, ui, searchIni());
        d->setListSource(DS_Search);
        d->setStartingList(starting);
        d->setTableName(table);
        d->open();
        return d;
    }

    // Keeps the provider list in the fixture so that it stays alive behind the dialog. A second
    // call replaces that list, so a dialog from an earlier call must be gone by then.
    std::unique_ptr<LookupDialog> openOnProviders()
    {
        list = providerList();
        return openOn(*list, "PROVIDER");
    }

    // A field that is not offered gives -1, the same value that means "no field chosen". The
    // comparison is case-sensitive, so the name must be written as the starting list has it. Tests
    // that could be misled by -1 assert on fieldChoice() first.
    static int choiceOf(LookupDialog& d, const QString& field) { return int(d.fieldNames().indexOf(field)); }
};

TEST_F(LookupDialogTest, SearchesTheChosenColumnInEachMatchMode)
{
    // The condition is the part after "where". It pins which of the three forms is used: "=" for a
    // plain exact text, STARTING WITH for a plain prefix, and LIKE as soon as the text holds a
    // wildcard or the mode is Contains.
    struct Case {
        const char* text;
        MatchMode mode;
        QStringList found;
        const char* condition;
    };
    // The fixture's five providers are A1, A10, B2, BA1 and XA1Y. "_1" therefore finds A1 alone,
    // because "_" stands for exactly one character and BA1 has two before the "1".
    const QList<Case> cases = {
        {"A1", MatchMode::Exact, {"A1"}, "\"PROVIDER_ID\" = :TEXT"},
        {"A1", MatchMode::Prefix, {"A1", "A10"}, "\"PROVIDER_ID\" starting with :TEXT"},
        {"A1", MatchMode::Contains, {"A1", "A10", "BA1", "XA1Y"}, "\"PROVIDER_ID\" like :PATTERN"},
        {"A%", MatchMode::Exact, {"A1", "A10"}, "\"PROVIDER_ID\" like :PATTERN"},  // "%" typed stays a wildcard
        {"_1", MatchMode::Exact, {"A1"}, "\"PROVIDER_ID\" like :PATTERN"},  // so does "_"
        {"A_", MatchMode::Prefix, {"A1", "A10"}, "\"PROVIDER_ID\" like :PATTERN"},
        {"a1", MatchMode::Exact, {}, "\"PROVIDER_ID\" = :TEXT"},  // the database decides case
    };
    // One dialog serves all cases. The first case finds a row, so from then on an empty result
    // replaces CDS_Query, and the last case can expect an empty column.
    auto d = openOnProviders();
    for (const Case& c : cases) {
        d->setFieldChoice(choiceOf(*d, "PROVIDER_ID"));
        d->setMatchMode(c.mode);
        d->setSearchText(c.text);
        // Drops the messages of the previous case, so that the check of ui.texts() below sees this
        // search alone.
        ui.clear();
        const bool found = d->search();
        EXPECT_EQ(found, !c.found.isEmpty()) << c.text;
        QStringList ids = column(d->CDS_Query, "PROVIDER_ID");
        // The statement has no "order by", so the rows may come in any order and are sorted before
        // the comparison.
        ids.sort();
        EXPECT_EQ(ids, c.found) << c.text << " " << int(c.mode);
        EXPECT_EQ(d->lastSearch().sql, QString("select * from \"PROVIDER\" where ") + c.condition) << c.text;
        EXPECT_EQ(ui.texts(), c.found.isEmpty() ? QStringList{kNotFound} : QStringList{}) << c.text;
    }
}

TEST_F(LookupDialogTest, OffersStoredFieldsThatAreColumnsOfTheTableInFieldOrder)
{
    // A starting list with what must not reach a statement: a calculated field, a field of
    // another table, a name that is no column at all and one written to break out of quotes.
    RecordSet starting("CDS_Instorage");
    // The calculated field stands first in the record set but is not offered, so a position among
    // the choices is not a position among the record set's fields.
    starting.addCalculatedField(
        "RECID", FieldType::Integer, [](const RecordSet&, int row) { return row + 1; }, QString::fromUtf8("序"));
    starting.addTextField("PROVIDER_NAME", 50, QString::fromUtf8("廠商名稱"));
    starting.addTextField("MASTERBILLID", 20, QString::fromUtf8("單號"));
    starting.addTextField("PROVIDER_ID\" or 1=1 --", 20, "x");
    starting.addTextField("NO_SUCH", 20, "y");
    starting.addTextField("provider_id", 10, QString::fromUtf8("廠商編號"));
    // The row has five values for the five stored fields. The calculated one takes none.
    starting.open({{"大同供應商", "X", "x", "y", "A1"}});
    auto d = openOn(starting, "PROVIDER");
    // Labels and names are parallel lists: position 1 is the label in fieldChoices() and
    // "provider_id" in fieldNames(). Both follow the order of the starting list, not that of the
    // table.
    EXPECT_EQ(d->fieldChoices(), (QStringList{QString::fromUtf8("廠商名稱"), QString::fromUtf8("廠商編號")}));
    EXPECT_EQ(d->fieldNames(), (QStringList{"PROVIDER_NAME", "provider_id"}));
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("\n").toStdString();

    // A field named in another case is searched as the column it names.
    d->setFieldChoice(1);
    d->setSearchText("A1");
    ASSERT_TRUE(d->search());
    EXPECT_EQ(column(d->CDS_Query, "PROVIDER_ID"), QStringList{"A1"});
    // The statement carries the column's name as the schema spells it, PROVIDER_ID, and not the
    // lower-case name from the starting list. Quoted identifiers are case-sensitive, so
    // "provider_id" in quotes would name no column.
    EXPECT_EQ(d->lastSearch().sql, "select * from \"PROVIDER\" where \"PROVIDER_ID\" = :TEXT");
}

// Names cannot be bound as parameters, so they reach the statement as text. table() and require()
// therefore look a name up regardless of case and give back the schema's spelling, or throw
// LookupRefused.
TEST_F(LookupDialogTest, TheColumnCheckRefusesWhatIsNoRealColumnOfAListedTable)
{
    LookupColumns columns(conn);
    EXPECT_EQ(columns.table("provider"), "PROVIDER");
    EXPECT_EQ(columns.require("PROVIDER", "provider_id").name, "PROVIDER_ID");
    EXPECT_TRUE(columns.require("PROVIDER", "PROVIDER_ID").isText);
    EXPECT_FALSE(columns.require("PROVIDER", "IDISCOUNT").isText);
    EXPECT_EQ(columns.require("TOVRA_SUB", "GIVE").name, "GIVE") << "written unquoted in the schema";
    // The whole name has to match: one trailing blank is enough for a refusal, and so is a column
    // that belongs to another table or an empty name.
    for (const char* column : {"PROVIDER_ID\" or 1=1 --", "PROVIDER_ID ", "MASTERBILLID", "RECID", ""})
        EXPECT_THROW(columns.require("PROVIDER", column), LookupRefused) << column;
    // RDB$RELATIONS exists in every Firebird database and is refused all the same, so it is not
    // enough for a table to exist. A name that already has quotes around it is refused too.
    for (const char* table : {"RDB$RELATIONS", "EMPLOYEE", "PROVIDER where 1=1", "\"PROVIDER\""})
        EXPECT_THROW(columns.table(table), LookupRefused) << table;
    // A quote inside a name is doubled, so A"B becomes "A""B" and the identifier does not end
    // early.
    EXPECT_EQ(quoteIdentifier("A\"B"), "\"A\"\"B\"");
}

// A refused table name does not stop the dialog from opening. It gives one warning and leaves the
// choices empty, so a search ends at the question for a field before any statement is built.
TEST_F(LookupDialogTest, ATableNotListedOffersNothingAndSearchesNothing)
{
    list = providerList();
    auto d = openOn(*list, "PROVIDER; delete from PROVIDER");
    EXPECT_TRUE(d->fieldChoices().isEmpty());
    ASSERT_EQ(ui.log().size(), 1);
    EXPECT_EQ(ui.log()[0].kind, ScriptedUi::Kind::Warning);
    EXPECT_EQ(d->shown(), list.get()) << "the starting list is shown all the same";
    ui.clear();
    d->setSearchText("A1");
    EXPECT_FALSE(d->search());
    EXPECT_EQ(ui.texts(), QStringList{kNoField});
    // All five providers are still there, so the delete in the table name was not run.
    EXPECT_EQ(conn.selectValue("select count(*) from PROVIDER").toInt(), 5);
}

// For a number column the mode works on the digits as text: prefix "5" fits 5 as well as 50, where
// a numeric comparison with 5 would find only the first.
TEST_F(LookupDialogTest, ANumberColumnIsSearchedAsItsText)
{
    auto d = openOnProviders();
    d->setFieldChoice(choiceOf(*d, "IDISCOUNT"));
    ASSERT_GE(d->fieldChoice(), 0);
    d->setMatchMode(MatchMode::Prefix);
    d->setSearchText("5");
    ASSERT_TRUE(d->search()) << ui.texts().join("\n").toStdString();
    QStringList ids = column(d->CDS_Query, "PROVIDER_ID");
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"A1", "B2", "BA1"}));
    // Even without a wildcard: "=" or STARTING WITH would compare the number, not its text.
    EXPECT_EQ(d->lastSearch().sql, "select * from \"PROVIDER\" where cast(\"IDISCOUNT\" as varchar(64)) like :PATTERN");
    // Only the finished pattern is bound. The typed text is not passed a second time under TEXT.
    EXPECT_EQ(d->lastSearch().params, (QVariantMap{{"PATTERN", "5%"}}));
}

// The index-friendly forms must find exactly what the LIKE of the typed text finds, whatever
// the clerk types: wildcards, blanks at either end, a case the column does not hold, nothing.
TEST_F(LookupDialogTest, EveryModeFindsTheRowsOfTheLikeOfItsPattern)
{
    // Codes that tell the forms apart: one with a blank inside, one where "_" and "%" are
    // characters, a code that is the prefix of others.
    for (const char* id : {"A1 B", "A_1", "A%1", "C"})
        conn.execute("insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME) values(:id, 'x')",
                     {{"id", QString::fromLatin1(id)}});
    // Opened after the inserts, so the starting list is read with the extra codes in the table.
    auto d = openOnProviders();
    d->setFieldChoice(choiceOf(*d, "PROVIDER_ID"));
    // "A1 " is the telling one in exact mode: "=" pads the shorter side with blanks and would find
    // A1, while LIKE counts the blank and does not. An empty text finds no code in exact mode but
    // all of them in the other two.
    const QStringList texts = {"A1", "A1 ", " A1", "A1 B", "A", "C",  "a1", "",
                               "A_", "A_1", "A%",  "%",    "_", "ZZ", "A10"};
    for (MatchMode mode : {MatchMode::Exact, MatchMode::Prefix, MatchMode::Contains}) {
        for (const QString& text : texts) {
            d->setMatchMode(mode);
            d->setSearchText(text);
            // The return value is ignored because finding nothing is a valid outcome here. The
            // very first text finds A1, so every later empty result really empties CDS_Query and
            // no earlier rows are left to compare.
            d->search();
            QStringList found = column(d->CDS_Query, "PROVIDER_ID");
            found.sort();
            QStringList expected;
            // The yardstick is a plain LIKE with the pattern from searchPattern(), run beside the
            // dialog on the same connection.
            db::Statement s = conn.prepare("select PROVIDER_ID from PROVIDER where PROVIDER_ID like :P");
            s.bind("P", searchPattern(text, mode));
            s.execute();
            while (s.next())
                expected << s.value(0).toString();
            expected.sort();
            EXPECT_EQ(found, expected) << "'" << text.toStdString() << "' mode " << int(mode) << ": "
                                       << d->lastSearch().sql.toStdString();
        }
    }
}

// The line search runs over every bill's lines and the header search over every bill: the
// exact and prefix searches of their code columns must be served by an index.
TEST_F(LookupDialogTest, ExactAndPrefixSearchesOfTheBillCodesUseAnIndex)
{
    // The field indexed tells whether the statement of this case must be served by an index or
    // must read the whole table.
    struct Case {
        const char* table;
        const char* column;
        MatchMode mode;
        const char* text;
        bool indexed;
    };
    const QList<Case> cases = {
        {"TOVRA_SUB", "TEMPPRODID", MatchMode::Exact, "P001", true},
        {"TOVRA_SUB", "TEMPPRODID", MatchMode::Prefix, "P0", true},
        {"TOVRA_MASTER", "MASTERBILLID", MatchMode::Exact, "20061101001", true},
        {"TOVRA_MASTER", "MASTERBILLID", MatchMode::Prefix, "200611", true},
        // What has to stay a LIKE reads the table: the check tells the two apart.
        {"TOVRA_SUB", "TEMPPRODID", MatchMode::Contains, "P0", false},
        {"TOVRA_SUB", "TEMPPRODID", MatchMode::Prefix, "P_", false},
    };
    for (const Case& c : cases) {
        RecordSet starting("CDS_Start");
        // The starting list is read from the table itself, so every column of the table is there
        // to be offered as a field choice.
        starting.open(std::make_unique<db::StatementRowSource>(conn, QString("select * from %1").arg(c.table)));
        auto d = openOn(starting, c.table);
        // The condition is set after opening and still counts, because it is put in when a search
        // builds its statement. It adds a second comparison, which must not keep the index of the
        // code column from being used.
        d->setExtraCondition("bill_kind", QString::fromUtf8("寄賣"));
        d->setFieldChoice(choiceOf(*d, c.column));
        ASSERT_GE(d->fieldChoice(), 0) << c.column;
        d->setMatchMode(c.mode);
        d->setSearchText(c.text);
        // Whether rows are found does not matter here. What counts is the statement the search
        // leaves in lastSearch(), which is prepared again below to get its plan.
        d->search();
        ASSERT_FALSE(d->lastSearch().isEmpty()) << ui.texts().join("\n").toStdString();
        db::Statement s = conn.prepare(d->lastSearch().sql);
        const QString plan = s.plan();
        // Firebird writes NATURAL in a plan for a table read from end to end and INDEX for access
        // through an index. With one table in the statement exactly one of the two is expected.
        EXPECT_EQ(plan.contains("NATURAL"), !c.indexed) << c.table << " " << c.text << ": " << plan.toStdString();
        EXPECT_EQ(plan.contains("INDEX"), c.indexed) << c.table << " " << c.text << ": " << plan.toStdString();
        d->cancel();
    }
}

// The extra condition is joined with "and", its column checked and written as BILL_KIND, its value
// bound as a parameter of its own.
TEST_F(LookupDialogTest, TheExtraConditionIsPartOfEverySearch)
{
    RecordSet bills("CDS_Instorage");
    bills.open(std::make_unique<db::StatementRowSource>(conn, "select * from TOVRA_MASTER"));
    // Built without openOn() so that the extra condition is already set when the dialog opens.
    auto d = std::make_unique<LookupDialog>(conn, ui, searchIni());
    d->setListSource(DS_Search);
    d->setStartingList(bills);
    d->setTableName("TOVRA_MASTER");
    d->setExtraCondition("bill_kind", QString::fromUtf8("寄賣"));
    d->open();
    d->setFieldChoice(choiceOf(*d, "MASTERBILLID"));
    d->setMatchMode(MatchMode::Prefix);
    d->setSearchText("200611");
    ASSERT_TRUE(d->search());
    QStringList ids = column(d->CDS_Query, "MASTERBILLID");
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"20061101001", "20061102001"}));
    EXPECT_EQ(
        d->lastSearch().sql,
        "select * from \"TOVRA_MASTER\" where \"MASTERBILLID\" starting with :TEXT and \"BILL_KIND\" = :CONDITION");
    EXPECT_EQ(d->lastSearch().params, (QVariantMap{{"TEXT", "200611"}, {"CONDITION", QString::fromUtf8("寄賣")}}));
}

// While no result has been shown yet, an empty search leaves the starting list on display with its
// current row. A confirm then hands back that row, here BA1, although the search just failed.
TEST_F(LookupDialogTest, NoRowsRightAfterOpeningKeepTheStartingListAndItsRowIsChosen)
{
    auto d = openOnProviders();
    list->locate("PROVIDER_ID", "BA1");
    d->setFieldChoice(choiceOf(*d, "PROVIDER_ID"));
    d->setSearchText("ZZ");
    EXPECT_FALSE(d->search());
    EXPECT_EQ(ui.texts(), QStringList{kNotFound});
    EXPECT_EQ(DS_Search.dataSet(), list.get());
    EXPECT_TRUE(d->confirm());
    // The field name is matched regardless of case.
    EXPECT_EQ(d->fieldValue("provider_id"), QVariant("BA1"));
    EXPECT_EQ(DS_Search.dataSet()->value("PROVIDER_ID").toString(), "BA1");
}

// The counterpart of the test above: once a result has been shown, an empty one takes its place
// instead of bringing back the starting list.
TEST_F(LookupDialogTest, AnEmptyResultAfterAnEarlierOneIsNotChosen)
{
    auto d = openOnProviders();
    d->setFieldChoice(choiceOf(*d, "PROVIDER_ID"));
    d->setMatchMode(MatchMode::Prefix);
    d->setSearchText("A1");
    ASSERT_TRUE(d->search());
    // The old result holds A1 and A10 and now stands on its second row. Neither that row nor its
    // position may survive the empty search.
    d->CDS_Query.last();
    d->setSearchText("ZZ");
    EXPECT_FALSE(d->search());
    EXPECT_EQ(DS_Search.dataSet(), &d->CDS_Query) << "the grid shows the new, empty result";
    EXPECT_TRUE(d->CDS_Query.isEmpty());
    EXPECT_EQ(d->navigation(), Navigation{});
    EXPECT_FALSE(d->confirm()) << "no row is shown, so none can be chosen";
    // Without a row fieldValue() gives no value at all, which callers can tell from a null in the
    // database.
    EXPECT_FALSE(d->fieldValue("PROVIDER_ID").has_value());
}

// Going back to the starting list only changes what is shown and clears the text. The rows in
// CDS_Query and the last statement stay.
TEST_F(LookupDialogTest, ResetShowsTheStartingListAgainAndKeepsTheLastSearch)
{
    auto d = openOnProviders();
    d->setFieldChoice(choiceOf(*d, "PROVIDER_NAME"));
    d->setMatchMode(MatchMode::Contains);
    d->setSearchText(QString::fromUtf8("商"));
    // Counts the changes between starting list and result: one when the search shows its rows and
    // one when reset() goes back.
    int switches = 0;
    d->setOnShownChanged([&] { ++switches; });
    ASSERT_TRUE(d->search());
    EXPECT_TRUE(d->showsResult());
    d->reset();
    EXPECT_EQ(DS_Search.dataSet(), list.get());
    EXPECT_EQ(d->searchText(), "");
    EXPECT_EQ(switches, 2);
    EXPECT_FALSE(d->lastSearch().isEmpty());
    EXPECT_EQ(d->lastSearch().params.value("PATTERN").toString(), QString::fromUtf8("%商%"));
    EXPECT_EQ(column(d->CDS_Query, "PROVIDER_ID"), (QStringList{"A1", "A10"})) << "the result stays as it was";
}

// The starting list has the name before the code and the table has them the other way round.
// Labels carried over by position would end up swapped.
TEST_F(LookupDialogTest, ResultColumnsAreTitledByNameWhateverTheOrderOfTheStartingList)
{
    RecordSet starting("CDS_FAC2");
    starting.addTextField("PROVIDER_NAME", 50, QString::fromUtf8("名稱"));
    starting.addTextField("PROVIDER_ID", 10, QString::fromUtf8("代號"));
    starting.open({{"x", "y"}});
    auto d = openOn(starting, "PROVIDER");
    // Position 1 in the starting list is PROVIDER_ID.
    d->setFieldChoice(1);
    d->setSearchText("B2");
    ASSERT_TRUE(d->search());
    EXPECT_EQ(d->CDS_Query.field("PROVIDER_ID").displayLabel(), QString::fromUtf8("代號"));
    EXPECT_EQ(d->CDS_Query.field("PROVIDER_NAME").displayLabel(), QString::fromUtf8("名稱"));
    // A column the starting list does not have keeps its own name as title.
    EXPECT_EQ(d->CDS_Query.field("TEL").displayLabel(), "TEL");
}

// A list read with "select *" brings bare column names as labels. Opening the dialog has to
// replace them in the field choices, in the grid of the starting list and in the result.
TEST_F(LookupDialogTest, ListsReadStraightFromTheirTableAreTitledByCaptionsNotColumnNames)
{
    conn.execute("insert into PROJ_ITEM(PROJ_ID, PROJ_NAME, REMARK) values('PJ01', '週年慶', '全店')");
    conn.execute("insert into PROJ_ITEM(PROJ_ID, PROJ_NAME) values('PJ02', '中秋禮盒')");
    // A null in searched means that only the choices and titles of the starting list are checked
    // for that table.
    struct Case {
        const char* table;
        const char* statement;  // the list as the bill window reads it
        QStringList choices;  // the field choices, and the grid's titles of the starting list
        const char* searched;
        const char* text;
    };
    const Case cases[] = {
        {"PROJ_ITEM",
         "select * from PROJ_ITEM",
         {"專案代號", "專案名稱", "備註", "異動日期", "異動人員"},
         "PROJ_ID",
         "PJ01"},
        {"PROD_SALE",
         "select * from PROD_SALE\norder by SAL_BARCODE",
         {"商品編號", "包裝條碼", "包裝名稱", "包裝數量", "包裝單位", "售價", "標準成本", "會員價", "異動日期"},
         nullptr,
         nullptr},
        {"PROVIDER",
         "select * from PROVIDER order by PROVIDER_ID",
         {"廠商代號", "廠商名稱", "稅別", "取用價格", "折扣%", "停止往來", "結帳日", "帳款廠商", "廠商簡稱", "統一編號",
          "負責人", "聯絡人", "電話", "傳真", "地址", "電子郵件", "備註", "異動日期", "異動人員"},
         "PROVIDER_ID",
         "A1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        RecordSet starting("CDS_List");
        starting.open(std::make_unique<db::StatementRowSource>(conn, QString::fromUtf8(c.statement)));
        auto d = openOn(starting, c.table);
        EXPECT_EQ(d->fieldChoices(), c.choices);
        QStringList titles;
        // Read from the caller's own record set after opening, so the captions must have reached
        // the list the grid shows and not just the choices.
        for (int f = 0; f < starting.fieldCount(); ++f)
            titles << starting.fieldAt(f).displayLabel();
        EXPECT_EQ(titles, c.choices);
        if (!c.searched)
            continue;
        // The result of a search carries the same titles.
        d->setFieldChoice(choiceOf(*d, c.searched));
        d->setMatchMode(MatchMode::Exact);
        d->setSearchText(c.text);
        ASSERT_TRUE(d->search()) << ui.texts().join("\n").toStdString();
        QStringList resultTitles;
        for (int f = 0; f < d->CDS_Query.fieldCount(); ++f)
            resultTitles << d->CDS_Query.fieldAt(f).displayLabel();
        EXPECT_EQ(resultTitles, c.choices);
    }

    // A label the caller gave is the caller's word and stays.
    auto providers = providerList();
    // The caption for this column is 廠商代號, so getting 廠商編號 back shows that the label was not
    // overwritten. Position 12, the telephone, still gets its caption: the rule works field by
    // field.
    providers->field("PROVIDER_ID").setDisplayLabel(QString::fromUtf8("廠商編號"));
    auto d = openOn(*providers, "PROVIDER");
    EXPECT_EQ(d->fieldChoices().first(), QString::fromUtf8("廠商編號"));
    EXPECT_EQ(d->fieldChoices()[12], QString::fromUtf8("電話"));
}

// An explicit search without a field gives a message and leaves the shown list and the last search
// untouched.
TEST_F(LookupDialogTest, NoChosenFieldAsksForOneAndSearchesNothing)
{
    auto d = openOnProviders();
    d->setFieldChoice(-1);
    d->setSearchText("A1");
    EXPECT_FALSE(d->search());
    EXPECT_EQ(ui.texts(), QStringList{kNoField});
    EXPECT_TRUE(d->lastSearch().isEmpty());
    EXPECT_EQ(DS_Search.dataSet(), list.get());
}

// These two run by themselves as the clerk moves about, so with a text or a field lacking they do
// nothing and stay silent, where search() would complain.
TEST_F(LookupDialogTest, EnterAndLeavingTheModeGroupSearchOnlyWithTextAndAField)
{
    auto d = openOnProviders();
    d->setFieldChoice(choiceOf(*d, "PROVIDER_ID"));
    d->setSearchText("");
    d->searchTextEntered();
    d->matchModeLeft();
    EXPECT_TRUE(d->lastSearch().isEmpty());
    d->setFieldChoice(-1);
    d->setSearchText("A1");
    d->matchModeLeft();
    EXPECT_TRUE(d->lastSearch().isEmpty());
    EXPECT_TRUE(ui.texts().isEmpty());
    d->setFieldChoice(choiceOf(*d, "PROVIDER_ID"));
    d->matchModeLeft();
    EXPECT_EQ(column(d->CDS_Query, "PROVIDER_ID"), QStringList{"A1"});
    d->setSearchText("B2");
    d->searchTextEntered();
    EXPECT_EQ(column(d->CDS_Query, "PROVIDER_ID"), QStringList{"B2"});
}

TEST_F(LookupDialogTest, ADatabaseErrorIsShownAndTheListStays)
{
    auto d = openOnProviders();
    d->setFieldChoice(choiceOf(*d, "PROVIDER_ID"));
    d->setSearchText("A1");
    ASSERT_TRUE(d->search());
    // Makes the next statement fail. search() has to catch that itself, turn it into one warning
    // and return false.
    conn.close();
    d->setSearchText("B2");
    EXPECT_FALSE(d->search());
    ASSERT_EQ(ui.log().size(), 1);
    EXPECT_EQ(ui.log()[0].kind, ScriptedUi::Kind::Warning);
    EXPECT_EQ(DS_Search.dataSet(), &d->CDS_Query);
    EXPECT_EQ(column(d->CDS_Query, "PROVIDER_ID"), QStringList{"A1"});
    // The last search still is the one that produced the rows on display, not the failed one for
    // B2.
    EXPECT_EQ(d->lastSearch().params, (QVariantMap{{"TEXT", "A1"}}));
}

// The first two flags are the moves backwards, the last two the moves forwards. On the first row
// only the latter are on, on the last row only the former.
TEST_F(LookupDialogTest, NavigationFollowsTheRowOfTheShownList)
{
    auto d = openOnProviders();
    list->first();
    EXPECT_EQ(d->navigation(), (Navigation{false, false, true, true}));
    d->moveNext();
    EXPECT_EQ(d->navigation(), (Navigation{true, true, true, true}));
    d->moveLast();
    EXPECT_EQ(list->value("PROVIDER_ID").toString(), "XA1Y");
    EXPECT_EQ(d->navigation(), (Navigation{true, true, false, false}));
    list->edit();
    EXPECT_EQ(d->navigation(), Navigation{}) << "nothing moves while the list is edited";
    list->cancel();
}

// ---- the remembered search

TEST_F(LookupDialogTest, TheRememberedSearchIsWrittenAtClosingAndOtherKeysAreKept)
{
    // The file is Big5 text and holds a comment, another section and a key the dialog does not
    // know. All of them have to come through the writing unchanged.
    const QByteArray other = files::toBig5(
        QString::fromUtf8("; 查詢設定\r\n[other]\r\nCombo=7\r\n[instorage_master]\r\nKeep=是\r\nRadio=0\r\n"));
    writeFile(searchIni(), other);
    {
        // The block ends the first dialog before openOnProviders() below replaces the list it
        // refers to.
        auto d = openOnProviders();
        d->setFieldChoice(choiceOf(*d, "PROVIDER_NAME"));
        d->setMatchMode(MatchMode::Contains);
        d->setSearchText(QString::fromUtf8("永豐"));
        d->search();
        // A cancel remembers the search just as a confirm does.
        d->cancel();
    }
    const QString written = files::fromBig5(readFile(searchIni()));
    EXPECT_TRUE(
        written.startsWith(QString::fromUtf8("; 查詢設定\r\n[other]\r\nCombo=7\r\n[instorage_master]\r\nKeep=是\r\n")))
        << written.toStdString();
    const RememberedSearch r = readRememberedSearch(searchIni());
    // Combo is the position among the field choices, 1 for the provider's name, and Radio the
    // number of the mode, 2 for Contains.
    EXPECT_EQ(r.combo, 1);
    EXPECT_EQ(r.radio, 2);
    EXPECT_EQ(r.edit, QString::fromUtf8("永豐"));

    // The next use, on the same list, starts where this one ended.
    auto next = openOnProviders();
    EXPECT_EQ(next->fieldChoice(), 1);
    EXPECT_EQ(next->matchMode(), MatchMode::Contains);
    EXPECT_EQ(next->searchText(), QString::fromUtf8("永豐"));
    EXPECT_EQ(next->shown(), list.get()) << "the remembered text is not searched at opening";
}

TEST_F(LookupDialogTest, WithoutSearchIniTheDefaultsApply)
{
    auto d = openOnProviders();
    EXPECT_EQ(d->fieldChoice(), 0);
    EXPECT_EQ(d->matchMode(), MatchMode::Exact);
    EXPECT_EQ(d->searchText(), "");
    d->confirm();
    EXPECT_EQ(readRememberedSearch(searchIni()).combo, 0);
    // The default choice is 0 too, so the value above alone would not show that closing created
    // the file.
    EXPECT_TRUE(QFile::exists(searchIni()));
}

// PROVIDER offers 19 fields, so position 40 fits none. It becomes -1 instead of being moved to the
// nearest field, while mode and text from the same file still apply.
TEST_F(LookupDialogTest, ARememberedPositionBeyondTheListChoosesNoField)
{
    writeFile(searchIni(), "[instorage_master]\nCombo=40\nRadio=1\nEdit=A1\n");
    auto d = openOnProviders();
    EXPECT_EQ(d->fieldChoice(), -1);
    EXPECT_EQ(d->matchMode(), MatchMode::Prefix);
    EXPECT_EQ(d->searchText(), "A1");
    EXPECT_FALSE(d->search());
    EXPECT_EQ(ui.texts(), QStringList{kNoField});
    d->cancel();
    // What is written back is the choice in force, -1, and not the 40 that was read.
    EXPECT_EQ(readRememberedSearch(searchIni()).combo, -1);
}

TEST_F(LookupDialogTest, AnUnwritableSearchIniDoesNotStopTheClosing)
{
    ASSERT_TRUE(QDir().mkpath(searchIni()));  // a folder where the file should be
    auto d = openOnProviders();
    // Gives the list a current row. Without one the confirm would fail for a reason that has
    // nothing to do with the file.
    list->first();
    EXPECT_TRUE(d->confirm());
    EXPECT_TRUE(d->isClosed());
}

}  // namespace
