// The bill window's life as the clerk meets it: start-up, the month filter, rights, settings.
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "harness/bill_harness.h"
#include "platform/files/ini_file.h"

using namespace tovra;
using tovra::test::BillHarness;

namespace {

// Walks the list's own cursor from the first record to the end, so the bill numbers come back in
// the order the window shows them. Since the cursor is moved, the record number is kept beforehand
// and set again afterwards; without that, checks made after a call would look at another bill.
QStringList billIds(RecordSet& list)
{
    QStringList ids;
    // An empty list returns before a record number is asked for, so there is none to put back.
    if (list.isEmpty())
        return ids;
    const int keep = list.recNo();
    list.first();
    while (!list.eof()) {
        ids.append(list.field("MASTERBILLID").asString());
        list.next();
    }
    list.setRecNo(keep);
    return ids;
}

TEST(BillForm, StartUpShowsTheCurrentMonthNewestFirstWithItsLines)
{
    BillHarness h;
    // The date is fixed before the window is created, because the start-up month comes from it.
    // With the real date the bills of 2006 would fall outside the filter.
    h.setToday(QDate(2006, 11, 15));
    h.addBill("200611010001", "2006/11/01", 2);
    h.addBill("200611150002", "2006/11/15", 3);
    // This bill and the next lie one day outside November on either side, so a month limit that is
    // off by a day brings one of them into the list.
    h.addBill("200610310001", "2006/10/31", 1);
    h.addBill("200612010001", "2006/12/01", 1);
    h.create();
    ASSERT_TRUE(h.show());
    EXPECT_EQ(h.form().model().caption, QStringLiteral("寄賣進貨作業"));
    EXPECT_EQ(h.form().model().bsSkinStdLabel15, "2006/11");
    EXPECT_EQ(billIds(h.header()), (QStringList{"200611150002", "200611010001"}));
    EXPECT_TRUE(h.form().BillListOpened());
    // The newest bill comes first and is the current one, so the lines shown are the three of
    // 200611150002, not the two of the older bill.
    EXPECT_EQ(h.lines().recordCount(), 3);
    EXPECT_EQ(h.form().stateLine(), QStringLiteral("資料檢視狀態..."));
    EXPECT_TRUE(h.ui().log().isEmpty()) << h.messages().join("|").toStdString();
}

TEST(BillForm, MovingReadsTheLinesOfEachBillAgain)
{
    BillHarness h;
    h.setToday(QDate(2006, 11, 15));
    h.addBill("200611010001", "2006/11/01", 2);
    h.addBill("200611150002", "2006/11/15", 3);
    h.create();
    h.show();
    // With the newest bill on top, moving to the next record goes to the older bill, which has two
    // lines.
    EXPECT_TRUE(h.press("dbSBtnNext"));
    EXPECT_EQ(h.lines().recordCount(), 2);
    // Another clerk adds a line meanwhile: coming back shows it.
    h.exec("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID) values('200611150002', '061115-120000 001', 'X')");
    EXPECT_TRUE(h.press("dbSBtnPrior"));
    // Three lines were stored at first and one was added behind the window's back. Four can appear
    // only if the lines are read from the database again, not kept from the first visit.
    EXPECT_EQ(h.lines().recordCount(), 4);
}

TEST(BillForm, MonthMenuAndYearSteps)
{
    BillHarness h;
    h.setToday(QDate(2006, 11, 15));
    // The first two bills stand on the first and last day of March, the third on the day after,
    // and the fourth in March of the year before. Together they test both ends of the month and
    // the year.
    h.addBill("200603010001", "2006/03/01", 0);
    h.addBill("200603310001", "2006/03/31", 0);
    h.addBill("200604010001", "2006/04/01", 0);
    h.addBill("200503080001", "2005/03/08", 0);
    h.create();
    h.show();
    struct Step {
        const char* command;
        const char* filter;
        QStringList bills;
    };
    // The steps share one window and must run in this order, as each starts from the month the one
    // before it left. N6 takes 2006/03 to 2005/03, N7 brings it back, and N5 leaves 2006/05 for
    // 2006/11, the month of the date set above.
    const Step steps[] = {
        {"N031", "2006/03", {"200603310001", "200603010001"}},
        {"N6", "2005/03", {"200503080001"}},
        {"N7", "2006/03", {"200603310001", "200603010001"}},
        {"N051", "2006/05", {}},
        {"N5", "2006/11", {}},
        {"N121", "2006/12", {}},
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(h.press(s.command)) << s.command;
        EXPECT_EQ(h.form().monthFilter(), s.filter) << s.command;
        EXPECT_EQ(h.form().model().bsSkinStdLabel15, s.filter) << s.command;
        EXPECT_EQ(billIds(h.header()), s.bills) << s.command;
    }
}

// Which command each control of the window starts, and that it starts it once, is the window
// inventory's check; here, what the table answers about its commands.
TEST(BillForm, TheCommandTableAnswersAsTheFormAndRefusesUnknownNames)
{
    BillHarness h;
    h.addBill("200611150001", "2006/11/15", 1);
    h.setToday(QDate(2006, 11, 20));
    h.create();
    h.show();
    const bill::CommandTable& table = h.form().commands();
    // The toolbar buttons are enabled as the base form says; the unit menu's items as it has units.
    for (const ToolButtonInfo& b : toolButtons())
        EXPECT_EQ(table.enabled(QString::fromLatin1(b.objectName)), h.form().buttonEnabled(b.id)) << b.objectName;
    // Only the first unit gets a caption, so its menu item N11 is enabled while N21, with an empty
    // caption, is not.
    h.form().unitMenu().setPopupUnitCaptions("個", "", "");
    EXPECT_TRUE(table.enabled("N11"));
    EXPECT_FALSE(table.enabled("N21"));
    // An unknown command throws and does not return false. A mistyped name in a test therefore
    // can't pass for a command that the window refused.
    EXPECT_THROW(h.press("N99"), std::logic_error);
}

TEST(BillForm, RegistersItselfOnceInSysFormData)
{
    for (int start = 0; start < 2; ++start) {
        BillHarness h;
        h.create();
        h.show();
        EXPECT_EQ(h.count("SYS_FORMDATA", "Form_name = 'FormTovraBill'"), 1);
        EXPECT_EQ(h.value("select Form_caption from SYS_FORMDATA").toString(), QStringLiteral("寄賣進貨作業"));
        EXPECT_EQ(h.value("select master_table from SYS_FORMDATA").toString(), "TOVRA_MASTER");
        // The second start of the same database.
        h.form().FormClose();
        // The harness keeps its database when it creates a second form, so this form finds the row
        // that the first one registered.
        bill::BillForm& again = h.create();
        again.FormShow();
        // The count has no condition this time, so a second row under whatever name would be
        // noticed too.
        EXPECT_EQ(h.count("SYS_FORMDATA"), 1);
        break;
    }
}

TEST(BillForm, ClosingWritesTheWindowSettings)
{
    BillHarness h;
    h.setCorvane("ACC_LINK", "N");
    // The same key in another section, with another value. It must still read 9 after closing,
    // which shows that the window writes its keys without disturbing the rest of the file.
    h.writeIni("Bill.ini", "FormOther", "PID_CLASS", "9");
    h.create();
    h.show();
    // With ACC_LINK set to N the check box is both disabled and unchecked.
    EXPECT_FALSE(h.form().model().CheckBox1Enabled);
    EXPECT_FALSE(h.form().model().CheckBox1Checked);
    // No SUBGRID_INDEX was written, so the default applies. The index counts from 0, which makes
    // 15 the sixteenth entry.
    EXPECT_EQ(h.form().model().bsSkinComboBox1, 15);  // the last of the sixteen columns
    EXPECT_EQ(h.form().model().bsSkinComboBox1Items.size(), 16);
    EXPECT_EQ(h.form().model().bsSkinComboBox1Items.first(), QStringLiteral("序"));
    EXPECT_EQ(h.form().model().bsSkinComboBox1Items.last(), QStringLiteral("備註"));
    h.form().setPidClass(2);
    h.form().setSubgridIndex(8);
    h.form().FormClose();
    const QString ini = h.folder() + "Bill.ini";
    EXPECT_EQ(files::IniFile::readString(ini, "FormTovraBill", "PID_CLASS"), "2");
    EXPECT_EQ(files::IniFile::readString(ini, "FormTovraBill", "SUBGRID_INDEX"), "8");
    EXPECT_EQ(files::IniFile::readString(ini, "FormTovraBill", "acc_check"), "0");  // whatever ACC_LINK is
    EXPECT_EQ(files::IniFile::readString(ini, "FormOther", "PID_CLASS"), "9");
}

// ACC_LINK is left as the harness sets it, and the check box is enabled. Its state then comes from
// acc_check, where 0 means unchecked, and the two indexes come from the same section.
TEST(BillForm, AccountingLinkFollowsBillIniWhenEnabled)
{
    BillHarness h;
    h.writeIni("Bill.ini", "FormTovraBill", "acc_check", "0");
    h.writeIni("Bill.ini", "FormTovraBill", "PID_CLASS", "1");
    h.writeIni("Bill.ini", "FormTovraBill", "SUBGRID_INDEX", "3");
    h.create();
    h.show();
    EXPECT_TRUE(h.form().model().CheckBox1Enabled);
    EXPECT_FALSE(h.form().model().CheckBox1Checked);
    EXPECT_EQ(h.form().model().bsSkinRadioGroup1, 1);
    EXPECT_EQ(h.form().model().bsSkinComboBox1, 3);
}

TEST(BillForm, StockComboListsEveryStockLocationInOrder)
{
    BillHarness h;
    // The locations are inserted in reverse, so the expected order can't come from the order of
    // insertion.
    h.exec("insert into STOCK_ITEM(STOCK_ID) values('B02')");
    h.exec("insert into STOCK_ITEM(STOCK_ID) values('A01')");
    h.create();
    h.show();
    EXPECT_EQ(h.form().model().bsSkinDBComboBox1, (QStringList{"A01", "B02"}));
}

TEST(BillForm, DisplayFormatsFromTheDecimalsSettings)
{
    BillHarness h;
    h.setCorvane("Qty_Dot", "5");
    h.setCorvane("PRICE_DOT", "2");
    h.create();
    h.show();
    // Five quantity decimals give an empty format, not one with five places, while two price
    // decimals give two fixed places.
    EXPECT_EQ(h.lines().field("V_QTY").displayFormat(), "");
    EXPECT_EQ(h.lines().field("B_PRICE").displayFormat(), "#,#0.00");
    EXPECT_EQ(h.header().field("TOTAL_MONEY").displayFormat(), "#,#0");
}

// One start-up with its INBILL_AUTOSHOW setting, the clerk's reply if a question is due, and the
// purchase class that must result.
struct PurchaseClassCase {
    const char* autoshow;
    std::optional<QString> answer;  // nullopt: no question expected; "" stands for a cancel
    const char* purchaseClass;
};

class PurchaseClass : public ::testing::TestWithParam<PurchaseClassCase> { };

TEST_P(PurchaseClass, AskedOnlyWhenTheSettingIsExactlyTrue)
{
    const PurchaseClassCase& c = GetParam();
    BillHarness h;
    h.setCorvane("INBILL_AUTOSHOW", QString::fromLatin1(c.autoshow));
    // The reply is queued before the window is created because the question comes up while the
    // window is being shown.
    if (c.answer) {
        if (c.answer->isEmpty())
            h.answer(ScriptedUi::Cancel{});
        else
            h.answer(*c.answer);
    }
    h.create();
    ASSERT_TRUE(h.show());
    // No reply may be left over: a queued one still waiting would mean that the question was not
    // asked.
    EXPECT_FALSE(h.ui().answersLeft());
    EXPECT_EQ(h.form().purchaseClass(), QString::fromLatin1(c.purchaseClass));
    if (c.answer) {
        EXPECT_EQ(h.ui().log().first().text, QStringLiteral("進貨單別|0:聯採,1:自進|1"));
    }
}

// Answer 0 gives U and 1 gives S. A cancel and the unreadable abc end in S as well, like the
// offered answer 1, but the number 2 is readable and outside the choice, so the class stays empty.
// The setting is compared with its letter case: true asks nothing.
INSTANTIATE_TEST_SUITE_P(
    Answers, PurchaseClass,
    ::testing::Values(PurchaseClassCase{"True", QString("0"), "U"}, PurchaseClassCase{"True", QString("1"), "S"},
                      PurchaseClassCase{"True", QString("2"), ""}, PurchaseClassCase{"True", QString("abc"), "S"},
                      PurchaseClassCase{"True", QString(""), "S"}, PurchaseClassCase{"true", std::nullopt, ""},
                      PurchaseClassCase{"False", std::nullopt, ""}));

TEST(BillForm, WithoutTheRightToViewNothingIsShownAndTheWindowCloses)
{
    BillHarness h;
    h.addBill("200611010001", QDate::currentDate().toString("yyyy/MM/dd"), 1);
    h.setRight("S_BROWSE", 2);
    h.create();
    // Both spies are attached before the window is shown, since the timer signal is sent during
    // that call and would otherwise be missed.
    QSignalSpy timer(&h.form(), &BaseDataForm::startTimer1);
    QSignalSpy close(&h.form(), &BaseDataForm::closeRequested);
    EXPECT_FALSE(h.show());
    ASSERT_EQ(timer.count(), 1);
    EXPECT_EQ(timer.first().first().toInt(), 1000);
    EXPECT_FALSE(h.header().isActive());  // no bill was read
    EXPECT_TRUE(h.ui().log().isEmpty());
    // The test calls the timer's handler itself and need not wait the 1000 ms. Showing the window
    // only starts the timer; the message and the request to close come from this handler, which is
    // why the log was still empty a line above.
    h.form().Timer1Timer();
    EXPECT_EQ(h.messages(), QStringList{QStringLiteral("權限不足")});
    EXPECT_EQ(close.count(), 1);
}

TEST(BillForm, FormNameOfOtherLetterCaseGrantsNothing)
{
    BillHarness h;
    // The name differs from FormTovraBill in letter case alone, so the refusal shows that rights
    // are looked up by the exact name.
    h.setRightsFormName("formtovrabill");
    h.create();
    EXPECT_FALSE(h.show());
}

TEST(BillForm, EditWithoutPostRightCannotSave)
{
    BillHarness h;
    const QString today = QDate::currentDate().toString("yyyy/MM/dd");
    h.addBill("200611010001", today, 1);
    h.setRight("S_POST", 0);
    h.create();
    h.show();
    // F7 needs no post right, so editing opens and the lack of S_POST is first felt at F8. The
    // refused save keeps the bill in editing with the typed note.
    ASSERT_TRUE(h.press("F7"));
    EXPECT_EQ(h.form().stateLine(), QStringLiteral("資料編輯狀態..."));
    EXPECT_TRUE(h.typeHeader("NOTE", QStringLiteral("備註")));
    EXPECT_FALSE(h.press("F8"));
    EXPECT_EQ(h.messages(), QStringList{QStringLiteral("權限不足...!")});
    EXPECT_TRUE(h.header().isEditing());
    // A post set off by another command needs the right too: F5 would post the changed bill.
    h.ui().clear();
    EXPECT_FALSE(h.press("F5"));
    EXPECT_EQ(h.messages(), QStringList{QStringLiteral("權限不足...!")});
    EXPECT_EQ(h.header().state(), DataSetState::Edit);
    EXPECT_TRUE(h.press("F9"));  // cancel needs no right
    EXPECT_EQ(h.form().stateLine(), QStringLiteral("資料檢視狀態..."));
    EXPECT_EQ(h.header().field("NOTE").asString(), "");
}

TEST(BillForm, TypingIntoAHeaderControlNeedsTheEditRight)
{
    BillHarness h;
    h.addBill("200611010001", QDate::currentDate().toString("yyyy/MM/dd"), 1);
    h.setRight("S_EDIT", 0);
    h.setRight("S_INSERT", 0);
    h.create();
    h.show();
    EXPECT_FALSE(h.typeHeader("NOTE", QStringLiteral("x")));
    EXPECT_EQ(h.messages(), QStringList{QStringLiteral("權限不足...!")});
    // The refusal comes before the record changes state, so there is no half-begun edit to cancel.
    EXPECT_EQ(h.header().state(), DataSetState::Browse);
    h.ui().clear();
    EXPECT_FALSE(h.press("F5"));
    EXPECT_FALSE(h.press("F7"));
    // One message for each of the two refused commands; the one from typing was cleared before.
    EXPECT_EQ(h.messages().size(), 2);
}

TEST(BillForm, StartUpFailuresStopWithAClearError)
{
    // One damaged set-up: arrange spoils a file or setting, and the error text must contain the
    // words in mentions so that the cause can be found.
    struct Case {
        const char* what;
        std::function<void(BillHarness&)> arrange;
        const char* mentions;
    };
    const Case cases[] = {
        {"missing Corvane.dat", [](BillHarness& h) { h.removeFile("Corvane.dat"); }, "Corvane.dat"},
        {"missing field", [](BillHarness& h) { h.removeCorvaneField("PD_FAC_CHK"); }, "PD_FAC_CHK"},
        {"TOTAL_KIND not whole", [](BillHarness& h) { h.setCorvaneText("TOTAL_KIND", "x"); }, "TOTAL_KIND"},
        {"PROD_CODE not whole", [](BillHarness& h) { h.setCorvaneText("PROD_CODE", "1.5"); }, "PROD_CODE"},
        {"TAX_IN not a number", [](BillHarness& h) { h.setCorvaneText("TAX_IN", "5%"); }, "TAX_IN"},
        {"missing Corvane.ini", [](BillHarness& h) { h.removeFile("Corvane.ini"); }, "Corvane.ini"},
    };
    for (const Case& c : cases) {
        BillHarness h;
        c.arrange(h);
        // Creation stands outside the try block, so it must succeed in spite of the damage; the
        // error is expected from showing the window.
        h.create();
        try {
            h.show();
            ADD_FAILURE() << c.what << ": start-up went on";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << c.what << ": " << e.what();
        }
        // The settings are checked before the bills are read, so a failed start leaves the header
        // list closed.
        EXPECT_FALSE(h.header().isActive()) << c.what;
    }
}

TEST(BillForm, MissingBillIniGivesDefaults)
{
    BillHarness h;
    h.removeFile("Bill.ini");
    h.create();
    ASSERT_TRUE(h.show());
    EXPECT_EQ(h.form().model().bsSkinRadioGroup1, 0);
    EXPECT_EQ(h.form().model().bsSkinComboBox1, 15);
}

TEST(BillForm, MissingPowerDatStopsCreation)
{
    BillHarness h;
    h.removeFile("Power.dat");
    // Unlike a missing Bill.ini, which gives defaults, a missing Power.dat is fatal, and already
    // at creation, not when the window is shown.
    EXPECT_THROW(h.create(), std::exception);
}

TEST(BillForm, CancelOfANewBillDropsItsLinesAndDisablesTheTerminalButton)
{
    BillHarness h;
    h.addBill("200611010001", QDate::currentDate().toString("yyyy/MM/dd"), 2);
    h.create();
    h.show();
    ASSERT_TRUE(h.press("F7"));
    // The deletion changes the lines in memory. The stored bill still has two, and the cancel
    // below brings both back.
    h.lines().deleteRecord();
    EXPECT_EQ(h.lines().recordCount(), 1);
    ASSERT_TRUE(h.press("F9"));
    EXPECT_EQ(h.lines().recordCount(), 2);
    EXPECT_FALSE(h.form().model().bsSkinButton1Enabled);
}

}  // namespace

namespace {

TEST(BillForm, LookupListsAreReadWhenTheyFirstDropDown)
{
    BillHarness h;
    // P2 goes in before P1, so finding P1's name first shows that the list is sorted.
    h.exec("insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME) values('P2', '乙商')");
    h.exec("insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME) values('P1', '甲商')");
    h.create();
    h.show();
    EXPECT_FALSE(h.form().CDS_Provider.isActive());
    h.form().wwDBLookupCombo1BeforeDropDown();
    ASSERT_TRUE(h.form().CDS_Provider.isActive());
    EXPECT_EQ(h.form().CDS_Provider.recordCount(), 2);
    h.form().CDS_Provider.first();
    EXPECT_EQ(h.form().CDS_Provider.field("PROVIDER_NAME").asString(), QStringLiteral("甲商"));
    // Another clerk's new provider is not read again while the list stays open.
    h.exec("insert into PROVIDER(PROVIDER_ID) values('P3')");
    h.form().wwDBLookupCombo1BeforeDropDown();
    EXPECT_EQ(h.form().CDS_Provider.recordCount(), 2);
}

}  // namespace
