// Finding bills and what the window shows about them: the bill-number search, the header, line
// and filtering searches through the lookup dialog, the header display and the queries it
// sends, the line order by column title, and the stock and cost hints of the line grid.
#include <gtest/gtest.h>

#include "bill/browse.h"
#include "dialogs/lookup_dialog.h"
#include "harness/bill_harness.h"
#include "support/scripted_dialogs.h"

using namespace tovra;
using tovra::bill::BillBrowse;
using tovra::dialogs::LookupDialog;
using tovra::dialogs::MatchMode;
using tovra::test::BillHarness;
using tovra::test::ScriptedDialogs;

namespace {

// A few bills of March 2006 (the month shown), one of February, one of another kind, with the
// rows their display and hints look up.
struct Browse {
    explicit Browse(QDate today = QDate(2006, 3, 15))
    {
        seed();
        h.setToday(today);
        h.create();
        h.form().setDialogs(&dialogs);
        h.show();
    }

    void seed()
    {
        h.exec("insert into STOCK_ITEM(STOCK_ID, STOCK_NAME) values('A01', '總倉')");
        h.exec("insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, close_accdate) values('P001', '福源', '25')");
        h.exec("insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, close_accdate) values('P002', '好味', null)");
        h.exec("insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, close_accdate) values('P003', '美佳', '月底')");
        h.exec("insert into PROJ_ITEM(PROJ_ID, PROJ_NAME) values('J01', '倉庫改裝')");
        h.exec("insert into ACC_DEPART(DEP_NO, DEP_NAME) values('D01', '採購部')");
        h.exec(
            "insert into EMPLOYEE(EMPLOYEE_ID, EMPLOYEE_NAME) values('A001', '王小明')");  // the new bill's purchaser
        h.exec("insert into ACC_MAIN(MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK, CHG_DATE, DEP_NO) "
               "values('V001', '20060315001', 'F', '寄賣進貨轉傳票', '2006/03/16', 'D03')");
        // Not a voucher of a receipt: another source flag.
        h.exec("insert into ACC_MAIN(MASTERBILLID, SOURCE_ID, SOURCE_FLAG, REMARK) values('V002', '20060315002', 'X', "
               "'其他')");
        bill("20060315001", "2006/03/15", "P001", "J01", "D01", "寄賣", {"C3", "A1", "B2"});
        bill("20060315002", "2006/03/15", "P002", "", "D09", "寄賣", {"Z9", "A1"});
        bill("20060301001", "2006/03/01", "P999", "", "", "寄賣", {"Q55"});
        bill("20060210001", "2006/02/10", "P003", "", "", "寄賣", {"X77"});
        bill("20060211001", "2006/02/11", "P001", "", "", "一般", {"Y88"});
        h.exec("insert into PRODUCT(PROD_ID, PROD_NAME, NOW_QTY, STD_COST, AVG_COST) values('A1', '綠茶', 40, 12.5, "
               "11.25)");
        // Beyond what a cast to NUMERIC(8,2) holds (stored in 32 bits: up to 21474836.47).
        h.exec("insert into PRODUCT(PROD_ID, PROD_NAME, NOW_QTY, STD_COST, AVG_COST) values('C3', '機台', 1, "
               "98765432.105, null)");
        h.exec("insert into STORE_QTY(PROD_ID, STOCK_ID, NOW_QTY) values('A1', 'A01', 15)");
        for (auto [date, qty] : {std::pair{"2006/01/20", 3}, {"2006/01/29", 2}, {"2006/02/05", 7}, {"2005/12/31", 100}})
            h.exec("insert into POS_SUB(PROD_ID, SAL_QTY, SAL_DATE) values('A1', :Q, :D)", {{"Q", qty}, {"D", date}});
        for (auto [date, qty] : {std::pair{"2006/01/10", 1}, {"2006/02/27", 4}})
            h.exec("insert into SAL_SUB(PROD_ID, QTY, BILL_DATE) values('A1', :Q, :D)", {{"Q", qty}, {"D", date}});
    }

    void bill(const QString& id, const QString& date, const QString& provider, const QString& project,
              const QString& dep, const QString& kind, const QStringList& codes)
    {
        h.exec("insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE, ACC_DATE, PROVIDER_ID, PROJ_ID, DEP_NO, BILL_KIND, "
               "TAX_KIND, STOCK_ID) "
               "values(:ID, :D, :D, :P, :J, :DEP, :K, '0', 'A01')",
               {{"ID", id},
                {"D", date},
                {"P", provider},
                {"J", project.isEmpty() ? QVariant() : project},
                {"DEP", dep.isEmpty() ? QVariant() : dep},
                {"K", kind}});
        for (int i = 0; i < codes.size(); ++i)
            h.exec("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, BILL_KIND, V_QTY, V_PRICE) "
                   "values(:ID, :T, :C, :C, :K, 1, 10)",
                   {{"ID", id}, {"T", QStringLiteral("060301-100000 %1").arg(i + 10)}, {"C", codes[i]}, {"K", kind}});
    }

    QString current() { return h.header().isEmpty() ? QString() : h.header().field("MASTERBILLID").asString(); }
    QStringList billIds()
    {
        QStringList ids;
        RecordSet& list = h.header();
        for (int r = 0; r < list.recordCount(); ++r)
            ids << list.valueAt(r, list.fieldIndex("MASTERBILLID")).toString();
        return ids;
    }
    QStringList lineCodes()
    {
        QStringList codes;
        RecordSet& lines = h.lines();
        for (int r = 0; r < lines.recordCount(); ++r)
            codes << lines.valueAt(r, lines.fieldIndex("TEMPPRODID")).toString();
        return codes;
    }
    void goTo(const QString& id) { ASSERT_TRUE(h.header().locate("MASTERBILLID", id)) << id.toStdString(); }
    quint64 queries() { return h.form().connections().conn1().executedCount(); }
    BillBrowse& browse() { return h.form().browse(); }

    // A clerk's search in the lookup dialog: a column, a mode and a text; then confirm.
    static bool searchAndConfirm(LookupDialog& d, const QString& column, MatchMode mode, const QString& text)
    {
        d.open();
        d.setFieldChoice(int(d.fieldNames().indexOf(column)));
        d.setMatchMode(mode);
        d.setSearchText(text);
        d.search();
        return d.confirm();
    }

    BillHarness h;
    ScriptedDialogs dialogs;
};

const QStringList kMarch{"20060315002", "20060315001", "20060301001"};

TEST(Browse, BillNumberSearch)
{
    const struct {
        const char* name;
        ScriptedUi::Answer typed;
        QStringList list;  // the bill list afterwards
        QStringList lines;
        QStringList messages;
    } cases[] = {
        // Another month and another kind: found by its number alone.
        {"other kind", QString("20060211001"), {"20060211001"}, {"Y88"}, {}},
        {"empty", QString(""), kMarch, {"Z9", "A1"}, {"單據資料不存在..!"}},
        {"cancelled", ScriptedUi::Cancel{}, kMarch, {"Z9", "A1"}, {"單據資料不存在..!"}},
        {"quote in the number", QString("20060315001' or '1'='1"), kMarch, {"Z9", "A1"}, {"單據資料不存在..!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Browse b;
        b.h.answer(c.typed);
        EXPECT_TRUE(b.h.press("SpeedButton3"));
        EXPECT_EQ(b.billIds(), c.list);
        EXPECT_EQ(b.lineCodes(), c.lines);
        // The prompt, with an empty starting text, then what the search said.
        EXPECT_EQ(b.h.messages(), QStringList{"單號搜尋|輸入單號後按Enter確定.|"} + c.messages);
        EXPECT_TRUE(b.h.form().BillListOpened());
        EXPECT_FALSE(b.h.ui().answersLeft());
    }
}

TEST(Browse, CtrlFIsTheBillNumberSearch)
{
    Browse b;
    b.h.answer(QString("20060210001"));
    EXPECT_TRUE(b.h.press("Action3"));
    EXPECT_EQ(b.billIds(), QStringList{"20060210001"});
}

// Reloading the bill list while a bill is being edited would drop what was typed without a
// word: the month menu and the searches that reload the list refuse, the bill stays as it is.
TEST(Browse, NoListReloadWhileABillIsEdited)
{
    const char* commands[] = {"N031", "N5", "N6", "N7", "SpeedButton3", "Action3", "N14"};
    const struct {
        const char* name;
        bool newBill;  // else the current bill, edited
    } states[] = {{"an edited bill", false}, {"a new bill", true}};
    for (const auto& st : states) {
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(st.name) + ", " + command);
            Browse b;
            const DataSetState editing = st.newBill ? DataSetState::Insert : DataSetState::Edit;
            if (st.newBill) {
                ASSERT_TRUE(b.h.press("F5")) << b.h.messages().join("|").toStdString();
            } else {
                ASSERT_TRUE(b.h.typeHeader("NOTE", "待確認"));
                ASSERT_TRUE(b.h.typeCell("REMARK", "破損一箱"));
            }
            ASSERT_EQ(b.h.header().state(), editing);
            const QString month = b.h.form().monthFilter();
            const int opened = b.dialogs.lookups;
            EXPECT_TRUE(b.h.press(command));
            EXPECT_EQ(b.h.messages(), QStringList{"單據編輯中,請先存檔(F8)或還原(F9)...!"}) << "no prompt, no search";
            EXPECT_EQ(b.dialogs.lookups, opened);
            EXPECT_EQ(b.h.header().state(), editing);
            EXPECT_EQ(b.h.form().monthFilter(), month);
            if (!st.newBill) {
                EXPECT_EQ(b.h.header().field("NOTE").asString(), "待確認");
                EXPECT_EQ(b.h.lines().field("REMARK").asString(), "破損一箱");
                EXPECT_EQ(b.lineCodes(), (QStringList{"Z9", "A1"}));
            }
        }
    }
    // Once the bill is stored or given up, the list reloads again.
    Browse b;
    ASSERT_TRUE(b.h.typeHeader("NOTE", "待確認"));
    ASSERT_TRUE(b.h.press("F9"));
    EXPECT_TRUE(b.h.press("N021"));
    EXPECT_EQ(b.billIds(), (QStringList{"20060211001", "20060210001"}));
    EXPECT_TRUE(b.h.messages().isEmpty()) << b.h.messages().join("|").toStdString();
}

TEST(Browse, HeaderSearchMovesOnlyWithinTheBillList)
{
    const struct {
        const char* name;
        const char* text;
        bool confirm;
        int resultRows;  // what the dialog found
        const char* current;
        QStringList messages;
    } cases[] = {
        {"a bill of the month", "20060315001", true, 1, "20060315001", {}},
        // Found in the dialog, but the window stays on its bill, without a word.
        {"a bill of another month", "20060210001", true, 1, "20060315002", {}},
        // The search carries the bill kind: another kind is not found, and the starting list's
        // current bill is what is confirmed.
        {"a bill of another kind", "20060211001", true, 0, "20060315002", {"找不到該條件資料!"}},
        {"cancelled", "20060315001", false, 1, "20060315002", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Browse b;
        int found = -1;
        b.dialogs.lookup = [&](LookupDialog& d) {
            EXPECT_EQ(d.shown(), &b.h.header());
            d.open();
            d.setFieldChoice(int(d.fieldNames().indexOf("MASTERBILLID")));
            d.setSearchText(c.text);
            d.search();
            found = d.CDS_Query.recordCount();
            if (!c.confirm) {
                d.cancel();
                return false;
            }
            return d.confirm();
        };
        EXPECT_TRUE(b.h.press("N12"));
        EXPECT_EQ(found, c.resultRows);
        EXPECT_EQ(b.current(), c.current);
        EXPECT_EQ(b.billIds(), kMarch);
        EXPECT_EQ(b.h.messages(), c.messages);
        // The data source is let go with the dialog.
        EXPECT_EQ(b.browse().DS_Search.dataSet(), nullptr);
    }
}

TEST(Browse, HeaderSearchIsOfferedToTheSearchButton)
{
    Browse b;
    b.dialogs.lookup = [](LookupDialog& d) {
        return Browse::searchAndConfirm(d, "MASTERBILLID", MatchMode::Exact, "20060301001");
    };
    b.h.form().headerSearch();
    EXPECT_EQ(b.current(), "20060301001");
}

TEST(Browse, LineSearchMovesToTheChosenLinesBill)
{
    const struct {
        const char* code;
        const char* current;
    } cases[] = {
        {"Q55", "20060301001"},
        {"X77", "20060315002"},  // a line of February's bill: not in the list
        {"Y88", "20060315002"},  // another kind: not found at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Browse b;
        b.dialogs.lookup = [&](LookupDialog& d) {
            EXPECT_EQ(d.shown(), &b.h.lines());
            return Browse::searchAndConfirm(d, "TEMPPRODID", MatchMode::Exact, c.code);
        };
        EXPECT_TRUE(b.h.press("N13"));
        EXPECT_EQ(b.current(), c.current);
    }
}

TEST(Browse, FilterSearchReloadsTheListOnlyAfterASearch)
{
    {
        SCOPED_TRACE("with a search");
        Browse b;
        b.dialogs.lookup = [](LookupDialog& d) {
            return Browse::searchAndConfirm(d, "MASTERBILLID", MatchMode::Prefix, "200602");
        };
        EXPECT_TRUE(b.h.press("N14"));
        // February's bills of this kind only, the chosen one current with its lines.
        EXPECT_EQ(b.billIds(), QStringList{"20060210001"});
        EXPECT_EQ(b.current(), "20060210001");
        EXPECT_EQ(b.lineCodes(), QStringList{"X77"});
        EXPECT_TRUE(b.h.form().BillListOpened());
        // The month menu brings the month list back.
        EXPECT_TRUE(b.h.press("N031"));
        EXPECT_EQ(b.billIds(), kMarch);
    }
    {
        SCOPED_TRACE("without a search");
        Browse b;
        b.dialogs.lookup = [](LookupDialog& d) {
            d.open();
            d.moveLast();
            return d.confirm();
        };
        EXPECT_TRUE(b.h.press("N14"));
        EXPECT_EQ(b.billIds(), kMarch);
        EXPECT_EQ(b.current(), "20060301001");
    }
    {
        SCOPED_TRACE("cancelled after a search");
        Browse b;
        b.dialogs.lookup = [](LookupDialog& d) {
            Browse::searchAndConfirm(d, "MASTERBILLID", MatchMode::Prefix, "200602");
            return false;
        };
        EXPECT_TRUE(b.h.press("N14"));
        EXPECT_EQ(b.billIds(), kMarch);
    }
}

TEST(Browse, HeaderDisplayFollowsTheCurrentBill)
{
    const struct {
        const char* bill;
        const char* project;
        const char* department;
        QStringList voucher;  // ED_SourceID, ED_SourceMark, ED_SourceDate, ED_SourceDEPNO
        int closeDay;
    } cases[] = {
        {"20060315001", "倉庫改裝", "採購部", {"V001", "寄賣進貨轉傳票", "2006/03/16", "D03"}, 25},
        // No project, a department and a voucher that do not exist, no closing day: empty and 31.
        {"20060315002", "", "", {"", "", "", ""}, 31},
        // A provider the provider file does not hold.
        {"20060301001", "", "", {"", "", "", ""}, 31},
        {"20060315001", "倉庫改裝", "採購部", {"V001", "寄賣進貨轉傳票", "2006/03/16", "D03"}, 25},
    };
    Browse b;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bill);
        b.goTo(c.bill);
        const bill::BillForm::Model& m = b.h.form().model();
        EXPECT_EQ(m.bsSkinEdit1, c.project);
        EXPECT_EQ(m.bsSkinEdit2, c.department);
        EXPECT_EQ((QStringList{m.ED_SourceID, m.ED_SourceMark, m.ED_SourceDate, m.ED_SourceDEPNO}), c.voucher);
        EXPECT_EQ(b.h.form().state().ProviderCloseDay, c.closeDay);
        EXPECT_EQ(m.Label2, QString::number(c.closeDay));
    }
}

TEST(Browse, HeaderDisplayAsksOnlyWhenItsKeyChanges)
{
    Browse b;
    b.goTo("20060315001");
    ASSERT_TRUE(b.h.typeHeader("NOTE", "a"));  // the bill is now edited
    quint64 before = b.queries();
    ASSERT_TRUE(b.h.typeHeader("NOTE", "ab"));
    ASSERT_TRUE(b.h.typeHeader("REC_MEM", "王"));
    EXPECT_EQ(b.queries() - before, 0u) << "typing into unrelated header fields";

    before = b.queries();
    ASSERT_TRUE(b.h.typeHeader("DEP_NO", "D09"));
    EXPECT_EQ(b.queries() - before, 1u) << "the department's name only";
    EXPECT_EQ(b.h.form().model().bsSkinEdit2, "");
    EXPECT_EQ(b.h.form().model().bsSkinEdit1, "倉庫改裝") << "the project box is not refilled while editing";
}

// What the display read stays with the loaded list: paging back to a bill asks only for its
// lines. Changes made meanwhile by another window or program show once the list is loaded again.
TEST(Browse, HeaderDisplayIsReadAgainOnlyAfterTheListIsReloaded)
{
    Browse b;
    b.goTo("20060315001");
    b.goTo("20060315002");
    quint64 before = b.queries();
    b.goTo("20060315001");
    b.goTo("20060315002");
    EXPECT_EQ(b.queries() - before, 2u) << "the lines of each bill, nothing of its display";

    b.h.exec("update PROVIDER set close_accdate = '10' where PROVIDER_ID = 'P001'");
    b.h.exec("update PROJ_ITEM set PROJ_NAME = '倉庫擴建' where PROJ_ID = 'J01'");
    b.h.exec("update ACC_DEPART set DEP_NAME = '總務部' where DEP_NO = 'D01'");
    b.h.exec("update ACC_MAIN set REMARK = '已過帳' where MASTERBILLID = 'V001'");
    ASSERT_TRUE(b.h.press("N031"));  // the month list of March again
    b.goTo("20060315001");
    const bill::BillForm::Model& m = b.h.form().model();
    EXPECT_EQ((QStringList{m.bsSkinEdit1, m.bsSkinEdit2, m.ED_SourceMark, m.Label2}),
              (QStringList{"倉庫擴建", "總務部", "已過帳", "10"}));
    EXPECT_EQ(b.h.form().state().ProviderCloseDay, 10);
}

// A bill going into editing looks its names up afresh: a code typed there shows the name the
// database has now, not the one read while the list was browsed.
TEST(Browse, AnEditedBillLooksItsNamesUpAfresh)
{
    Browse b;
    b.goTo("20060315001");
    ASSERT_EQ(b.h.form().model().bsSkinEdit2, "採購部");
    b.h.exec("update ACC_DEPART set DEP_NAME = '總務部' where DEP_NO = 'D01'");
    b.h.exec("update PROVIDER set close_accdate = '5' where PROVIDER_ID = 'P001'");
    ASSERT_TRUE(b.h.typeHeader("DEP_NO", "D09"));
    EXPECT_EQ(b.h.form().model().bsSkinEdit2, "");
    ASSERT_TRUE(b.h.typeHeader("DEP_NO", "D01"));
    EXPECT_EQ(b.h.form().model().bsSkinEdit2, "總務部");
    ASSERT_TRUE(b.h.typeHeader("PROVIDER_ID", "P002"));
    ASSERT_TRUE(b.h.typeHeader("PROVIDER_ID", "P001"));
    EXPECT_EQ(b.h.form().state().ProviderCloseDay, 5);
    EXPECT_EQ(b.h.form().model().Label2, "5");
}

TEST(Browse, HeaderWithoutBillsShowsNothing)
{
    Browse b;
    EXPECT_TRUE(b.h.press("N121"));  // a month without bills
    const bill::BillForm::Model& m = b.h.form().model();
    EXPECT_EQ((QStringList{m.bsSkinEdit1, m.bsSkinEdit2, m.ED_SourceID, m.ED_SourceMark}),
              (QStringList{"", "", "", ""}));
    EXPECT_EQ(m.Label2, "31");
}

TEST(Browse, TitleClickOrdersTheLines)
{
    Browse b;
    b.goTo("20060315001");
    ASSERT_EQ(b.lineCodes(), (QStringList{"C3", "A1", "B2"}));
    b.browse().bsSkinDBGrid1TitleClick("TEMPPRODID");
    EXPECT_EQ(b.lineCodes(), (QStringList{"A1", "B2", "C3"}));
    // The line number is the row's place: ordering by it would keep the order just made.
    b.browse().bsSkinDBGrid1TitleClick("RECID");
    EXPECT_EQ(b.lineCodes(), (QStringList{"C3", "A1", "B2"}));
    EXPECT_EQ(b.h.lines().indexFieldName(), "KEYINTIME");
    // The order chosen holds for the lines of the next bill shown.
    b.browse().bsSkinDBGrid1TitleClick("TEMPPRODID");
    b.goTo("20060315002");
    EXPECT_EQ(b.lineCodes(), (QStringList{"A1", "Z9"}));
}

TEST(Browse, HintMonthIsThatOf31DaysBefore)
{
    const struct {
        QDate today;
        const char* month;
    } cases[] = {
        {{2006, 3, 1}, "2006/01"},  // 29 January
        {{2006, 3, 31}, "2006/02"},
        {{2006, 1, 15}, "2005/12"},
        {{2004, 3, 31}, "2004/02"},  // 29 February
    };
    for (const auto& c : cases)
        EXPECT_EQ(BillBrowse::hintMonth(c.today), c.month) << c.today.toString().toStdString();
}

TEST(Browse, QuantityHintSumsTheSalesOfTheHintMonth)
{
    const struct {
        QDate today;
        const char* hint;
    } cases[] = {
        {{2006, 3, 1}, "現有數量: 40\r分倉數量: 15\r門市銷售: 5\r後台銷售: 1"},
        {{2006, 3, 31}, "現有數量: 40\r分倉數量: 15\r門市銷售: 7\r後台銷售: 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        Browse b(c.today);
        b.h.lines().setRecNo(2);  // A1 of 20060315002
        EXPECT_EQ(b.browse().bsSkinDBGrid1MouseMove("V_QTY"), (BillBrowse::LineHint{true, c.hint}));
    }
}

TEST(Browse, LineHintByColumnAndLine)
{
    const struct {
        const char* bill;
        int line;
        const char* column;
        BillBrowse::LineHint hint;
    } cases[] = {
        {"20060315002", 1, "V_QTY", {true, "現有數量: \r分倉數量: \r門市銷售: \r後台銷售: "}},  // no such product
        {"20060315002", 2, "V_PRICE", {true, "標準成本: 12.5\r平均成本: 11.25"}},
        {"20060315001", 1, "V_PRICE", {true, "標準成本: 98765432.11\r平均成本: "}},
        {"20060315001", 1, "PROD_NAME", {false, ""}},
        {"20060315001", 1, "", {false, ""}},
    };
    Browse b;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bill) + " " + c.column);
        b.goTo(c.bill);
        b.h.lines().setRecNo(c.line);
        EXPECT_EQ(b.browse().bsSkinDBGrid1MouseMove(c.column), c.hint);
    }
    EXPECT_TRUE(b.h.messages().isEmpty());
}

TEST(Browse, HintQueriesOnlyWhenItsCellChanges)
{
    Browse b;
    b.h.lines().setRecNo(2);
    const struct {
        const char* column;
        int line;
        quint64 queries;
    } moves[] = {
        {"V_QTY", 2, 4},   {"V_QTY", 2, 0},   {"V_QTY", 2, 0},  // within one cell
        {"V_PRICE", 2, 1}, {"V_PRICE", 2, 0}, {"PROD_NAME", 2, 0},
        {"V_PRICE", 2, 1}, {"V_PRICE", 1, 1}, {"V_PRICE", 1, 0},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(std::string(m.column) + " " + std::to_string(m.line));
        b.h.lines().setRecNo(m.line);
        const quint64 before = b.queries();
        b.browse().bsSkinDBGrid1MouseMove(m.column);
        EXPECT_EQ(b.queries() - before, m.queries);
    }
}

TEST(Browse, AFailingHintLookupShowsItsErrorOnceUntilItsCellChangesOrALookupSucceeds)
{
    // The quantity hint reads a column that is gone; the cost hint does not need it.
    Browse b;
    b.h.exec("alter table POS_SUB drop SAL_QTY");
    const struct {
        const char* column;
        int line;
        bool shown;
        bool warned;
    } moves[] = {
        // One box for the cell, not one a move.
        {"V_QTY", 2, false, true},
        {"V_QTY", 2, false, false},
        {"V_QTY", 2, false, false},
        // Another line fails anew.
        {"V_QTY", 1, false, true},
        {"V_QTY", 1, false, false},
        // A lookup succeeded in between.
        {"V_PRICE", 1, true, false},
        {"V_QTY", 1, false, true},
        // Another column in between.
        {"PROD_NAME", 1, false, false},
        {"V_QTY", 1, false, true},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(std::string(m.column) + " " + std::to_string(m.line));
        b.h.lines().setRecNo(m.line);
        b.h.ui().clear();
        EXPECT_EQ(b.browse().bsSkinDBGrid1MouseMove(m.column).shown, m.shown);
        const QList<ScriptedUi::Entry> log = b.h.ui().log();
        ASSERT_EQ(log.size(), m.warned ? 1 : 0);
        if (m.warned) {
            EXPECT_EQ(log[0].kind, ScriptedUi::Kind::Warning);
            EXPECT_TRUE(log[0].text.contains("SAL_QTY", Qt::CaseInsensitive)) << log[0].text.toStdString();
        }
    }

    // Mended, the same cell gives its hint at the next move, without a box.
    b.h.exec("alter table POS_SUB add SAL_QTY double precision");
    b.h.ui().clear();
    EXPECT_TRUE(b.browse().bsSkinDBGrid1MouseMove("V_QTY").shown);
    EXPECT_TRUE(b.h.ui().log().isEmpty());
}

}  // namespace
