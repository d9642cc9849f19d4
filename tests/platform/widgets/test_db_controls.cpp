// Data-aware controls over a plain record set: what they show, when a clerk's typing becomes an
// assignment, and that values stored by code never come back as the clerk's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "platform/widgets/db_controls.h"
#include "platform/widgets/db_grid.h"
#include "platform/widgets/qt_ui.h"

using namespace tovra;

namespace {

// Records every stored value with who stored it.
struct OriginLog : RecordSetObserver {
    // The set has to outlive the log, whose destructor takes itself off the set's observers again.
    // In the tests the set belongs to the fixture and the log is a local, so that order holds.
    RecordSet& rs;
    std::vector<std::pair<QString, ChangeOrigin>> stored;
    explicit OriginLog(RecordSet& r) : rs(r) { rs.addObserver(this); }
    ~OriginLog() override { rs.removeObserver(this); }
    void valueChanged(int, int field, ChangeOrigin origin) override
    {
        // The observer is told a field's index. It is turned into a name here, while the field is
        // at hand, so the log can be read without the set.
        stored.emplace_back(rs.fieldAt(field).name(), origin);
    }
    // Stores made by code are in the list too, so its size and this count differ as soon as a test
    // calls setValue itself.
    int userCount() const
    {
        return int(std::count_if(stored.begin(), stored.end(), [](auto& s) { return s.second == ChangeOrigin::User; }));
    }
};

// Two bills and two providers in memory, with no source behind them. The controls are locals of
// each test and so go before the record sets and the runner they were given.
struct Controls : ::testing::Test {
    RecordSet rs{"CDS_Instorage"};
    RecordSet lookup{"CDS_Provider"};
    QStringList shown;  // errors the command runner showed
    // Tells the control whether the command ran to its end. Abort is caught first and leaves no
    // trace in the list, while any other exception adds its text there. Both come out as false,
    // and that is how a control learns that its assignment or its start of editing was refused.
    CommandRunner runner = [this](const std::function<void()>& c) {
        try {
            c();
            return true;
        } catch (const Abort&) {
        } catch (const std::exception& e) {
            shown << QString::fromUtf8(e.what());
        }
        // Reached only after one of the catches, since a command that succeeds has already
        // returned.
        return false;
    };

    void SetUp() override
    {
        rs.addTextField("MASTERBILLID", 20, "進貨單號");
        rs.addTextField("BILL_DATE", 10);
        rs.addTextField("PROVIDER_ID", 10);
        rs.addTextField("TAX_KIND", 1);
        rs.addTextField("NOTE", 100);
        rs.addRealField("TOTAL_AMT").setDisplayFormat("#,#0");
        // Opening leaves the cursor on the first row, so tests start on B2 (provider P002, tax
        // kind 1) and one next() leads to B1 (P001, tax kind 0). Many expected values below rest
        // on this order.
        rs.open({{"B2", "2006/11/02", "P002", "1", "", 12345.0}, {"B1", "2006/11/01", "P001", "0", "", 5.0}});
        lookup.addTextField("PROVIDER_ID", 10);
        lookup.addTextField("PROVIDER_NAME", 50);
        lookup.open({{"P001", "大同供應商"}, {"P002", "永豐商行"}});
    }
};

TEST_F(Controls, LineEditFollowsTheCurrentRecordAndCodeNeverCountsAsTheClerk)
{
    OriginLog log(rs);
    DbLineEdit amount(rs, "TOTAL_AMT", runner);
    DbLineEdit bill(rs, "MASTERBILLID", runner);
    EXPECT_EQ(amount.text(), "12,345");  // the display format while it is not being edited
    EXPECT_EQ(bill.text(), "B2");
    rs.next();
    EXPECT_EQ(bill.text(), "B1");
    rs.edit();
    // Shown at once, before any post. The cancel that follows must also reach the control, which
    // goes back to B1.
    rs.setValue("MASTERBILLID", "B9");
    EXPECT_EQ(bill.text(), "B9");
    rs.cancel();
    EXPECT_EQ(bill.text(), "B1");
    rs.close();
    EXPECT_EQ(bill.text(), "");
    // The setValue above is in the log, but with an origin other than User. A control that wrote
    // back what it had just been given to show would raise this count.
    EXPECT_EQ(log.userCount(), 0);
    EXPECT_FALSE(bill.isDirty());
}

TEST_F(Controls, TypingStartsEditingAndEnterAssignsAsTheClerk)
{
    OriginLog log(rs);
    DbLineEdit bill(rs, "MASTERBILLID", runner);
    // The cursor goes behind the B2 already shown, so the typed X is added to it and does not land
    // in front.
    QTest::keyClick(&bill, Qt::Key_End);
    QTest::keyClicks(&bill, "X");
    EXPECT_EQ(rs.state(), DataSetState::Edit);
    EXPECT_EQ(bill.text(), "B2X");  // entering edit keeps what is typed
    // Typing opens the edit but assigns nothing. The record keeps B2 until Enter hands the text
    // over.
    EXPECT_EQ(rs.value("MASTERBILLID").toString(), "B2");
    QTest::keyClick(&bill, Qt::Key_Return);
    EXPECT_EQ(rs.value("MASTERBILLID").toString(), "B2X");
    ASSERT_EQ(log.stored.size(), 1u);
    EXPECT_EQ(log.stored[0].second, ChangeOrigin::User);
    QTest::keyClick(&bill, Qt::Key_Return);  // nothing typed since: nothing assigned again
    EXPECT_EQ(log.stored.size(), 1u);
}

TEST_F(Controls, RefusalsShowTheStoredValueAgain)
{
    struct Case {
        const char* name;
        // Installed as the field's validation, so it throws while the control's assignment is
        // under way, inside the runner.
        std::function<void(Field&)> rule;
        // What the runner is expected to have collected: nothing for an Abort, the message for an
        // error.
        QStringList shown;
    };
    const std::vector<Case> cases{
        {"silent abort", [](Field&) { throw Abort(); }, {}},
        {"error", [](Field&) { throw RecordSetError("不可使用"); }, {"不可使用"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        // The round before left the set in edit, because a refused value does not end the editing
        // that its first keystroke began.
        if (rs.isEditing())
            rs.cancel();
        rs.field("PROVIDER_ID").setOnValidate(c.rule);
        DbLineEdit provider(rs, "PROVIDER_ID", runner);
        QTest::keyClicks(&provider, "9");
        QTest::keyClick(&provider, Qt::Key_Return);
        EXPECT_EQ(provider.text(), "P002");
        EXPECT_EQ(rs.value("PROVIDER_ID").toString(), "P002");
        EXPECT_EQ(shown, c.shown);
    }
    // Editing itself refused (no right): the keystroke is taken back.
    rs.cancel();
    // Here the refusal comes one step earlier. The first keystroke asks for editing, the handler
    // aborts it, and so the text must fall back to B2 with the set still browsing.
    rs.events().beforeEdit = [](RecordSet&) { throw Abort(); };
    DbLineEdit bill(rs, "MASTERBILLID", runner);
    QTest::keyClicks(&bill, "Z");
    EXPECT_EQ(bill.text(), "B2");
    EXPECT_EQ(rs.state(), DataSetState::Browse);
}

TEST_F(Controls, UpperCaseAndMasks)
{
    DbLineEdit provider(rs, "PROVIDER_ID", runner);
    provider.setUpperCase(true);
    provider.clear();
    // Typed in lower case: the capitals must already show in the text, before Enter stores them.
    QTest::keyClicks(&provider, "p01a");
    EXPECT_EQ(provider.text(), "P01A");
    QTest::keyClick(&provider, Qt::Key_Return);
    EXPECT_EQ(rs.value("PROVIDER_ID").toString(), "P01A");

    DbDateEdit date(rs, "BILL_DATE", runner);
    EXPECT_EQ(date.inputMask(), "9999/00/00");
    EXPECT_EQ(date.text(), "2006/11/02");
    // Deleting everything leaves the mask's slashes in the text, so the control cannot go by an
    // empty text to tell that there is no date. The field must become null and not hold the bare
    // slashes.
    date.selectAll();
    QTest::keyClick(&date, Qt::Key_Delete);
    QTest::keyClick(&date, Qt::Key_Return);
    EXPECT_FALSE(rs.field("BILL_DATE").value().isValid()) << "separators alone are no date";
    // With a mask each digit goes into the place under the cursor, so typing has to start from the
    // first one. The eight digits then fill around the slashes: 20070315 becomes 2007/03/15.
    date.setCursorPosition(0);
    QTest::keyClicks(&date, "20070315");
    QTest::keyClick(&date, Qt::Key_Return);
    EXPECT_EQ(rs.value("BILL_DATE").toString(), "2007/03/15");
}

TEST_F(Controls, ReadOnlyEditTakesNoTyping)
{
    DbLineEdit bill(rs, "MASTERBILLID", runner);
    bill.setFieldReadOnly(true);
    // The key must not open an edit either, which is why the state is checked as well as the text.
    QTest::keyClicks(&bill, "X");
    EXPECT_EQ(bill.text(), "B2");
    EXPECT_EQ(rs.state(), DataSetState::Browse);
}

TEST_F(Controls, RadioGroupShowsAndStoresItsValues)
{
    OriginLog log(rs);
    // The captions and the stored values run in parallel, and the item index counts in both: tax
    // kind 1 of B2 is index 1, tax kind 0 of B1 is index 0.
    DbRadioGroup tax(rs, "TAX_KIND", runner, "稅別", {"外加", "內含", "免稅"}, {"0", "1", "2"}, 3);
    tax.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tax));
    EXPECT_EQ(tax.itemIndex(), 1);
    rs.next();
    EXPECT_EQ(tax.itemIndex(), 0);
    EXPECT_EQ(log.userCount(), 0);
    // One click both starts the edit and stores the value. Unlike a line edit, there is no Enter
    // or leaving to wait for.
    QTest::mouseClick(tax.button(2), Qt::LeftButton);
    EXPECT_EQ(rs.state(), DataSetState::Edit);
    EXPECT_EQ(rs.value("TAX_KIND").toString(), "2");
    EXPECT_EQ(log.userCount(), 1);
    rs.setValue("TAX_KIND", "7");  // not an item: none checked
    EXPECT_EQ(tax.itemIndex(), -1);
    rs.cancel();

    tax.setFieldReadOnly(true);
    // The cancel has brought back tax kind 0. A click on a radio button would normally check it,
    // so the group must also keep showing item 0, not just leave the record alone.
    QTest::mouseClick(tax.button(1), Qt::LeftButton);
    EXPECT_EQ(rs.value("TAX_KIND").toString(), "0");
    EXPECT_EQ(tax.itemIndex(), 0);
}

TEST_F(Controls, FixedComboStoresThePickedItem)
{
    DbComboBox stock(rs, "PROVIDER_ID", runner, false);
    stock.setItems({"P001", "P002", "P003"});
    EXPECT_EQ(stock.currentText(), "P002");
    // From P002 at index 1 down to P003 at index 2. The pick is stored at once and leaves the set
    // in edit, which the setValue below relies on.
    QTest::keyClick(&stock, Qt::Key_Down);  // a pick by keyboard
    EXPECT_EQ(rs.value("PROVIDER_ID").toString(), "P003");
    rs.setValue("PROVIDER_ID", "P001");
    EXPECT_EQ(stock.currentText(), "P001");
}

TEST_F(Controls, ACaptionedComboDropsDownATitledList)
{
    DbComboBox source(rs, "PROVIDER_ID", runner, true);
    source.setItems({"P001", "P002"});
    source.setListCaption("單據編號");
    source.showPopup();
    // The titled list is a table inside the combo's popup, and the caption is the header of its
    // first column.
    auto* view = qobject_cast<QTableView*>(source.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "單據編號");
    EXPECT_EQ(view->model()->rowCount(), 2);
    source.hidePopup();
}

TEST_F(Controls, LookupComboListsIdAndNameAndStoresTheId)
{
    OriginLog log(rs);
    DbLookupCombo provider(rs, "PROVIDER_ID", lookup,
                           {{"PROVIDER_ID", 10, "廠商代號"}, {"PROVIDER_NAME", 50, "廠商名稱"}}, runner);
    provider.setUpperCase(true);
    // Each row is its column values joined by two spaces, while the edit part shows the id alone.
    EXPECT_EQ(provider.rowTexts(), (QStringList{"P001  大同供應商", "P002  永豐商行"}));
    EXPECT_EQ(provider.currentText(), "P002");
    provider.showPopup();
    auto* view = qobject_cast<QTableView*>(provider.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "廠商名稱");
    EXPECT_TRUE(view->horizontalHeader()->isVisible());
    EXPECT_GT(view->columnWidth(1), view->columnWidth(0)) << "sized by the columns' character widths";
    provider.hidePopup();

    provider.setCurrentIndex(0);
    // Setting the index from code does not send activated in Qt, so the signal is sent by hand
    // after it.
    emit provider.activated(0);  // what a pick from the list sends
    EXPECT_EQ(rs.value("PROVIDER_ID").toString(), "P001");
    EXPECT_EQ(provider.currentText(), "P001");

    provider.lineEdit()->clear();
    // No provider has this id. Typed text is stored even when the list lacks it, in capitals
    // because of setUpperCase.
    QTest::keyClicks(provider.lineEdit(), "p777");
    QTest::keyClick(provider.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(rs.value("PROVIDER_ID").toString(), "P777");
    // One for the pick and one for the typed id, so neither was assigned twice.
    EXPECT_EQ(log.userCount(), 2);

    // The combo has to follow the lookup set through a close and a new load; rows kept from the
    // first load would still list P001 and P002.
    lookup.close();
    lookup.open({{"P009", "新廠商"}});
    EXPECT_EQ(provider.rowTexts(), QStringList{"P009  新廠商"});
}

TEST_F(Controls, MemoKeepsLinesAndAssignsWhenLeft)
{
    // The memo hands its text over when it loses the focus, so the test needs a second widget to
    // go to and an active window, without which the focus would not move.
    QWidget window;
    auto* memo = new DbMemo(rs, "NOTE", runner, &window);
    auto* other = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    memo->setFocus();
    QTest::keyClicks(memo, "a");
    // In a memo Enter is a line break and not the end of the entry, so the note is still empty
    // after it.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "b");
    EXPECT_TRUE(rs.value("NOTE").toString().isEmpty());
    other->setFocus();
    EXPECT_EQ(rs.value("NOTE").toString(), "a\nb");
}

TEST_F(Controls, GridColumnsReadOnlyEllipsisAndCursor)
{
    bool editing = false;
    DbGrid grid(rs, {"MASTERBILLID", "PROVIDER_ID", "TOTAL_AMT"}, runner);
    grid.setReadOnlyColumns({"MASTERBILLID"});
    grid.setEllipsisColumns({"PROVIDER_ID"});
    // The grid asks this each time a cell is to be edited, so flipping the flag takes effect
    // without telling the grid.
    grid.setCanEdit([&] { return editing; });
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "進貨單號");

    const QModelIndex provider = grid.model()->index(0, 1);
    grid.setCurrentIndex(provider);
    grid.edit(provider);
    EXPECT_FALSE(grid.isEditingCell()) << "no typing while the bill is not edited";

    editing = true;
    // The flag now allows editing, so only the column's own rule can refuse this cell.
    grid.edit(grid.model()->index(0, 0));
    EXPECT_FALSE(grid.isEditingCell()) << "read-only column";

    grid.edit(provider);
    ASSERT_TRUE(grid.isEditingCell());
    // The button is looked up by its object name among the children of the viewport, once the cell
    // is being edited.
    auto* button = grid.viewport()->findChild<QToolButton*>("ellipsis");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "…");
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "P005");
    // Ends the cell editor and puts its text into the record, which is posted only below.
    EXPECT_TRUE(grid.commitEditor());
    EXPECT_EQ(rs.value("PROVIDER_ID").toString(), "P005");

    rs.post();
    rs.next();
    EXPECT_EQ(grid.currentIndex().row(), 1);
    // The link runs both ways: next() moved the grid to row 1, and choosing a cell of row 0 in the
    // grid now moves the record set back.
    grid.setCurrentIndex(grid.model()->index(0, 2));
    EXPECT_EQ(rs.currentRow(), 0);
}

}  // namespace

namespace {

// What the clerk sees in a control that takes typing: its text and the part selected.
struct Typed {
    QString text, selected;
};

// Takes a memo, a line edit or an editable combo. A combo without a line edit, or another kind of
// widget, would leave a null pointer to read from.
Typed typedIn(QWidget* w)
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
        return {memo->toPlainText(), memo->textCursor().selectedText()};
    if (auto* combo = qobject_cast<QComboBox*>(w))
        w = combo->lineEdit();
    auto* line = qobject_cast<QLineEdit*>(w);
    return {line->text(), line->selectedText()};
}

// Chinese comes through the input method: the text arrives committed, as one event.
void typeText(QWidget* w, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(w, &event);
}

// A combo takes its typing in the line edit inside it, so focus and input events have to go there
// and not to the combo itself.
QWidget* typingWidget(QWidget* w)
{
    auto* combo = qobject_cast<QComboBox*>(w);
    return combo ? combo->lineEdit() : w;
}

TEST_F(Controls, ARefusedTextStaysWithTheFaultySelectedUntilMended)
{
    // The refusals quote the display label and not the field name, so the expected messages depend
    // on these two.
    rs.field("NOTE").setDisplayLabel("備註");
    rs.field("PROVIDER_ID").setDisplayLabel("廠商編號");
    struct Case {
        const char* control;
        std::function<QWidget*(QWidget*)> make;
        const char* field;
        const char* typed;
        // The part to be mended: the character that cannot be stored, or whatever runs past the
        // field's size. P1234567890AB is 13 bytes for a field of 10, so the first ten, P123456789,
        // stay unselected and 0AB is selected. The mended text there is exactly 10 bytes and must
        // pass.
        const char* selected;
        const char* refusal;
        const char* mended;  // typed again instead, and stored
    };
    const std::vector<Case> cases{
        {"memo", [&](QWidget* p) { return new DbMemo(rs, "NOTE", runner, p); }, "NOTE", "鮮奶①瓶裝", "①",
         "「備註」含有 Big5 無法儲存的字元「①」，請修改。", "鮮奶瓶裝"},
        {"memo, an emoji", [&](QWidget* p) { return new DbMemo(rs, "NOTE", runner, p); }, "NOTE", "好😀", "😀",
         "「備註」含有 Big5 無法儲存的字元「😀」，請修改。", "好"},
        {"line edit", [&](QWidget* p) { return new DbLineEdit(rs, "PROVIDER_ID", runner, p); }, "PROVIDER_ID", "P①01",
         "①", "「廠商編號」含有 Big5 無法儲存的字元「①」，請修改。", "P01"},
        {"line edit, too long", [&](QWidget* p) { return new DbLineEdit(rs, "PROVIDER_ID", runner, p); }, "PROVIDER_ID",
         "P1234567890AB", "0AB", "「廠商編號」最多 10 個位元組（中文字一字 2 個），輸入的有 13 個，請修改。",
         "P123456789"},
        {"editable combo", [&](QWidget* p) { return new DbComboBox(rs, "PROVIDER_ID", runner, true, p); },
         "PROVIDER_ID", "①P", "①", "「廠商編號」含有 Big5 無法儲存的字元「①」，請修改。", "P"},
        {"lookup combo",
         [&](QWidget* p) {
             return new DbLookupCombo(rs, "PROVIDER_ID", lookup, {{"PROVIDER_ID", 10, "廠商代號"}}, runner, p);
         },
         "PROVIDER_ID", "P0①", "①", "「廠商編號」含有 Big5 無法儲存的字元「①」，請修改。", "P0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The round before ended in edit with its mended text assigned. Dropping that gives each
        // case the loaded record to start from.
        rs.cancel();
        shown.clear();
        const QVariant before = rs.value(c.field);
        QWidget window;
        QWidget* control = c.make(&window);
        auto* other = new QLineEdit(&window);
        other->move(0, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* typing = typingWidget(control);
        typing->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(typing))
            line->clear();
        else
            static_cast<QPlainTextEdit*>(typing)->clear();
        typeText(typing, QString::fromUtf8(c.typed));
        other->setFocus();  // leaving the control hands the text over

        // An assertion and not an expectation, because the next line reads the first entry.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0], QString::fromUtf8(c.refusal));
        EXPECT_EQ(typedIn(control).text, QString::fromUtf8(c.typed)) << "the typed text is kept";
        EXPECT_EQ(typedIn(control).selected, QString::fromUtf8(c.selected));
        QWidget* focus = QApplication::focusWidget();
        // For a combo the focus rests on the line edit within, hence the test for a child as well.
        // No events are processed in between, so the focus must be back by the time setFocus
        // returns.
        EXPECT_TRUE(focus == control || control->isAncestorOf(focus)) << "back in the control to mend it";
        // The refused text lives only in the control. The record keeps its old value, yet stays in
        // edit so that the mended text can still be assigned.
        EXPECT_EQ(rs.value(c.field), before);
        EXPECT_EQ(rs.state(), DataSetState::Edit);

        // Mended, it goes in when the clerk leaves again.
        if (auto* line = qobject_cast<QLineEdit*>(typing))
            line->clear();
        else
            static_cast<QPlainTextEdit*>(typing)->clear();
        typeText(typing, QString::fromUtf8(c.mended));
        other->setFocus();
        // Still the one message from before, so the mended text was not refused.
        EXPECT_EQ(shown.size(), 1);
        EXPECT_EQ(rs.value(c.field).toString(), QString::fromUtf8(c.mended));
    }
}

}  // namespace
