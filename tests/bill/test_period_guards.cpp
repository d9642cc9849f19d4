// An existing bill stays as it is once the accounts or the cost calculation are closed over its
// date or a payment has been set against it; deleting one removes it from the database, and
// the cost recomputation is started for it afterwards.
#include <QDate>
#include <gtest/gtest.h>

#include "forms/base/command.h"
#include "harness/bill_harness.h"
#include "platform/files/delete_password.h"
#include "platform/os/program_start.h"
#include "platform/os/window_finder.h"

using namespace tovra;
using tovra::test::BillHarness;
using Entry = ScriptedUi::Entry;
using Kind = ScriptedUi::Kind;

namespace {

// The log is compared with these texts whole, so a changed character or punctuation mark in the
// form's wording has to be changed here too. Editing and deleting have their own wordings, which
// lets an expected entry also show which of the two guards answered.
const QString kEditClosed = QStringLiteral("單據日期已關帳,不可修改,請洽系統設計師.");
const QString kEditCostClosed = QStringLiteral("單據日期已成本關帳,不可修改,!.");
const QString kEditPaid = QStringLiteral("該單已沖帳,不得修改..!");
const QString kDeleteClosed = QStringLiteral("單據日期以關帳,不可刪除,請洽系統設計師.");
const QString kDeleteCostClosed = QStringLiteral("單據日期已成本關帳,不可刪除,!.");
const QString kSure = QStringLiteral("確定刪除該筆資料.  Exit now?");
const QString kReconciled = QStringLiteral("該單已沖帳,確定刪除..!");
const QString kWrongPassword = QStringLiteral("輸入密碼錯誤..!");
const QString kNoPassword = QStringLiteral("尚未設定刪除密碼,已沖帳的單據不可刪除,請洽系統管理員..!");
const QString kNoRight = QStringLiteral("權限不足...!");

// Each helper fixes the kind of one log entry, so an expected list reads in the order the boxes
// appear. The kind counts as well as the text: a refusal for payment is an Information, one for a
// closing a Warning.
Entry W(const QString& t) { return {Kind::Warning, t}; }
Entry I(const QString& t) { return {Kind::Information, t}; }
Entry C(const QString& t) { return {Kind::Confirm, t}; }
const Entry kPasswordAsked{Kind::PasswordPrompt, QStringLiteral("輸入密碼|****")};

// Renders the log for failure messages, one "kind:text" piece per entry joined by " | ". The kind
// appears as the number of its enum value, so reordering Kind changes the printout but no
// comparison.
QString logText(const QList<Entry>& log)
{
    QStringList out;
    for (const Entry& e : log)
        out.append(QString::number(int(e.kind)) + QLatin1Char(':') + e.text);
    return out.join(QStringLiteral(" | "));
}

// Stands in for the real starter: it keeps the launch and reports success, so no process runs and
// a test can count the recomputations and look at their arguments afterwards.
struct RecordingStarter : ProgramStarter {
    QList<ProgramLaunch> launches;
    bool start(const ProgramLaunch& launch) override
    {
        launches.append(launch);
        return true;
    }
};

// Answers from a list of window classes that is empty unless a case fills it, so by default
// nothing counts as open. A query by anything other than the class gets false, which means the
// "already open" case passes only if the form looks the window up by its class.
struct OpenWindows : WindowFinder {
    QStringList classes;
    bool exists(const WindowQuery& q) override { return q.by == WindowQuery::By::Class && classes.contains(q.name); }
};

// The bill B1 with two lines, and beside it the older B0 with one, both of one day; the window
// opened on their month with B1 current. The recomputation is wanted unless a case says not.
struct Desk {
    BillHarness h;
    RecordingStarter starter;
    OpenWindows windows;

    // Both switches are put at "0" because a "1" in either suppresses the recomputation. This runs
    // before a case's own arrangement, so a case can still overwrite them.
    Desk()
    {
        h.setCorvane("Auto_Avg", QStringLiteral("0"));
        h.setCorvane("RI_AVG", QStringLiteral("0"));
        // The clerk who opens a new bill is its purchaser, and must be one of the staff.
        h.exec(QStringLiteral("insert into EMPLOYEE(EMPLOYEE_ID, EMPLOYEE_NAME) values('A001', '王小明')"));
    }
    // The accounts closed on a day: the backup table named after it.
    void periodClosing(const QString& digits)
    {
        // The closing day lives in the table's name; the column is there because a table needs
        // one. The digits are taken as given, so a case can pass seven of them, and calling this
        // twice with the same digits on one Desk fails on the existing table.
        h.exec(QStringLiteral("create table BKDEP%1 (X integer)").arg(digits));
    }
    // The date is stored as the text it is given, without padding or checking. That is what allows
    // the case with "2024/2/10", nine characters long, which must set no limit.
    void costClosing(const QString& salDate)
    {
        h.exec("insert into X_DAYACC_MASTER(SAL_DATE, STORE_ID) values(:D, '01')", {{"D", salDate}});
    }
    // The amount goes into both AMT and PATCH_AMT. The delete cases vary the three parameters one
    // at a time: the row makes B1 reconciled with the flag 進貨, the bill B1 and an amount of 50,
    // but not with the flag 銷貨, the bill B0 or an amount of 0.
    void offsetRow(const QString& bill, const QString& flag, double patchAmt)
    {
        h.exec("insert into PAY_SUB(MASTERBILLID, KEYINTIME, FLAG, TRAN_BILLID, AMT, PATCH_AMT) "
               "values('PY01', '000001', :F, :B, :A, :A)",
               {{"F", flag}, {"B", bill}, {"A", patchAmt}});
    }
    // Call this after the closings, rights and switches of a case are arranged. The bills and the
    // payment are written before the window is created, so its first query already finds them. The
    // ASSERT macros need a void function, and a failing one leaves open() but not the test that
    // called it.
    void open(const QString& billDate, double payed = 0)
    {
        h.addBill("B1", billDate, 2);
        h.addBill("B0", billDate, 1);
        h.exec("update TOVRA_MASTER set PAYED_AMT = :P where MASTERBILLID = 'B1'", {{"P", payed}});
        // Today is the 15th of the bill's month, built from the year and month alone. For
        // "2024/02/30" this gives 2024-02-15, so the window still opens on February although the
        // bill's own date does not exist.
        h.setToday(QDate(billDate.left(4).toInt(), billDate.mid(5, 2).toInt(), 15));
        h.create();
        h.form().periodGuards().setPrograms(starter, windows);
        ASSERT_TRUE(h.show());
        ASSERT_EQ(current(), "B1");
        ASSERT_EQ(h.lines().recordCount(), 2);
    }
    QString current() { return h.header().field("MASTERBILLID").asString(); }
    // Reads the window's own record set, not the database, so it shows what the clerk sees. The
    // walk moves the current record, and the position is put back by record number because callers
    // check current() and the lines afterwards.
    QStringList listed()
    {
        QStringList ids;
        RecordSet& list = h.header();
        const int keep = list.recNo();
        for (list.first(); !list.eof(); list.next())
            ids.append(list.field("MASTERBILLID").asString());
        // An empty list has no record to return to, so the position is restored only for a record
        // number above 0.
        if (keep > 0)
            list.setRecNo(keep);
        return ids;
    }
    // These two ask the database directly. Together with listed() they tell a row that has merely
    // left the screen from one that is really deleted.
    int storedHeaders() { return h.count("TOVRA_MASTER", "MASTERBILLID = 'B1'"); }
    int storedLines() { return h.count("TOVRA_SUB", "MASTERBILLID = 'B1'"); }
};

TEST(PeriodGuards, EditGuardInItsOrder)
{
    struct Case {
        const char* what;
        std::function<void(Desk&)> arrange;
        QString billDate;
        double payed;
        QList<Entry> shown;  // empty: editing begins
    };
    const auto nothing = [](Desk&) {};
    // The closings have different edges. With the period closed at 20240131 a bill of 2024/01/31
    // can still be edited and one of 01/30 cannot, while a cost closing of 2024/02/10 also holds
    // for a bill of that same day. The guards speak in the order period, cost, payment, and the
    // first to refuse is the only one shown. An impossible bill date matters only when there is a
    // closing to compare it with.
    const Case cases[] = {
        {"nothing closed", nothing, "2024/01/30", 0, {}},
        {"the day before the period closing",
         [](Desk& d) { d.periodClosing("20240131"); },
         "2024/01/30",
         0,
         {W(kEditClosed)}},
        {"on the period closing day", [](Desk& d) { d.periodClosing("20240131"); }, "2024/01/31", 0, {}},
        {"the greatest closing counts",
         [](Desk& d) {
             // The bill of 2024/01/15 lies after the first closing and before the second, so it is
             // refused only if the greater one, 20240131, is used.
             d.periodClosing("20231231");
             d.periodClosing("20240131");
         },
         "2024/01/15",
         0,
         {W(kEditClosed)}},
        {"seven closing digits are ignored", [](Desk& d) { d.periodClosing("2024013"); }, "2024/01/02", 0, {}},
        {"on the cost closing day",
         [](Desk& d) { d.costClosing("2024/02/10"); },
         "2024/02/10",
         0,
         {W(kEditCostClosed)}},
        {"before the cost closing day",
         [](Desk& d) { d.costClosing("2024/02/10"); },
         "2024/02/09",
         0,
         {W(kEditCostClosed)}},
        {"the day after the cost closing", [](Desk& d) { d.costClosing("2024/02/10"); }, "2024/02/11", 0, {}},
        {"the latest cost closing counts",
         [](Desk& d) {
             // The later date is inserted first. A reader that took the last row instead of the
             // greatest date would find 2024/01/31 and let the bill of 2024/02/05 through.
             d.costClosing("2024/02/10");
             d.costClosing("2024/01/31");
         },
         "2024/02/05",
         0,
         {W(kEditCostClosed)}},
        {"a cost closing of nine characters sets no limit",
         [](Desk& d) { d.costClosing("2024/2/10"); },
         "2024/02/01",
         0,
         {}},
        {"paid against", nothing, "2024/02/20", 50, {I(kEditPaid)}},
        {"paid and closed: the closing speaks first",
         [](Desk& d) { d.periodClosing("20240131"); },
         "2024/01/30",
         50,
         {W(kEditClosed)}},
        {"paid and cost closed: the cost closing speaks first",
         [](Desk& d) { d.costClosing("2024/02/10"); },
         "2024/02/01",
         50,
         {W(kEditCostClosed)}},
        {"a bill date that is no date, compared",
         [](Desk& d) { d.costClosing("2024/02/10"); },
         "2024/02/30",
         0,
         {W("'2024/02/30' is not a valid date")}},
        {"a bill date that is no date, compared with nothing", nothing, "2024/02/30", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Desk for each case keeps closing tables and payments from reaching the next one.
        Desk d;
        c.arrange(d);
        d.open(c.billDate, c.payed);
        const bool ran = d.h.press("F7");
        // The whole log is compared, so an extra box fails the case as surely as a missing one. An
        // empty list stands for success and also decides the expected result of the key and the
        // state of the record set.
        EXPECT_EQ(d.h.ui().log(), c.shown) << logText(d.h.ui().log()).toStdString();
        EXPECT_EQ(ran, c.shown.isEmpty());
        EXPECT_EQ(d.h.header().state(), c.shown.isEmpty() ? DataSetState::Edit : DataSetState::Browse);
        EXPECT_EQ(d.current(), "B1");
    }
}

TEST(PeriodGuards, TypingIntoAHeaderControlOfAClosedBillIsRefusedAsF7Is)
{
    Desk d;
    d.periodClosing("20240131");
    d.open("2024/01/30");
    // Typing starts an edit without F7, so it has to meet the same guard. The refusal must also
    // leave the typed text out of the field.
    EXPECT_FALSE(d.h.typeHeader("NOTE", QStringLiteral("改")));
    EXPECT_EQ(d.h.ui().log(), QList<Entry>{W(kEditClosed)});
    EXPECT_EQ(d.h.header().state(), DataSetState::Browse);
    EXPECT_EQ(d.h.header().field("NOTE").asString(), "");
}

TEST(PeriodGuards, ClosingsMadeWhileTheWindowIsOpenHoldForTheNextAttempt)
{
    Desk d;
    d.open("2024/01/30");
    ASSERT_TRUE(d.h.press("F7"));
    ASSERT_TRUE(d.h.press("F9"));
    // Another clerk closes January meanwhile.
    d.periodClosing("20240131");
    // The closing is looked up at each attempt and not remembered from the opening of the window:
    // the first F7 passed, and the same key on the same bill is now refused. The log checked below
    // covers the whole session, so it also shows that the first F7 and F9 raised no box.
    EXPECT_FALSE(d.h.press("F7"));
    EXPECT_FALSE(d.h.press("F6"));
    EXPECT_EQ(d.h.ui().log(), (QList<Entry>{W(kEditClosed), W(kDeleteClosed)}));
    EXPECT_EQ(d.storedHeaders(), 1);
}

TEST(PeriodGuards, DeleteGuardInItsOrder)
{
    using Answers = QList<ScriptedUi::Answer>;
    struct Case {
        const char* what;
        std::function<void(Desk&)> arrange;
        QString billDate;
        double payed;
        // Replies for the boxes in the order they come up: a bool for a question, a text or Cancel
        // for the password prompt. A refusal by a closing comes before the first question, so
        // those cases have none.
        Answers answers;
        QList<Entry> shown;
        bool deleted;
    };
    const auto nothing = [](Desk&) {};
    // Both parts are needed to reach the password prompt. The offset row makes the bill
    // reconciled; without a stored password the deletion would end at the kNoPassword warning.
    const auto reconciled = [](Desk& d) {
        d.offsetRow("B1", QStringLiteral("進貨"), 50);
        files::setDeletePassword(d.h.folder(), QStringLiteral("0427"));
    };
    // The order is period closing, cost closing, first confirmation, then reconciliation with its
    // second confirmation and password. Unlike editing, deleting does not go by PAYED_AMT: a bill
    // with 50 paid and no matching offset row is deleted after one question.
    const Case cases[] = {
        {"nothing closed", nothing, "2024/01/30", 0, {true}, {C(kSure)}, true},
        {"not confirmed", nothing, "2024/01/30", 0, {false}, {C(kSure)}, false},
        {"the day before the period closing",
         [](Desk& d) { d.periodClosing("20240131"); },
         "2024/01/30",
         0,
         {},
         {W(kDeleteClosed)},
         false},
        {"on the period closing day",
         [](Desk& d) { d.periodClosing("20240131"); },
         "2024/01/31",
         0,
         {true},
         {C(kSure)},
         true},
        // Seven digits make the date text "2024/01/3", which the bill's date is compared with as text.
        {"seven closing digits, a date above their text",
         [](Desk& d) { d.periodClosing("2024013"); },
         "2024/01/30",
         0,
         {true},
         {C(kSure)},
         true},
        {"seven closing digits, a date below their text",
         [](Desk& d) { d.periodClosing("2024013"); },
         "2024/01/29",
         0,
         {},
         {W(kDeleteClosed)},
         false},
        {"on the cost closing day",
         [](Desk& d) { d.costClosing("2024/02/10"); },
         "2024/02/10",
         0,
         {},
         {W(kDeleteCostClosed)},
         false},
        {"the day after the cost closing",
         [](Desk& d) { d.costClosing("2024/02/10"); },
         "2024/02/11",
         0,
         {true},
         {C(kSure)},
         true},
        {"a cost closing of nine characters sets no limit",
         [](Desk& d) { d.costClosing("2024/2/10"); },
         "2024/02/01",
         0,
         {true},
         {C(kSure)},
         true},
        {"closed and cost closed: the period speaks first",
         [](Desk& d) {
             d.periodClosing("20240131");
             d.costClosing("2024/02/10");
         },
         "2024/01/30",
         0,
         {},
         {W(kDeleteClosed)},
         false},
        {"paid but no offset row", nothing, "2024/02/20", 50, {true}, {C(kSure)}, true},
        {"an offset row of 0",
         [](Desk& d) { d.offsetRow("B1", QStringLiteral("進貨"), 0); },
         "2024/02/20",
         50,
         {true},
         {C(kSure)},
         true},
        {"an offset row of a sale",
         [](Desk& d) { d.offsetRow("B1", QStringLiteral("銷貨"), 50); },
         "2024/02/20",
         50,
         {true},
         {C(kSure)},
         true},
        {"an offset row of another bill",
         [](Desk& d) { d.offsetRow("B0", QStringLiteral("進貨"), 50); },
         "2024/02/20",
         0,
         {true},
         {C(kSure)},
         true},
        {"reconciled, the password given",
         reconciled,
         "2024/02/20",
         50,
         {true, true, QStringLiteral("0427")},
         {C(kSure), C(kReconciled), kPasswordAsked},
         true},
        {"reconciled, a wrong password",
         reconciled,
         "2024/02/20",
         50,
         {true, true, QStringLiteral("1234")},
         {C(kSure), C(kReconciled), kPasswordAsked, W(kWrongPassword)},
         false},
        {"reconciled, an empty answer",
         reconciled,
         "2024/02/20",
         50,
         {true, true, QString()},
         {C(kSure), C(kReconciled), kPasswordAsked, W(kWrongPassword)},
         false},
        {"reconciled, the prompt cancelled",
         reconciled,
         "2024/02/20",
         50,
         {true, true, ScriptedUi::Cancel{}},
         {C(kSure), C(kReconciled), kPasswordAsked, W(kWrongPassword)},
         false},
        {"reconciled, the second question declined",
         reconciled,
         "2024/02/20",
         50,
         {true, false},
         {C(kSure), C(kReconciled)},
         false},
        {"reconciled, no password ever set",
         [](Desk& d) { d.offsetRow("B1", QStringLiteral("進貨"), 50); },
         "2024/02/20",
         50,
         {true},
         {C(kSure), W(kNoPassword)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        c.arrange(d);
        d.open(c.billDate, c.payed);
        // The replies are queued before the key is pressed, because the boxes open and are
        // answered while press() is still running.
        for (const auto& a : c.answers)
            d.h.answer(a);
        EXPECT_EQ(d.h.press("F6"), c.deleted);
        EXPECT_EQ(d.h.ui().log(), c.shown) << logText(d.h.ui().log()).toStdString();
        // A reply left over means that an expected question was never asked, so a case must list
        // exactly as many as its boxes use up.
        EXPECT_FALSE(d.h.ui().answersLeft());
        EXPECT_EQ(d.storedHeaders(), c.deleted ? 0 : 1);
        EXPECT_EQ(d.storedLines(), c.deleted ? 0 : 2);
        EXPECT_EQ(d.listed(), c.deleted ? QStringList{"B0"} : (QStringList{"B1", "B0"}));
        // The next bill becomes current with its own lines; a refused deletion keeps B1 and its two.
        EXPECT_EQ(d.current(), c.deleted ? "B0" : "B1");
        // B1 has two lines and B0 one, so the count alone shows whose lines are on screen.
        EXPECT_EQ(d.h.lines().recordCount(), c.deleted ? 1 : 2);
        EXPECT_EQ(d.h.count("TOVRA_SUB", "MASTERBILLID = 'B0'"), 1);
        EXPECT_EQ(d.starter.launches.size(), c.deleted ? 1 : 0);
    }
}

// Taking the row out of the record set would be enough to make it vanish from the screen. Querying
// the month again proves that the list no longer finds it in the database either.
TEST(PeriodGuards, ADeletedBillIsGoneAtTheNextMonthQuery)
{
    Desk d;
    d.open("2024/02/20");
    d.h.answer(true);
    ASSERT_TRUE(d.h.press("F6"));
    ASSERT_TRUE(d.h.press("N021"));  // February again, read anew
    EXPECT_EQ(d.listed(), QStringList{"B0"});
    EXPECT_EQ(d.h.count("TOVRA_SUB", "MASTERBILLID = 'B1'"), 0);
}

TEST(PeriodGuards, AFailedHeaderDeleteLeavesTheBillWholeInTheDatabaseAndOnScreen)
{
    Desk d;
    // The header's delete fails after the lines' delete has run in the same transaction. The
    // trigger is there before the window attaches: an attachment that has prepared its
    // statements on the table keeps the table's triggers as they were.
    d.h.exec("create exception E_KEEP_BILL 'this bill is kept'");
    d.h.exec("create trigger T_KEEP_BILL for TOVRA_MASTER before delete as begin exception E_KEEP_BILL; end");
    d.open("2024/02/20");
    d.h.answer(true);
    EXPECT_FALSE(d.h.press("F6"));
    const QList<Entry> log = d.h.ui().log();
    ASSERT_EQ(log.size(), 2) << logText(log).toStdString();
    EXPECT_EQ(log[0], C(kSure));
    EXPECT_EQ(log[1].kind, Kind::Warning);
    // The first line of the warning is the form's own and fixed. What follows comes from the
    // database, whose wording around the exception text is not pinned down, so it is only searched
    // for.
    EXPECT_TRUE(log[1].text.startsWith(QStringLiteral("單據未刪除...!\n"))) << log[1].text.toStdString();
    EXPECT_TRUE(log[1].text.contains("this bill is kept")) << log[1].text.toStdString();
    EXPECT_EQ(d.storedHeaders(), 1);
    // Two lines here mean that the lines' delete, already carried out, was rolled back with the
    // header's.
    EXPECT_EQ(d.storedLines(), 2);
    EXPECT_EQ(d.listed(), (QStringList{"B1", "B0"}));
    EXPECT_EQ(d.current(), "B1");
    EXPECT_EQ(d.h.lines().recordCount(), 2);
    EXPECT_EQ(d.h.header().state(), DataSetState::Browse);
    EXPECT_TRUE(d.starter.launches.isEmpty());
    EXPECT_FALSE(d.h.form().connections().conn2().inTransaction());

    // Once the database lets it go, the same window deletes it.
    d.h.exec("drop trigger T_KEEP_BILL");
    d.h.ui().clear();
    d.h.answer(true);
    EXPECT_TRUE(d.h.press("F6"));
    EXPECT_EQ(d.storedHeaders(), 0);
    EXPECT_EQ(d.storedLines(), 0);
}

TEST(PeriodGuards, ATransactionLeftOpenOnTheSavingConnectionIsRolledBackAndTheDeletionIsWhole)
{
    // A step that failed earlier left its transaction open on connection 2, the one the
    // deletion runs on, with what it had written so far.
    struct Case {
        const char* what;
        QStringList leftover;
    };
    const Case cases[] = {
        {"nothing written", {}},
        {"another bill changed", {"update TOVRA_MASTER set NOTE = 'half done' where MASTERBILLID = 'B0'"}},
        // Its locks are on the very rows the deletion removes.
        {"the deleted bill changed and a line added to it",
         {"update TOVRA_MASTER set NOTE = 'half done' where MASTERBILLID = 'B1'",
          "update TOVRA_SUB set REMARK = 'half done' where MASTERBILLID = 'B1'",
          "insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID) values('B1', 'leftover', 'X')"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        d.open("2024/02/20");
        // The connection belongs to the form, so it can be fetched only after open() has created
        // the window.
        db::Connection& conn2 = d.h.form().connections().conn2();
        conn2.startTransaction();
        for (const QString& sql : c.leftover)
            conn2.execute(sql);
        d.h.answer(true);
        EXPECT_TRUE(d.h.press("F6")) << logText(d.h.ui().log()).toStdString();
        EXPECT_EQ(d.h.ui().log(), QList<Entry>{C(kSure)}) << logText(d.h.ui().log()).toStdString();
        // The bill is gone whole; what the failed step wrote is not committed with it.
        EXPECT_EQ(d.storedHeaders(), 0);
        EXPECT_EQ(d.storedLines(), 0);
        // B0 must survive with its NOTE still null. A value of 'half done' would mean that the
        // leftover change was committed along with the deletion.
        EXPECT_EQ(d.h.count("TOVRA_MASTER", "MASTERBILLID = 'B0' and NOTE is null"), 1);
        EXPECT_EQ(d.h.count("TOVRA_SUB", "MASTERBILLID = 'B0'"), 1);
        EXPECT_EQ(d.h.count("TOVRA_SUB", "REMARK = 'half done' or KEYINTIME = 'leftover'"), 0);
        EXPECT_FALSE(conn2.inTransaction());
        EXPECT_EQ(d.listed(), QStringList{"B0"});
        EXPECT_EQ(d.starter.launches.size(), 1);
    }
}

TEST(PeriodGuards, TheDeleteGuardRunsOnlyForAClerkWithTheDeleteRight)
{
    struct Case {
        const char* what;
        std::function<bool(BillHarness&)> deleteIt;
    };
    const Case cases[] = {
        {"the button", [](BillHarness& h) { return h.press("dbSBtnDelete1"); }},
        {"its key", [](BillHarness& h) { return h.press("F6"); }},
        // Any other way of deleting the header row, such as a command of another part.
        {"the record set itself",
         [](BillHarness& h) { return runCommand(h.ui(), [&] { h.header().deleteRecord(); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        d.h.setRight("S_DELETE", 0);
        d.open("2024/02/20");
        // No question is asked: the scripted screen holds no answer and would fail the test.
        EXPECT_FALSE(c.deleteIt(d.h));
        EXPECT_EQ(d.h.ui().log(), (QList<Entry>{{Kind::Message, kNoRight}}));
        EXPECT_EQ(d.storedHeaders(), 1);
        EXPECT_EQ(d.listed(), (QStringList{"B1", "B0"}));
        // The right is checked before anything is noted about the deletion, so a refused one
        // leaves no bill number behind.
        EXPECT_TRUE(d.h.form().state().DeletedBillId.isEmpty());
    }
    // With the right, a deletion set off other than by the button passes the guard too.
    Desk d;
    // The bill of 2024/02/05 lies before this closing, so the guard refuses it without a question,
    // and no reply is queued.
    d.costClosing("2024/02/10");
    d.open("2024/02/05");
    EXPECT_FALSE(runCommand(d.h.ui(), [&] { d.h.header().deleteRecord(); }));
    EXPECT_EQ(d.h.ui().log(), QList<Entry>{W(kDeleteCostClosed)});
    EXPECT_EQ(d.storedHeaders(), 1);
}

TEST(PeriodGuards, CostRecomputationAfterADeletion)
{
    struct Case {
        const char* what;
        const char* Auto_Avg;
        const char* RI_AVG;
        QStringList openWindows;
        bool started;
    };
    const Case cases[] = {
        {"wanted", "0", "0", {}, true},
        {"Auto_Avg 1", "1", "0", {}, false},
        {"RI_AVG 1", "0", "1", {}, false},
        {"its window already open", "0", "0", {"TFormPelmar"}, false},
        {"another program's window open", "0", "0", {"TFormKanto"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desk d;
        d.h.setCorvane("Auto_Avg", QString::fromLatin1(c.Auto_Avg));
        d.h.setCorvane("RI_AVG", QString::fromLatin1(c.RI_AVG));
        d.windows.classes = c.openWindows;
        d.open("2024/02/20");
        d.h.answer(true);
        ASSERT_TRUE(d.h.press("F6"));
        // The number of the deleted bill is kept in every case, also when no recomputation is
        // started.
        EXPECT_EQ(d.h.form().state().DeletedBillId, "B1");
        if (c.started) {
            ASSERT_EQ(d.starter.launches.size(), 1);
            EXPECT_EQ(d.starter.launches[0], siblingProgram(d.h.folder(), "Pelmar", {"B1"}));
            EXPECT_TRUE(d.starter.launches[0].program.startsWith(d.h.folder()));
        } else {
            EXPECT_TRUE(d.starter.launches.isEmpty());
        }
    }
    // Each deletion starts it for its own bill.
    Desk d;
    d.open("2024/02/20");
    // One reply for each of the two deletions. After the first, B0 becomes the current bill, so
    // the second F6 deletes that one and its launch must carry B0, not B1 again.
    d.h.answer(true);
    d.h.answer(true);
    ASSERT_TRUE(d.h.press("F6"));
    ASSERT_TRUE(d.h.press("F6"));
    ASSERT_EQ(d.starter.launches.size(), 2);
    EXPECT_EQ(d.starter.launches[1].arguments, QStringList{"B0"});
}

TEST(PeriodGuards, TheEditButtonEnablesTheDataTerminalReadOnceItsRightPasses)
{
    {
        Desk d;
        d.open("2024/02/20");
        ASSERT_TRUE(d.h.press("F7"));
        ASSERT_TRUE(d.h.press("F9"));
        ASSERT_FALSE(d.h.form().model().bsSkinButton1Enabled);
        ASSERT_TRUE(d.h.press("dbSBtnEdit"));
        EXPECT_TRUE(d.h.form().model().bsSkinButton1Enabled);
    }
    {
        // Without the edit right F7 cannot be used to bring the form to the starting point, so F5
        // and F9 do it here. The refused F7 must then leave the button disabled.
        Desk d;
        d.h.setRight("S_EDIT", 0);
        d.open("2024/02/20");
        ASSERT_TRUE(d.h.press("F5"));
        ASSERT_TRUE(d.h.press("F9"));
        ASSERT_FALSE(d.h.form().model().bsSkinButton1Enabled);
        EXPECT_FALSE(d.h.press("F7"));
        EXPECT_FALSE(d.h.form().model().bsSkinButton1Enabled);
    }
}

TEST(PeriodGuards, ClosingFactsAsTheDatabaseHoldsThem)
{
    BillHarness h;
    db::Connection& c = h.db();
    // With neither closing in the database both facts are empty optionals, not empty texts, so
    // callers can tell "no closing" from a date.
    bill::ClosingFacts none = bill::readClosingFacts(c);
    EXPECT_FALSE(none.periodClosing.has_value());
    EXPECT_FALSE(none.costClosing.has_value());
    // A closing table whose name holds more than the eight digits gives only those eight.
    h.exec("create table BKDEP20240131X (X integer)");
    // A shorter name beside the full one must not win: the fact read below is still 20240131.
    h.exec("create table BKDEP2023 (X integer)");
    h.exec("insert into X_DAYACC_MASTER(SAL_DATE) values('2024/02/10')");
    const bill::ClosingFacts f = bill::readClosingFacts(c);
    // The fallback text turns a missing value into a readable mismatch, where dereferencing an
    // empty optional would be undefined.
    EXPECT_EQ(f.periodClosing.value_or("null"), "20240131");
    EXPECT_EQ(f.costClosing.value_or("null"), "2024/02/10");
    EXPECT_EQ(bill::periodClosingDate("20240131"), "2024/01/31");
    // The digits are cut by position and nothing is padded, which explains the delete cases with
    // seven digits. Compared as text, "2024/01/29" sorts below "2024/01/3" because 2 comes before
    // 3, so that bill is refused; "2024/01/30" has the same beginning and is longer, so it sorts
    // above and may be deleted.
    EXPECT_EQ(bill::periodClosingDate("2024013"), "2024/01/3");
}

}  // namespace
