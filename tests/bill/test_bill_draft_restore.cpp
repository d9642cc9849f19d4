// The draft of a bill as the clerk meets it across two starts of the window: written while a bill
// is entered, gone with its save, cancel or the clerk's close, kept when the host closes the
// window; offered back at the next start and restored new or in editing, refused when the stored
// bill changed meanwhile, kept aside for the administrator on No or when it cannot be read. The
// window's "crash" here is its logic going without a close. A fresh database each: providers P1
// and P001, products T100 and T300, bills B0 (one line) and B1 (two lines) of 2024/05/10.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include "bill/bill_draft.h"
#include "forms/base/command.h"
#include "harness/bill_harness.h"

using namespace tovra;
using tovra::bill::BillDraft;
using tovra::test::BillHarness;

namespace {

// The employee is the clerk whose id begins the draft's file name. The products belong to P1, the
// provider that newBill() enters.
const char* const kRows[] = {
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, DEL_FLAG, IN_TAG, PROVIDER_ID, "
    "FLAG) values('T100', '測試可樂', '瓶', '瓶', 10, 15, 'False', '0', 'P1', '商品')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, DEL_FLAG, IN_TAG, PROVIDER_ID, "
    "FLAG) values('T300', '測試餅乾', '包', '包', 20, 30, 'False', '0', 'P1', '商品')",
    "insert into PRODUCT(PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, DEL_FLAG, IN_TAG, PROVIDER_ID, "
    "FLAG) values('T500', '測試糖果', '包', '包', 5, 8, 'False', '0', 'P1', '商品')",
    "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, state, Tax_Kind) values('P1', '測試甲', 'False', '0')",
    "insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, state, Tax_Kind) values('P001', '測試丙', 'False', '0')",
    "insert into EMPLOYEE(EMPLOYEE_ID, EMPLOYEE_NAME) values('A001', '王小明')",
};

// One clerk's place of work: the folder and database live as long as the Desk, while start() can
// put a new window on them several times. Tests type through the helpers, then look at the window,
// the draft file and the stored rows.
struct Desk {
    BillHarness h;

    Desk()
    {
        for (const char* sql : kRows)
            h.exec(QString::fromUtf8(sql));
        h.addBill("B0", "2024/05/10", 1);
        h.addBill("B1", "2024/05/10", 2);
        // The same month as B0 and B1, so the window opens with them and B1 is the current bill.
        h.setToday(QDate(2024, 5, 15));
        start();
    }
    // The window's next start on the same folder; answers are queued before.
    void start()
    {
        h.create();
        // An exception, because start() also runs in the constructor, where GoogleTest's ASSERT
        // macros cannot be used.
        if (!h.show())
            throw std::runtime_error("the window did not start");
    }
    // The clerk's id and the window's name, joined as draftFileName() joins them.
    QString draftPath() const { return h.folder() + "Drafts/A001-FormTovraBill.json"; }
    bool draftExists() const { return QFile::exists(draftPath()); }
    QStringList keptAside() const
    {
        // The pattern matches what keepAside() appends, a time and perhaps a count, and not the
        // live draft itself.
        return QDir(h.folder() + "Drafts").entryList({"A001-FormTovraBill.json.kept-*"}, QDir::Files);
    }
    // What the window's idle moment writes.
    void idle() { h.form().draft().flush(); }
    std::string said() const { return h.messages().join("|").toStdString(); }

    // Leaves an unsaved bill with a provider, a stock and no lines. A refused F5 throws, so a test
    // cannot go on typing into the wrong bill.
    void newBill()
    {
        if (!h.press("F5"))
            throw std::runtime_error("no new bill: " + said());
        h.typeHeader("PROVIDER_ID", "P1");
        h.header().setValue("STOCK_ID", "A01");
    }
    // Appends a line and types its product and quantity, stopping with false at the first step
    // refused. With post false the line stays the one being typed, which is how tests get an
    // unfinished line.
    bool typeLine(const QString& code, double qty, bool post = true)
    {
        if (!runCommand(h.ui(), [&] { h.lines().append(); }))
            return false;
        if (!h.typeCell("TEMPPRODID", code) || !h.typeCell("V_QTY", qty))
            return false;
        return !post || runCommand(h.ui(), [&] { h.lines().post(); });
    }
    // Each line's product, quantity and amount.
    QStringList lines()
    {
        QStringList out;
        RecordSet& l = h.lines();
        // Rows are read by their index, and the line being typed counts too. A line reads like
        // "A1001 1 100".
        for (int r = 0; r < l.rowCount(); ++r)
            out.append(QStringLiteral("%1 %2 %3")
                           .arg(l.valueAt(r, l.fieldIndex("PROD_ID")).toString())
                           .arg(l.valueAt(r, l.fieldIndex("V_QTY")).toDouble())
                           .arg(l.valueAt(r, l.fieldIndex("AMT")).toDouble()));
        return out;
    }
    QString question() const
    {
        // Messages hold more than the restore question, so they are filtered by its wording. The
        // latest match is returned, or an empty text when nothing was asked.
        const QStringList asked = h.messages().filter(QStringLiteral("要還原這張單據嗎"));
        return asked.isEmpty() ? QString() : asked.last();
    }
    // The event loop runs and waits as for the clerk's next key.
    static void runEventLoop(int ms)
    {
        // Work the window has put off until it is idle runs inside this loop. The timer ends the
        // loop, so the whole time is always waited.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    BillDraft draftOnDisk()
    {
        QFile f(draftPath());
        // If the file is missing the failure is recorded here, and the empty text is then refused
        // by draftFromJson() with a DraftError.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return bill::draftFromJson(f.readAll(), h.header(), h.lines());
    }
};

TEST(BillDraftRestore, ANewBillComesBackWithItsLinesTheOneBeingTypedTooAndNothingStored)
{
    Desk d;
    d.newBill();
    ASSERT_TRUE(d.typeLine("T100", 3)) << d.said();
    // Neither idle() nor an event loop ran before this, so the post itself must have written the
    // draft.
    EXPECT_EQ(d.draftOnDisk().lines.size(), 1);
    // The clerk's next line after the window waited for a key is on the disk as it is posted.
    Desk::runEventLoop(10);
    ASSERT_TRUE(d.typeLine("T300", 2)) << d.said();
    EXPECT_EQ(d.draftOnDisk().lines.size(), 2);
    // Not posted, so idle() below has to bring this line into the draft.
    ASSERT_TRUE(d.typeLine("T500", 5, false)) << d.said();
    // The date entry is kept in the draft apart from the header's fields. A day other than today
    // shows that the restored date comes from the draft.
    d.h.form().setMaskEdit1("2024/05/14");
    d.idle();
    const QStringList before = d.lines();
    ASSERT_EQ(before.size(), 3);

    // The question comes up while the window starts, so its answer must be queued first.
    d.h.answer(true);
    d.start();
    const QString question = d.question();
    EXPECT_TRUE(question.contains(QStringLiteral("新增中的單據"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("廠商：P1 測試甲"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("日期：2024/05/14"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("明細：3 筆"))) << question.toStdString();
    EXPECT_EQ(d.h.header().state(), DataSetState::Insert);
    EXPECT_EQ(d.h.header().field("PROVIDER_NAME").asString(), QStringLiteral("測試甲"));
    EXPECT_EQ(d.h.form().model().MaskEdit1, "2024/05/14");
    EXPECT_EQ(d.lines(), before);
    // Only in memory: the database holds nothing of it until the clerk's F8.
    EXPECT_EQ(d.h.count("TOVRA_MASTER"), 2);
    // The seeded rows alone: B0 with one line and B1 with two.
    EXPECT_EQ(d.h.count("TOVRA_SUB"), 3);
    EXPECT_TRUE(d.draftExists());

    ASSERT_TRUE(d.h.press("F8")) << d.said();
    EXPECT_EQ(d.h.count("TOVRA_MASTER"), 3);
    // T500 was never posted by the test, yet it is stored: the save takes the line being typed
    // along.
    EXPECT_EQ(d.h.count("TOVRA_SUB", "MASTERBILLID not in ('B0', 'B1')"), 3);
    EXPECT_FALSE(d.draftExists());
    EXPECT_TRUE(d.keptAside().isEmpty());
}

TEST(BillDraftRestore, AnEditedBillComesBackInEditingAndItsCancelBringsTheStoredLinesBack)
{
    Desk d;
    ASSERT_EQ(d.h.header().field("MASTERBILLID").asString(), "B1");
    ASSERT_TRUE(d.h.press("F7")) << d.said();
    // Two stored lines less this one plus the T300 below leave two. The count equals the stored
    // bill's, so the texts are compared later, not just the number.
    ASSERT_TRUE(runCommand(d.h.ui(), [&] { d.h.lines().deleteRecord(); })) << d.said();
    ASSERT_TRUE(d.typeLine("T300", 4)) << d.said();
    d.h.typeHeader("NOTE", QStringLiteral("補貨"));
    d.idle();
    const QStringList edited = d.lines();
    ASSERT_EQ(edited.size(), 2);
    // The window starts on another month: the restore finds the bill's own.
    d.h.setToday(QDate(2024, 7, 1));

    d.h.answer(true);
    d.start();
    EXPECT_TRUE(d.question().contains(QStringLiteral("修改中的單據 B1"))) << d.said();
    EXPECT_EQ(d.h.header().state(), DataSetState::Edit);
    EXPECT_EQ(d.h.header().field("MASTERBILLID").asString(), "B1");
    EXPECT_EQ(d.h.header().field("NOTE").asString(), QStringLiteral("補貨"));
    EXPECT_EQ(d.lines(), edited);
    // The restored edit lives in the window; the stored bill still has its old two lines and no
    // T300.
    EXPECT_EQ(d.h.count("TOVRA_SUB", "MASTERBILLID = 'B1'"), 2);
    EXPECT_EQ(d.h.count("TOVRA_SUB", "MASTERBILLID = 'B1' and PROD_ID = 'T300'"), 0);

    ASSERT_TRUE(d.h.press("dbSBtnCancel")) << d.said();
    // The lines as addBill() stored them, including the one deleted before the crash. Cancel must
    // not fall back to the lines the draft brought in.
    EXPECT_EQ(d.lines(), (QStringList{"A1001 1 100", "A1002 1 100"}));
    EXPECT_FALSE(d.draftExists());
}

// The first case touches a line and leaves the header alone, the second does the reverse. A
// restore that compared one of the two would miss a case.
TEST(BillDraftRestore, RefusedWhenTheStoredBillChangedOrWentAndKeptAside)
{
    const struct {
        const char* why;
        const char* meanwhile;
        QString said;
    } cases[] = {
        {"another clerk saved a line", "update TOVRA_SUB set V_QTY = 9 where MASTERBILLID = 'B1' and PROD_ID = 'A1002'",
         QStringLiteral("已被修改")},
        {"another clerk changed the header", "update TOVRA_MASTER set NOTE = 'x' where MASTERBILLID = 'B1'",
         QStringLiteral("已被修改")},
        {"the bill was deleted", "delete from TOVRA_MASTER where MASTERBILLID = 'B1'", QStringLiteral("已不存在")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Desk d;
        ASSERT_TRUE(d.h.press("F7")) << d.said();
        ASSERT_TRUE(d.typeLine("T300", 4)) << d.said();
        // Run straight on the database while the window still edits B1, so the draft is based on a
        // bill that no longer exists in that form.
        d.h.exec(QString::fromLatin1(c.meanwhile));

        d.h.answer(true);
        d.start();
        // The queued Yes was used, so the clerk was asked first and the refusal followed the
        // answer.
        EXPECT_FALSE(d.h.ui().answersLeft());
        EXPECT_TRUE(d.h.messages().last().contains(c.said)) << d.said();
        EXPECT_TRUE(d.h.messages().last().contains(QStringLiteral("已另存為"))) << d.said();
        EXPECT_FALSE(d.h.header().isEditing());
        EXPECT_EQ(d.h.count("TOVRA_SUB", "PROD_ID = 'T300'"), 0);
        EXPECT_FALSE(d.draftExists());
        EXPECT_EQ(d.keptAside().size(), 1);
        // Kept aside, it is not offered again.
        d.start();
        EXPECT_FALSE(d.h.header().isEditing());
    }
}

TEST(BillDraftRestore, NoKeepsTheDraftAsideUnchangedAndTheNextStartAsksNothing)
{
    Desk d;
    d.newBill();
    ASSERT_TRUE(d.typeLine("T100", 3)) << d.said();
    QFile f(d.draftPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Taken before the restart, to compare the kept file byte for byte with what the window wrote.
    const QByteArray written = f.readAll();
    f.close();

    d.h.answer(false);
    d.start();
    // The No was used up, which proves that the question was asked.
    EXPECT_FALSE(d.h.ui().answersLeft());
    EXPECT_FALSE(d.h.header().isEditing());
    EXPECT_FALSE(d.draftExists());
    ASSERT_EQ(d.keptAside().size(), 1);
    QFile kept(d.h.folder() + "Drafts/" + d.keptAside().first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), written);
    EXPECT_TRUE(d.h.messages().last().contains(d.keptAside().first())) << d.said();
    d.start();  // a question now would find no answer and fail
}

TEST(BillDraftRestore, AnUnreadableDraftIsToldAndKeptAsideWithoutAQuestion)
{
    // The first text is a draft's proper beginning cut off in the middle, the second is not even
    // valid UTF-8. No answer is queued, so a question at the start would fail the test.
    for (const QByteArray& text :
         {QByteArray("{\"format\":\"tovra-bill-draft\",\"version\":1,"), QByteArray("\xff\xfe")}) {
        Desk d;
        // No bill was entered yet, so the folder for drafts may not exist.
        QDir().mkpath(d.h.folder() + "Drafts");
        QFile f(d.draftPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        d.start();
        EXPECT_TRUE(d.h.messages().last().contains(QStringLiteral("無法讀取"))) << d.said();
        EXPECT_FALSE(d.h.header().isEditing());
        EXPECT_FALSE(d.draftExists());
        EXPECT_EQ(d.keptAside().size(), 1);
    }
}

TEST(BillDraftRestore, TheDraftGoesWithASaveACancelOrTheClerksCloseAndStaysWithTheHostsClose)
{
    const struct {
        const char* why;
        // The ASSERT inside such a function leaves just the function. The failure is still
        // recorded, and the checks after it run on.
        std::function<void(Desk&)> end;
        bool kept;
    } cases[] = {
        {"F8", [](Desk& d) { ASSERT_TRUE(d.h.press("F8")) << d.said(); }, false},
        {"F9", [](Desk& d) { ASSERT_TRUE(d.h.press("dbSBtnCancel")) << d.said(); }, false},
        {"the clerk closes the window, giving the bill up", [](Desk& d) { d.h.form().FormClose(false); }, false},
        {"the host closes the window", [](Desk& d) { d.h.form().FormClose(true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Desk d;
        d.newBill();
        ASSERT_TRUE(d.typeLine("T100", 3)) << d.said();
        // A line being typed reaches the draft only with the host's close.
        ASSERT_TRUE(d.typeLine("T300", 7, false)) << d.said();
        // The posted T100 line put the draft there, so its absence afterwards is the work of the
        // ending under test.
        ASSERT_TRUE(d.draftExists());
        c.end(d);
        EXPECT_EQ(d.draftExists(), c.kept);
        if (c.kept) {
            const BillDraft kept = d.draftOnDisk();
            // Two lines: the posted T100, and T300 at index 1, which is still marked as the line
            // being edited.
            ASSERT_EQ(kept.lines.size(), 2);
            EXPECT_EQ(kept.lineValue(1, "PROD_ID").toString(), "T300");
            EXPECT_EQ(kept.lineValue(1, "V_QTY").toDouble(), 7);
            EXPECT_EQ(kept.editingLine, 1);
        }
    }
}

TEST(BillDraftRestore, AHeaderChangeIsWrittenOnceTheKeyIsHandledAndABrowsedBillWritesNothing)
{
    Desk d;
    d.h.typeHeader("NOTE", "x");  // editing B1 from a bound control
    ASSERT_TRUE(d.h.header().isEditing());
    d.idle();
    ASSERT_TRUE(d.draftExists());
    EXPECT_EQ(d.draftOnDisk().origin, BillDraft::Origin::Edit);
    EXPECT_EQ(d.draftOnDisk().headerValue("NOTE").toString(), "x");
    d.h.typeHeader("NOTE", "y");
    // No flush this time: the change has to reach the disk through the window's own idle work
    // within these 200 ms.
    Desk::runEventLoop(200);
    EXPECT_EQ(d.draftOnDisk().headerValue("NOTE").toString(), "y");
    ASSERT_TRUE(d.h.press("dbSBtnCancel")) << d.said();
    EXPECT_FALSE(d.draftExists());
    // Moving through bills while browsing keeps no draft.
    ASSERT_TRUE(runCommand(d.h.ui(), [&] { d.h.header().next(); }));
    // Gives a mistaken write the time to happen before its absence is checked.
    Desk::runEventLoop(50);
    EXPECT_FALSE(d.draftExists());
}

TEST(BillDraftRestore, AnOrderImportReachesTheDraftWholeOnceItEnds)
{
    Desk d;
    // The order has the provider and stock that newBill() enters, P1 and A01, so the import fits
    // the bill.
    d.h.exec("insert into BUYBILL_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, STOCK_ID, TAX_KIND, DISABLE_FLAG) "
             "values('PO1', '2024/05/12', 'P1', 'A01', '0', 'False')");
    // Product, unit, and the digit that keeps the two line keys apart: 240512-103001 000 and
    // 240512-103002 000.
    const char* const lines[][3] = {{"T100", "瓶", "1"}, {"T300", "包", "2"}};
    for (const auto& l : lines)
        d.h.exec("insert into BUYBILL_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, UNITNAME, QTY, "
                 "GIVE_QTY, IN_QTY, V_QTY, V_UNIT, V_GIVE_QTY, B_PRICE, U_DIS, V_PRICE, STD_COST, AMT, SALE_PRICE, "
                 "PACK_QTY) values('PO1', :K, :P, :P, 'x', :U, 6, 0, 0, 6, :U, 0, 10, 100, 10, 10, 60, 15, 1)",
                 {{"K", QStringLiteral("240512-10300%1 000").arg(QString::fromLatin1(l[2]))},
                  {"P", QString::fromLatin1(l[0])},
                  {"U", QString::fromUtf8(l[1])}});
    d.newBill();
    ASSERT_TRUE(d.h.typeHeader("SOURCEID", "PO1")) << d.said();
    ASSERT_EQ(d.h.lines().rowCount(), 2) << d.said();
    // The import is one command: its lines reach the draft together, at the next idle moment.
    Desk::runEventLoop(200);
    ASSERT_TRUE(d.draftExists());
    const BillDraft draft = d.draftOnDisk();
    EXPECT_EQ(draft.lines.size(), 2);
    EXPECT_EQ(draft.headerValue("SOURCEID").toString(), "PO1");
}

TEST(BillDraftRestore, AFailingWriteIsToldOnceAndTheBillGoesOn)
{
    Desk d;
    // A file where the drafts' folder belongs: no draft can be written.
    QFile blocker(d.h.folder() + "Drafts");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    d.newBill();
    ASSERT_TRUE(d.typeLine("T100", 3)) << d.said();
    ASSERT_TRUE(d.typeLine("T300", 1)) << d.said();
    // Lets a write put off until idle fail as well before the messages are counted.
    QCoreApplication::processEvents();
    const QStringList told = d.h.messages().filter(QStringLiteral("無法寫入單據草稿"));
    // Both posted lines met the blocked folder, but the clerk is told a single time.
    EXPECT_EQ(told.size(), 1) << d.said();
    EXPECT_EQ(d.h.lines().recordCount(), 2);
    // The save does not depend on the draft: the bill is stored beside B0 and B1, which makes
    // three.
    ASSERT_TRUE(d.h.press("F8")) << d.said();
    EXPECT_EQ(d.h.count("TOVRA_MASTER"), 3);
}

}  // namespace
