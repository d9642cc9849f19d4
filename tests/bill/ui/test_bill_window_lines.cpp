// The bill window's line grid: the edit guard when typing into a bill that is only viewed, the
// unit menu behind the unit column's button, and Enter and Tab carrying the entry along a line
// and on to the next one.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <tuple>

#include "platform/widgets/scan_burst.h"

#include "bill_window_host.h"
#include "platform/widgets/db_grid.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

// Each test opens the newest bill in a real window, sends it Qt key and mouse events, then
// compares three things: the record set behind the grid, the grid's current cell and the texts the
// scripted UI collected. A bill starts out only viewed, and the tests that store values or add
// lines press F7 first. Text comparisons use the whole list, so a message shown twice fails as
// surely as one not shown. The tax test at the end saves with F8 and reads the result back from
// the database file.
const QString kGuard = QStringLiteral("請先進入修改模式...!");

// The newest bill holds three lines of products in pieces, packed by the dozen and the dozen in
// fours; the second product has no outer pack.
struct BillWindowLines : test::BillWindowHost {
    // Declared before the window, which is given its address, so that it is destroyed after the
    // window.
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;
    // Found among the window's children and not owned here; null until openShown() has run.
    DbGrid* grid = nullptr;

    // The rows go to bill 20061115002, the one the window must show, since openShown() insists on
    // exactly three lines. Price and amount are worked out from the discount: k2 with 2 at 90 %
    // gets price 9 and amount 18, k1 with 3 at 100 % gets 10 and 30.
    void addLines(db::Connection& c) override
    {
        struct Line {
            const char* key;
            const char* code;
            double qty;
            // Null is bound as a database null, which is how the second product comes to have no
            // outer pack.
            const char* pack2;
            double dis;
        };
        for (const Line& l :
             {Line{"k1", "P1", 3, "箱", 100}, Line{"k2", "P2", 2, nullptr, 90}, Line{"k3", "P3", 1, "箱", 100}})
            c.execute(
                "insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, TEMPPRODID, V_QTY, V_UNIT, UNITNAME, PACK1_NAME, "
                "PACK1_QTY, PACK2_NAME, PACK2_QTY, STD_COST, B_PRICE, U_DIS, V_PRICE, AMT) "
                "values('20061115002', :k, :code, :qty, '個', '個', '打', 12, :pack2, 4, 10, 10, :dis, :price, :amt)",
                {{"k", QString::fromLatin1(l.key)},
                 {"code", QString::fromLatin1(l.code)},
                 {"qty", l.qty},
                 {"pack2", l.pack2 ? QVariant(QString::fromUtf8(l.pack2)) : QVariant()},
                 {"dis", l.dis},
                 {"price", 10 * l.dis / 100},
                 {"amt", l.qty * 10 * l.dis / 100}});
    }

    void openShown()
    {
        w = open(&ui);
        w->show();
        w->activateWindow();
        // Until the window is active no widget in it has the keyboard, and key() would have
        // nothing to send to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = child<DbGrid>(*w, "bsSkinDBGrid1");
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(lines().recordCount(), 3);
        grid->setFocus();
    }

    RecordSet& lines() { return w->form().records().CDS_InstorageSub; }
    int column(const char* field) { return grid->recordSetModel()->columnOfField(QString::fromLatin1(field)); }
    void goTo(int row, const char* field) { grid->setCurrentIndex(grid->model()->index(row, column(field))); }
    QString currentField() { return grid->currentIndex().data(RecordSetModel::FieldNameRole).toString(); }
    // Reads the record set's current line, so the answer changes as soon as a key moves the entry;
    // tests that look back at a line already left use valueAt() with its row.
    QVariant value(const char* field) { return lines().value(QString::fromLatin1(field)); }
    // Goes to whatever has the keyboard at that moment: the cell's editor while one is open,
    // otherwise the grid. Sending to the grid directly would bypass an open editor.
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    void editBill()
    {
        QTest::keyClick(w.get(), Qt::Key_F7);
        ASSERT_TRUE(w->form().records().CDS_Instorage.isEditing());
        // The F7 went to the window, so the grid is given the keyboard again before any key() that
        // follows.
        grid->setFocus();
    }

    // Presses the unit cell's button on a row: the unit menu fills from that line's units.
    QMenu* pressUnitButton(int row)
    {
        goTo(row, "V_UNIT");
        grid->edit(grid->currentIndex());
        // The button lives in the open cell, inside the grid's viewport, so it can only be found
        // after edit().
        auto* button = grid->viewport()->findChild<QToolButton*>("ellipsis");
        // ASSERT cannot be used in a function that returns a value; the null returned makes the
        // caller's own ASSERT_NE end the test.
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        button->click();
        auto* menu = child<QMenu>(*w, "PopupUnit");
        // An open popup would keep taking the mouse and keyboard. Its actions stay usable when it
        // is hidden, and the tests trigger them directly.
        if (menu)
            menu->hide();
        return menu;
    }
    // One string per action, such as "N21=打"; a disabled action without text reads "N31=(off)".
    static QStringList items(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << a->objectName() + "=" + a->text() + (a->isEnabled() ? "" : "(off)");
        return out;
    }
};

// A key typed in a line's cell reaches it once no scanner's next key could follow it.
void handedOn() { QTest::qWait(int(ScanBurst::kDefaultMaxGapMs) * 3); }

TEST_F(BillWindowLines, TypingIntoAViewedBillShowsTheGuardAndChangesNothing)
{
    openShown();
    goTo(0, "V_QTY");
    QTest::keyClicks(grid, "5");
    EXPECT_EQ(ui.texts(), QStringList{kGuard});
    EXPECT_FALSE(grid->isEditingCell());
    EXPECT_FALSE(lines().isEditing());
    EXPECT_EQ(value("V_QTY").toDouble(), 3);

    // Forgets the first guard message, so the next comparison counts only what the second attempt
    // shows.
    ui.clear();
    grid->edit(grid->model()->index(1, column("B_PRICE")));  // a double-click, F2
    EXPECT_EQ(ui.texts(), QStringList{kGuard});
    EXPECT_FALSE(grid->isEditingCell());

    ui.clear();
    editBill();
    goTo(0, "V_QTY");
    QTest::keyClicks(grid, "5");
    handedOn();
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
    EXPECT_TRUE(grid->isEditingCell());
    EXPECT_TRUE(lines().isEditing());
    key(Qt::Key_Return);
    EXPECT_EQ(value("V_QTY").toDouble(), 5);
    // 5 pieces at 10 each: the amount follows the new quantity once Enter hands it over.
    EXPECT_EQ(value("AMT").toDouble(), 50);
}

TEST_F(BillWindowLines, TheUnitMenuOffersTheLinesUnitsAndRepricesTheLine)
{
    openShown();
    editBill();
    struct Case {
        int row;
        const char* item;
        const char* unit;
        double bPrice, vPrice, amt;
    };
    // Line 1: 3 at 100 %; line 2: 2 at 90 %. A dozen is 12 pieces, a case 4 dozen.
    const std::vector<Case> cases{
        {0, "N21", "打", 120, 120, 360}, {0, "N31", "箱", 480, 480, 1440}, {0, "N11", "個", 10, 10, 30},
        {1, "N21", "打", 120, 108, 216}, {1, "N31", "打", 120, 108, 216},  // no outer pack: nothing happens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QMenu* menu = pressUnitButton(c.row);
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(grid->isEditingCell()) << "the cell closes for the unit chosen";
        EXPECT_EQ(items(menu),
                  c.row == 0 ? (QStringList{"N11=個", "N21=打", "N31=箱"})
                             : (QStringList{"N11=個", "N21=打", "N31=(off)"}));
        menu->findChild<QAction*>(c.item)->trigger();
        EXPECT_EQ(lines().currentRow(), c.row);
        EXPECT_EQ(value("V_UNIT").toString(), QString::fromUtf8(c.unit));
        EXPECT_DOUBLE_EQ(value("B_PRICE").toDouble(), c.bPrice);
        EXPECT_DOUBLE_EQ(value("V_PRICE").toDouble(), c.vPrice);
        EXPECT_DOUBLE_EQ(value("AMT").toDouble(), c.amt);
        // The grid must show the new unit too, not just the record set hold it.
        EXPECT_EQ(grid->model()->index(c.row, column("V_UNIT")).data().toString(), QString::fromUtf8(c.unit));
    }
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
}

TEST_F(BillWindowLines, AUnitChosenOnAViewedBillIsRefusedByTheGuard)
{
    openShown();
    QMenu* menu = pressUnitButton(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(items(menu), (QStringList{"N11=個", "N21=打", "N31=箱"}));
    menu->findChild<QAction*>("N31")->trigger();
    // Exactly one message: opening the unit cell and its menu is allowed on a viewed bill, and
    // only the choice is refused.
    EXPECT_EQ(ui.texts(), QStringList{kGuard});
    EXPECT_FALSE(lines().isEditing());
    EXPECT_EQ(value("V_UNIT").toString(), "個");
    EXPECT_EQ(value("B_PRICE").toDouble(), 10);
}

TEST_F(BillWindowLines, EnterAndTabCarryTheEntryAlongTheLineAndOnToTheNext)
{
    openShown();
    editBill();
    struct Step {
        const char* why;
        // With 15 the entry runs on to REMARK; with 9 it ends at V_GIVE_QTY, and Enter there
        // leaves the line.
        int lastInput;  // bsSkinComboBox1
        int row;
        const char* from;
        Qt::Key key;
        int toRow;
        const char* to;
        int lineCount;
    };
    const std::vector<Step> steps{
        {"the unit column takes no typing", 15, 0, "V_QTY", Qt::Key_Return, 0, "B_PRICE", 3},
        {"Tab is Enter", 15, 0, "V_QTY", Qt::Key_Tab, 0, "B_PRICE", 3},
        {"the price and amount columns are skipped", 15, 0, "U_DIS", Qt::Key_Enter, 0, "V_GIVE_QTY", 3},
        {"past the last column: the next line", 15, 0, "REMARK", Qt::Key_Return, 1, "TEMPPRODID", 3},
        {"the last input column chosen earlier", 9, 1, "V_GIVE_QTY", Qt::Key_Return, 2, "TEMPPRODID", 3},
        {"before it, along the line", 9, 1, "U_DIS", Qt::Key_Return, 1, "V_GIVE_QTY", 3},
        {"past the last column of the last line: a new line", 9, 2, "V_GIVE_QTY", Qt::Key_Return, 3, "TEMPPRODID", 4},
    };
    // The steps share one bill, so the one that appends a line has to come last; the earlier ones
    // count on three lines.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        w->form().setSubgridIndex(s.lastInput);
        EXPECT_EQ(child<QComboBox>(*w, "bsSkinComboBox1")->currentIndex(), s.lastInput);
        goTo(s.row, s.from);
        grid->setFocus();
        key(s.key);
        EXPECT_EQ(lines().currentRow(), s.toRow);
        // The record set's current line and the grid's current cell are separate positions and
        // must move together.
        EXPECT_EQ(grid->currentIndex().row(), s.toRow);
        EXPECT_EQ(currentField(), s.to);
        EXPECT_EQ(lines().rowCount(), s.lineCount);
        EXPECT_EQ(grid->model()->rowCount(), s.lineCount);
    }
    EXPECT_EQ(lines().state(), DataSetState::Insert) << "the new line waits for its product";
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
}

TEST_F(BillWindowLines, EnterHandsOverTheCellBeingTypedAndStoresTheLineItLeaves)
{
    openShown();
    editBill();
    goTo(0, "V_GIVE_QTY");
    QTest::keyClicks(grid, "4");
    handedOn();
    ASSERT_TRUE(grid->isEditingCell());
    // Makes the cell being typed in the last input column, so the Enter that closes it also has to
    // leave the line.
    w->form().setSubgridIndex(9);
    key(Qt::Key_Return);
    EXPECT_FALSE(grid->isEditingCell());
    EXPECT_EQ(lines().currentRow(), 1);
    EXPECT_EQ(currentField(), "TEMPPRODID");
    // Read by row, because the current line is already the next one.
    EXPECT_EQ(lines().valueAt(0, lines().fieldIndex("V_GIVE_QTY")).toDouble(), 4);
    EXPECT_EQ(lines().valueAt(0, lines().fieldIndex("give_qty")).toDouble(), 4) << "the line was posted";
}

TEST_F(BillWindowLines, AKeyTypedPastTheLastInputColumnGoesToTheNextLine)
{
    openShown();
    editBill();
    w->form().setSubgridIndex(9);
    goTo(0, "REMARK");
    // The character is used up by the move: no cell opens and REMARK stays empty.
    QTest::keyClicks(grid, "x");
    handedOn();
    EXPECT_EQ(lines().currentRow(), 1);
    EXPECT_EQ(currentField(), "TEMPPRODID");
    EXPECT_FALSE(grid->isEditingCell());
    EXPECT_TRUE(lines().valueAt(0, lines().fieldIndex("REMARK")).toString().isEmpty());

    // Before the last input column a key is typing.
    goTo(1, "V_QTY");
    QTest::keyClicks(grid, "8");
    handedOn();
    EXPECT_TRUE(grid->isEditingCell());
    EXPECT_EQ(lines().currentRow(), 1);
}

TEST_F(BillWindowLines, EnterOnAViewedBillMovesAlongButAddsNoLine)
{
    openShown();
    goTo(1, "REMARK");
    key(Qt::Key_Return);
    EXPECT_EQ(lines().currentRow(), 2);
    EXPECT_EQ(currentField(), "TEMPPRODID");
    key(Qt::Key_Tab);
    EXPECT_EQ(currentField(), "V_QTY");
    // On the last line there is no next one to go to, so Enter returns to the code column of the
    // same line.
    goTo(2, "REMARK");
    key(Qt::Key_Return);
    EXPECT_EQ(lines().rowCount(), 3);
    EXPECT_EQ(lines().currentRow(), 2);
    EXPECT_EQ(currentField(), "TEMPPRODID");
    // Moving about a viewed bill is no edit, so the guard stays silent.
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
}

// The newest bill, stored with tax included, holds two lines of products 100 and 50.
struct BillWindowTaxKind : test::BillWindowHost {
    // Each line has quantity 1, so one bound value serves as both price and amount, and the bill's
    // lines add up to 150.
    void addLines(db::Connection& c) override
    {
        for (auto [key, prod, amt] : {std::tuple{"k1", "A1", 100.0}, std::tuple{"k2", "A2", 50.0}})
            c.execute("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, V_QTY, V_PRICE, AMT) "
                      "values('20061115002', :k, :p, :p, 1, :a, :a)",
                      {{"k", QString::fromLatin1(key)}, {"p", QString::fromLatin1(prod)}, {"a", amt}});
    }
};

TEST_F(BillWindowTaxKind, ChoosingATaxKindInTheWindowSavesTheTotalsOfThatKind)
{
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w = open(&ui);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_F7);
    ASSERT_TRUE(w->form().records().CDS_Instorage.isEditing());
    // "外加": 150 with 5 % added on top.
    QRadioButton* added = child<QGroupBox>(*w, "bsSkinDBRadioGroup2")->findChildren<QRadioButton*>().value(0);
    // value(0) gives null when the group holds no radio buttons.
    ASSERT_NE(added, nullptr);
    QTest::mouseClick(added, Qt::LeftButton);
    QTest::keyClick(w.get(), Qt::Key_F8);
    // Leaving the edit state is the sign that F8 saved; if it did not, the collected texts say
    // why.
    ASSERT_FALSE(w->form().records().CDS_Instorage.isEditing()) << ui.texts().join("|").toStdString();
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();

    // A connection of its own reads what reached the database, not what the window still holds in
    // memory.
    db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
    c.open();
    // A column name cannot be bound as a parameter, so it is put into the statement's text. A
    // missing bill gives an empty value, which fails the comparisons below.
    auto stored = [&c](const char* column) {
        db::Statement s = c.prepare(QStringLiteral("select %1 from TOVRA_MASTER where MASTERBILLID = '20061115002'")
                                        .arg(QString::fromLatin1(column)));
        s.execute();
        return s.next() ? s.value(0) : QVariant();
    };
    EXPECT_EQ(stored("TAX_KIND").toString(), "0");
    EXPECT_DOUBLE_EQ(stored("TOTAL_AMT").toDouble(), 150);
    // 5 % of 150 is 7.5, stored as the whole number 8, which makes the total 158.
    EXPECT_DOUBLE_EQ(stored("TOTAL_TAX").toDouble(), 8);
    EXPECT_DOUBLE_EQ(stored("TOTAL_MONEY").toDouble(), 158);
}

}  // namespace
