// The side actions of a bill as a clerk meets them: the barcode update, the bill copy, the
// package pick and the product picker, the line commands, the accounts-date change of a saved
// bill, the price update and the purchase history. A fresh database each: providers P1 and P2,
// product T100 (barcode 4710000000100) with two sales packages, T300; bills of May 2024.
#include <gtest/gtest.h>

#include "bill/header_actions.h"
#include "bill/line_menus.h"
#include "dialogs/lookup_dialog.h"
#include "dialogs/multi_lookup_dialog.h"
#include "forms/base/command.h"
#include "harness/bill_harness.h"
#include "support/scripted_dialogs.h"

using namespace tovra;
using tovra::bill::LineMenus;
using tovra::test::BillHarness;
using tovra::test::ScriptedDialogs;

namespace {

// Run in this order into the fresh database before a window exists. T100 has a barcode and two
// packages (6 for 80, 2 for 28); T300 has neither, so its PROD_ID is the code to type. P001 is the
// provider that the stored bills carry, P1 the one given to new bills. The last statement is an
// update or insert, so a warehouse A01 that is already there does not stop the setup.
const char* const kRows[] = {
    "insert into PRODUCT(PROD_ID, PROD_ID2, PROD_BARCODE, PROD_NAME, PROD_SCALE, UNITNAME, IN_PACK, STD_COST, "
    "SALE_PRICE, "
    "DEL_FLAG, IN_TAG, PROVIDER_ID, FLAG) values('T100', 'ALT100', '4710000000100', '測試可樂', '600ml', '瓶', '瓶', "
    "10, 15, "
    "'False', '0', 'P1', '商品')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, DEL_FLAG, IN_TAG, PROVIDER_ID, "
    "FLAG) "
    "values('T300', '測試餅乾', '包', '包', 20, 30, 'False', '0', 'P1', '商品')",
    "insert into PROD_SALE(PROD_ID, SAL_BARCODE, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST) values('T100', "
    "'2900000000017', 6, '組', 80, 55)",
    "insert into PROD_SALE(PROD_ID, SAL_BARCODE, PACK_QTY, SAL_UNITNAME, SAL_PRICE, STD_COST) values('T100', "
    "'2900000000024', 2, '組', 28, 19)",
    "insert into PROJ_ITEM(PROJ_ID, PROJ_NAME) values('PJ01', '週年慶')",
    "insert into EMPLOYEE(EMPLOYEE_ID, EMPLOYEE_NAME) values('A001', '王小明')",
    "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, state, Tax_Kind) values('P1', '測試甲', 'False', '0')",
    "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, state, Tax_Kind) values('P001', '測試丙', 'False', '0')",
    "update or insert into STOCK_ITEM(STOCK_ID, STOCK_NAME) values('A01', '總倉') matching (STOCK_ID)",
};

// A bill window open on B1, with the dialogs replaced by scripted ones. Setup failures throw,
// because gtest's ASSERT macros return from a void function and cannot be used in a constructor. A
// test that changes data or rights for the window's start does so through the `before` function.
struct Desk {
    BillHarness h;
    ScriptedDialogs dialogs;

    // The bills stored before the window opens: B1 (its lines given) and B0, both of 2024/05/10.
    explicit Desk(int b1Lines = 2, std::function<void(BillHarness&)> before = {})
    {
        for (const char* sql : kRows)
            h.exec(QString::fromUtf8(sql));
        h.setCorvane("Auto_Avg", QStringLiteral("0"));
        h.setCorvane("RI_AVG", QStringLiteral("0"));
        h.addBill("B0", "2024/05/10", 1);
        h.addBill("B1", "2024/05/10", b1Lines);
        // Gives B1 an accounts date other than its bill date, so that a refused change can be
        // recognised by 2024/05/31 still being stored. B0 keeps 2024/05/10 and serves as the bill
        // that must not be touched.
        h.exec("update TOVRA_MASTER set EMPLOYEE_ID = 'A001', TOTAL_MONEY = TOTAL_AMT, PAYED_AMT = 0, "
               "SURPLUS = TOTAL_AMT, ACC_DATE = '2024/05/31' where MASTERBILLID = 'B1'");
        h.exec("update TOVRA_SUB set ACC_DATE = '2024/05/31' where MASTERBILLID = 'B1'");
        // Runs after the defaults, so it can override them: the copy test sets PAYED_AMT to 40
        // where the update above wrote 0. It also runs before the window is created, so the window
        // starts with these settings, rights and rows.
        if (before)
            before(h);
        h.setToday(QDate(2024, 5, 15));
        h.create();
        // Set before the window is shown, so that a command which opens a dialog meets the script
        // instead of waiting for a clerk.
        h.form().setDialogs(&dialogs);
        if (!h.show())
            throw std::runtime_error("the window did not start");
        // The newest bill first.
        if (current() != "B1")
            throw std::runtime_error("not on B1");
    }
    QString current() { return h.header().field("MASTERBILLID").asString(); }
    // A new bill of P1 with no lines, as F5 leaves it.
    void newBill()
    {
        if (!h.press("F5"))
            throw std::runtime_error(("no new bill: " + h.messages().join("|")).toStdString());
        RecordSet& head = h.header();
        // The date, provider and warehouse are filled in here so that the tests can go straight on
        // to the lines.
        head.setValue("BILL_DATE", "2024/05/15");
        head.setValue("PROVIDER_ID", "P1");
        head.setValue("STOCK_ID", "A01");
    }
    bool typeLine(const QString& code)
    {
        // Appends a line unless one is already being edited. The append goes through runCommand
        // like a clerk's command, and when it does not go through nothing is typed.
        if (!h.lines().isEditing() && !runCommand(h.ui(), [&] { h.lines().append(); }))
            return false;
        return h.typeCell("TEMPPRODID", code);
    }
    bool cellButton(const QString& field)
    {
        // Calls the grid's button handler directly, since a cell button has no name to press. The
        // menu that the handler returns is dropped here; the last test reads it.
        return runCommand(h.ui(), [&] { h.form().lineMenus().bsSkinDBGrid1EditButtonClick(field); });
    }
    QString messages() const { return h.messages().join("|"); }
};

// ---- barcode update ------------------------------------------------------------------------

TEST(SideActions, BarcodeUpdateWritesTheProductAtOnceAlsoForABillNeverSaved)
{
    // `stored` is the product's barcode afterwards and `message` a text that must have been shown,
    // or null when none is checked.
    const struct {
        const char* why;
        bool editRight;
        bool yes;
        const char* stored;
        const char* message;
    } cases[] = {
        {"Yes writes the line's barcode", true, true, "4719000000001", nullptr},
        {"No leaves the product", true, false, "4710000000100", nullptr},
        {"without the right to edit nothing is written", false, true, "4710000000100", "權限不足...!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Desk d(2, [&](BillHarness& h) { h.setRight("S_EDIT", c.editRight ? 1 : 0); });
        d.newBill();
        ASSERT_TRUE(d.typeLine("T100")) << d.messages().toStdString();
        ASSERT_EQ(d.h.lines().field("PROD_ID").asString(), "T100");
        ASSERT_TRUE(d.h.typeCell("PROD_BARCODE", "4719000000001"));
        // Without the right no question is expected, so no answer is queued. An answer left over
        // would fail the check below, which thus also proves that the question was asked in the
        // other two cases.
        if (c.editRight)
            d.h.answer(c.yes);
        // The field name is given in lower case although the column is PROD_BARCODE; the handler
        // has to accept it. The result is not looked at, as the stored barcode and the message
        // decide the case.
        d.cellButton("prod_barcode");
        EXPECT_FALSE(d.h.ui().answersLeft());
        // The bill is dropped: the product's barcode stays as the update left it.
        d.h.press("dbSBtnCancel");
        EXPECT_EQ(d.h.value("select PROD_BARCODE from PRODUCT where PROD_ID = 'T100'").toString(), c.stored);
        if (c.message)
            EXPECT_TRUE(d.h.messages().contains(c.message)) << d.messages().toStdString();
        // Still B0 and B1: the product was updated although its bill was cancelled and not stored.
        EXPECT_EQ(d.h.count("TOVRA_MASTER"), 2);
    }
}

// ---- bill copy -----------------------------------------------------------------------------

TEST(SideActions, BillCopyOfFiveLinesIsANewUnsavedBillOwingItsWholeTotal)
{
    // Partly paid: the copy owes its whole total all the same.
    Desk d(5, [](BillHarness& h) {
        // 40 paid of 500 leaves 460. A copy that took over the stored amounts would show these
        // figures instead of 0 paid and 525 owed.
        h.exec("update TOVRA_MASTER set PAYED_AMT = 40, SURPLUS = 460 where MASTERBILLID = 'B1'");
    });
    ASSERT_EQ(d.h.lines().recordCount(), 5);
    // Makes sure that the window has really loaded the partly paid bill; otherwise the amounts
    // checked on the copy would prove little.
    ASSERT_DOUBLE_EQ(d.h.header().field("SURPLUS").asFloat(), 460);
    ASSERT_TRUE(d.h.press("bsSkinButton2")) << d.messages().toStdString();
    RecordSet& head = d.h.header();
    EXPECT_EQ(head.state(), DataSetState::Insert);
    EXPECT_EQ(head.field("PROVIDER_ID").asString(), "P001");
    // What its lines add up to, 500 and 5 % tax added, whatever the stored bill said (its
    // total was stored without the tax).
    EXPECT_DOUBLE_EQ(head.field("TOTAL_AMT").asFloat(), 500);
    EXPECT_DOUBLE_EQ(head.field("TOTAL_TAX").asFloat(), 25);
    EXPECT_DOUBLE_EQ(head.field("TOTAL_MONEY").asFloat(), 525);
    EXPECT_DOUBLE_EQ(head.field("SURPLUS").asFloat(), 525);
    EXPECT_DOUBLE_EQ(head.field("PAYED_AMT").asFloat(), 0);
    RecordSet& lines = d.h.lines();
    ASSERT_EQ(lines.recordCount(), 5);
    QStringList products;
    for (lines.first(); !lines.eof(); lines.next())
        products << lines.field("PROD_ID").asString();
    EXPECT_EQ(products, (QStringList{"A1001", "A1002", "A1003", "A1004", "A1005"}));
    // Nothing stored until the clerk saves.
    EXPECT_EQ(d.h.count("TOVRA_MASTER"), 2);
    // Five lines of B1 and one of B0, so none of the copied lines has been stored.
    EXPECT_EQ(d.h.count("TOVRA_SUB"), 6);
    // The copy is offered only while a bill is being viewed.
    EXPECT_FALSE(d.h.form().commands().enabled("bsSkinButton2"));
}

// ---- package pick and product picker -------------------------------------------------------

// Chooses the row whose field holds the value in the list the dialog shows.
std::function<bool(dialogs::LookupDialog&)> choose(const QString& field, const QString& value)
{
    // The field and value are captured by copy, because the function runs later, when the command
    // opens its dialog, and the caller's temporaries are gone by then. A missing list or row
    // returns false without confirming, so the test fails on the value it expected to be filled
    // in.
    return [field, value](dialogs::LookupDialog& dialog) {
        dialog.open();
        if (!dialog.shown() || !dialog.shown()->locate(field, value))
            return false;
        return dialog.confirm();
    };
}

TEST(SideActions, PackagePickOnABillWithoutLinesStartsALineWithThePackageBarcode)
{
    // Codes are looked up among the sales packages.
    Desk d(2, [](BillHarness& h) { h.setCorvane("PROD_CODE", 1); });
    d.newBill();
    ASSERT_TRUE(d.h.lines().isEmpty());
    // Picks the package of 2 rather than the one of 6. Both belong to T100 and have the same unit,
    // so the barcode is what shows that the chosen row was used.
    d.dialogs.lookup = choose("SAL_BARCODE", "2900000000024");
    ASSERT_TRUE(d.h.press("MenuItem2")) << d.messages().toStdString();
    RecordSet& lines = d.h.lines();
    ASSERT_EQ(lines.rowCount(), 1);
    // The line is left open, so the clerk can go on filling it in.
    EXPECT_TRUE(lines.isEditing());
    EXPECT_EQ(lines.field("TEMPPRODID").asString(), "2900000000024");
    // The code rule ran: the package's product with the package's unit.
    EXPECT_EQ(lines.field("PROD_ID").asString(), "T100");
    EXPECT_EQ(lines.field("V_UNIT").asString(), "組");
}

TEST(SideActions, PicksAreRefusedOnABillOnlyViewedAndNothingWhenNotChosen)
{
    Desk d;
    // Viewed: the lines' guard speaks before any list is shown.
    EXPECT_FALSE(d.h.press("MenuItem2"));
    EXPECT_FALSE(d.h.press("MenuItem1"));
    // Both counters are zero together exactly when neither kind of dialog was opened; the two
    // messages below are one for each refused command.
    EXPECT_EQ(d.dialogs.lookups + d.dialogs.pickers, 0);
    EXPECT_EQ(d.h.messages().size(), 2);
    d.newBill();
    d.dialogs.lookup = [](dialogs::LookupDialog& dialog) {
        dialog.open();
        dialog.cancel();
        return false;
    };
    // Cancelling the list is not a failure: the command counts as run, and no empty line is left
    // behind.
    EXPECT_TRUE(d.h.press("MenuItem2"));
    EXPECT_TRUE(d.h.lines().isEmpty());
}

TEST(SideActions, ProductPickerAddsALinePerCollectedCodeOrPutsTheCurrentRowsCode)
{
    // With codes collected, the row current at confirm is ignored: the first case collects T300,
    // T100, T300 while T100 is current and gets exactly those three lines. With none collected the
    // current row's T300 is used. When INPDLINE is 1, the second T300 is refused: the command
    // reports failure, the first two lines stay, and the third remains with an empty code.
    const struct {
        const char* why;
        QStringList collect;  // PROD_IDs collected in this order
        QString current;  // the row current at confirm
        QStringList lines;  // TEMPPRODID of the bill's lines afterwards
        int inpdline;  // the repeated-product check
        bool ran;
    } cases[] = {
        {"two collected, one twice", {"T300", "T100", "T300"}, "T100", {"T300", "T100", "T300"}, 0, true},
        {"a repeat refused stops there, the lines before kept",
         {"T300", "T100", "T300"},
         "T100",
         {"T300", "T100", ""},
         1,
         false},
        {"none collected", {}, "T300", {"T300"}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Desk d(2, [&](BillHarness& h) { h.setCorvane("INPDLINE", c.inpdline); });
        d.newBill();
        // Runs inside the press below. It collects the codes in the given order, then moves to the
        // row that is to be current at confirm.
        d.dialogs.productPicker = [&](dialogs::MultiLookupDialog& picker) {
            picker.open();
            for (const QString& id : c.collect) {
                picker.CDS_Query.locate("PROD_ID", id);
                picker.collect();
            }
            picker.CDS_Query.locate("PROD_ID", c.current);
            picker.confirm();
            return picker.chosen();
        };
        ASSERT_EQ(d.h.press("MenuItem1"), c.ran) << d.messages().toStdString();
        EXPECT_EQ(d.dialogs.pickers, 1);
        RecordSet& lines = d.h.lines();
        QStringList codes;
        // Reads by row number instead of walking with next(), since the check after the loop is
        // about the line that the command left current.
        for (int row = 0; row < lines.rowCount(); ++row)
            codes << lines.valueAt(row, lines.fieldIndex("TEMPPRODID")).toString();
        EXPECT_EQ(codes, c.lines);
        // The current line is the last one added, which in the refused case is the one with the
        // empty code.
        EXPECT_EQ(lines.field("TEMPPRODID").asString(), c.lines.last());
    }
}

// ---- line commands -------------------------------------------------------------------------

TEST(SideActions, LineCommands)
{
    Desk d;
    // Viewed: a new line is refused by the lines' guard.
    EXPECT_FALSE(d.h.press("N1"));
    EXPECT_EQ(d.h.lines().rowCount(), 2);
    // F7 puts the bill into editing, after which the same N1 that was just refused goes through.
    ASSERT_TRUE(d.h.press("F7"));
    d.h.lines().setRecNo(2);
    ASSERT_TRUE(d.h.press("N1"));
    EXPECT_EQ(d.h.lines().state(), DataSetState::Insert);
    EXPECT_EQ(d.h.lines().recNo(), 2);  // before the current one
    // N3 drops the line just inserted: the state returns to Browse and the count to two.
    ASSERT_TRUE(d.h.press("N3"));
    EXPECT_EQ(d.h.lines().state(), DataSetState::Browse);
    EXPECT_EQ(d.h.lines().rowCount(), 2);
    // N2 asks before deleting. With No the command still counts as run but both lines stay; with
    // Yes one goes.
    d.h.answer(false);
    ASSERT_TRUE(d.h.press("N2"));
    EXPECT_EQ(d.h.lines().rowCount(), 2);
    d.h.answer(true);
    ASSERT_TRUE(d.h.press("N2"));
    EXPECT_EQ(d.h.lines().rowCount(), 1);
    EXPECT_FALSE(d.h.ui().answersLeft());
}

// ---- accounts-date change ------------------------------------------------------------------

TEST(SideActions, AccountsDateChangeOfASavedBill)
{
    // `answer` without a value means that no question may be asked. It is set for the missing
    // right, the closed period and the bad date as well, and has to be used up there, so the
    // question comes before those checks. The refusal while editing comes before the question.
    const struct {
        const char* why;
        bool editing;  // the bill is being edited (F7) when the button is pressed
        bool editRight;
        bool closed;  // the bill's date lies in a closed period
        QString shown;  // what the accounts date box shows
        std::optional<bool> answer;
        const char* stored;
        const char* message;
    } cases[] = {
        {"Yes writes the bill and its lines", false, true, false, "2024/06/30", true, "2024/06/30", nullptr},
        {"No writes nothing", false, true, false, "2024/06/30", false, "2024/05/31", nullptr},
        {"while editing it is refused, the edits kept", true, true, false, "2024/06/30", std::nullopt, "2024/05/31",
         "單據編輯中，請先存檔或取消後再異動帳款日期...!"},
        {"without the right to edit", false, false, false, "2024/06/30", true, "2024/05/31", "權限不足...!"},
        {"a closed period", false, true, true, "2024/06/30", true, "2024/05/31", nullptr},
        {"a box that holds no date", false, true, false, "2024/06/  ", true, "2024/05/31",
         "「2024/06/」不是正確的日期...!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Desk d(2, [&](BillHarness& h) {
            h.setRight("S_EDIT", c.editRight ? 1 : 0);
            // This table is what puts B1 into a closed period: its name carries 20240512, and the
            // bill is dated 2024/05/10. It is created before the window opens.
            if (c.closed)
                h.exec("create table BKDEP20240512 (X integer)");
        });
        if (c.editing) {
            ASSERT_TRUE(d.h.press("F7")) << d.messages().toStdString();
            // An unsaved edit that the refused command must leave alone; it is looked for again
            // after the press.
            ASSERT_TRUE(d.h.typeHeader("NOTE", "打字中"));
        }
        const QString shown = c.shown;
        // Stands in for the text of the date box, so that a half-filled date such as "2024/06/  "
        // can be given. The expected message quotes it without the trailing blanks.
        d.h.form().headerActions().setShownAccountsDate([shown] { return shown; });
        if (c.answer)
            d.h.answer(*c.answer);
        const bool ran = d.h.press("SpeedButton5");
        SCOPED_TRACE(d.messages().toStdString());
        EXPECT_FALSE(d.h.ui().answersLeft());
        EXPECT_EQ(d.h.value("select ACC_DATE from TOVRA_MASTER where MASTERBILLID = 'B1'").toString(), c.stored);
        // Both lines must carry the same date as the bill, whether the change was written or
        // refused; a change that reached just the header would count 0 here.
        EXPECT_EQ(d.h.count("TOVRA_SUB", "MASTERBILLID = 'B1' and ACC_DATE = :D", {{"D", QString(c.stored)}}), 2);
        // The other bill keeps its date, so the update is limited to the current bill.
        EXPECT_EQ(d.h.value("select ACC_DATE from TOVRA_MASTER where MASTERBILLID = 'B0'").toString(), "2024/05/10");
        // After the list has been read again the window must still stand on the same bill.
        EXPECT_EQ(d.current(), "B1");
        if (c.message)
            EXPECT_TRUE(d.h.messages().contains(c.message)) << d.messages().toStdString();
        if (c.editing) {
            EXPECT_FALSE(ran);
            EXPECT_EQ(d.h.header().field("NOTE").asString(), "打字中");
        }
        // Wrapped in a QString so that the texts are compared; two const char pointers would
        // compare by address.
        if (QString(c.stored) == "2024/06/30") {
            // The list was read again: it shows the stored date.
            EXPECT_EQ(d.h.header().field("ACC_DATE").asString(), "2024/06/30");
            EXPECT_EQ(d.h.header().state(), DataSetState::Browse);
        }
    }
}

// ---- project pick, price update, purchase history -------------------------------------------

TEST(SideActions, ProjectPickSetsTheHeadersProject)
{
    Desk d;
    d.newBill();
    d.dialogs.lookup = choose("PROJ_ID", "PJ01");
    // The new bill is open for input, so the PROJ_ID of the chosen row can be put straight into
    // its header.
    ASSERT_TRUE(d.h.press("bsSkinDBButtonEdit1Button")) << d.messages().toStdString();
    EXPECT_EQ(d.h.header().field("PROJ_ID").asString(), "PJ01");
}

TEST(SideActions, PriceUpdateHandsTheLineAndTakesThePriceBack)
{
    Desk d;
    d.newBill();
    ASSERT_TRUE(d.typeLine("T100")) << d.messages().toStdString();
    // The scripted dialog answers with the new price. What it was handed is kept in
    // priceResetLine, which the checks below compare with the T100 row: price 15, not the cost of
    // 10.
    d.dialogs.priceReset = [](const dialogs::PriceResetLine&) { return 19.5; };
    ASSERT_TRUE(d.cellButton("Sale_Price"));
    EXPECT_EQ(d.dialogs.priceResetLine.prodId, "T100");
    EXPECT_EQ(d.dialogs.priceResetLine.prodBarcode, "4710000000100");
    EXPECT_EQ(d.dialogs.priceResetLine.prodName, "測試可樂");
    EXPECT_DOUBLE_EQ(d.dialogs.priceResetLine.salePrice, 15);
    EXPECT_DOUBLE_EQ(d.h.lines().field("SALE_PRICE").asFloat(), 19.5);
    // Ctrl+W is the same command.
    d.dialogs.priceReset = [](const dialogs::PriceResetLine&) { return 21.0; };
    ASSERT_TRUE(d.h.press("Action4"));
    // Counts both ways in, the cell button and the key command, so the second price cannot be a
    // leftover of the first call.
    EXPECT_EQ(d.dialogs.priceResets, 2);
    EXPECT_DOUBLE_EQ(d.h.lines().field("SALE_PRICE").asFloat(), 21);
}

TEST(SideActions, PurchaseHistoryOfTheLinesCodeAndTheBillsProvider)
{
    Desk d;
    // No new bill and no F7 here: the history is available while B1 is just being viewed. The
    // request takes P001 from the header and A1001 from the current line, B1's first.
    ASSERT_TRUE(d.h.press("N10"));
    EXPECT_EQ(d.dialogs.histories, 1);
    EXPECT_EQ(d.dialogs.historyRequest.providerId, "P001");
    EXPECT_EQ(d.dialogs.historyRequest.tempProdId, "A1001");
}

TEST(SideActions, CellButtonsOfCodeAndUnitAskForTheirMenus)
{
    Desk d;
    bill::LineMenus& side = d.h.form().lineMenus();
    LineMenus::CellMenu menu{};
    // runCommand reports just whether the command ran, so the lambda stores the returned menu in a
    // variable outside. The field names again come in either case.
    ASSERT_TRUE(runCommand(d.h.ui(), [&] { menu = side.bsSkinDBGrid1EditButtonClick("tempprodid"); }));
    EXPECT_EQ(menu, LineMenus::CellMenu::Code);
    ASSERT_TRUE(runCommand(d.h.ui(), [&] { menu = side.bsSkinDBGrid1EditButtonClick("V_UNIT"); }));
    EXPECT_EQ(menu, LineMenus::CellMenu::Unit);
    // A column without a menu is no error: the command runs and None comes back.
    ASSERT_TRUE(runCommand(d.h.ui(), [&] { menu = side.bsSkinDBGrid1EditButtonClick("REMARK"); }));
    EXPECT_EQ(menu, LineMenus::CellMenu::None);
}

}  // namespace
