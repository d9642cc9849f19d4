// The price update window under the offscreen platform, driven by keys: the boxes copying
// while the clerk types, Enter and Esc moving along the boxes, and leaving the credit price box
// asking at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/ui/price_reset_window.h"
#include "price_reset_fixture.h"
#include "support/scripted_ui.h"

using namespace tovra;
using dialogs::PriceReset;
using dialogs::TFormPriceReSet;

namespace {

// Runs the real window with real key events, while its questions and messages go to the scripted
// port. The tests reach the controls by object name, so renaming a control breaks them.
struct PriceResetWindow : test::PriceResetDatabase {
    ScriptedUi ui;
    std::unique_ptr<TFormPriceReSet> w;

    // It returns nothing because the ASSERT macros may only stand in a void function. Calling it
    // again replaces the earlier window.
    void openShown()
    {
        w = std::make_unique<TFormPriceReSet>(conn, rights, test::kBillForm, line(), &ui);
        w->logic().setClock([] { return QTime(9, 30, 0); });
        ASSERT_TRUE(w->start());
        w->show();
        w->activateWindow();
        // The key helpers send to the application's focus widget, which exists only once the
        // window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        ASSERT_EQ(focused(), "Edit1");
    }
    // Gives null when no line edit has that name.
    QLineEdit* box(const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QStringList boxes()
    {
        QStringList out;
        for (const char* n : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
            out << box(n)->text();
        return out;
    }
    static QString focused()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    // Needs a focused widget; the key goes wherever the focus is at that moment, not to a named
    // box.
    static void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    // Clears the focused box and types text into it, key by key.
    static void typeOver(const QString& text)
    {
        // Selecting all and deleting goes through the box like a clerk's keys, so in the market
        // box the copies are emptied as well before the new text arrives.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
};

TEST_F(PriceResetWindow, ShowsTheLineAndTheProductsPrices)
{
    openShown();
    EXPECT_EQ(w->windowTitle(), "價格回存");
    QStringList line;
    // These four show the bill line and are read-only; the prices sit in Edit1 to Edit5.
    for (const char* n : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4"}) {
        line << box(n)->text();
        EXPECT_TRUE(box(n)->isReadOnly()) << n;
    }
    EXPECT_EQ(line, QStringList({"B200", "4710000000200", "黑糖饅頭", "12入"}));
    EXPECT_EQ(boxes(), QStringList({"100", "90", "85", "80", "95"}));
}

TEST_F(PriceResetWindow, TypingIntoTheMarketAndShopPriceBoxesCopiesOnward)
{
    openShown();
    typeOver("120");
    EXPECT_EQ(boxes(), QStringList({"120", "120", "120", "120", "120"}));
    // Enter moves on one box, and typeOver() then types into whichever box has the focus.
    key(Qt::Key_Return);
    ASSERT_EQ(focused(), "Edit2");
    typeOver("110");
    EXPECT_EQ(boxes(), QStringList({"120", "110", "110", "120", "120"}));
    key(Qt::Key_Return);
    // The focus is now in the member box, whose text is copied nowhere: only the third price
    // changes to 105.
    typeOver("105");
    EXPECT_EQ(boxes(), QStringList({"120", "110", "105", "120", "120"}));
    EXPECT_TRUE(ui.log().isEmpty());
}

TEST_F(PriceResetWindow, EnterMovesOnEscMovesBackAndTabPassesTheLineBoxesBy)
{
    openShown();
    QStringList path;
    // Return and the keypad's Enter are different keys in Qt and both have to move on. Three steps
    // forward reach Edit4, and three times Esc leads back to Edit1.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Escape}) {
        key(k);
        path << focused();
    }
    EXPECT_EQ(path, QStringList({"Edit2", "Edit3", "Edit4", "Edit3", "Edit2", "Edit1"}));
    // From the first price box back: the window's last control, never a read-only line box.
    key(Qt::Key_Backtab);
    EXPECT_EQ(focused(), "bsSkinButton2");
    key(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Edit1");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(ui.log().isEmpty());
}

TEST_F(PriceResetWindow, LeavingTheCreditPriceBoxAsksAtOnceAndNoClosesWithoutWriting)
{
    openShown();
    typeOver("120");
    // Four times Enter leads from Edit1 to Edit5 without a question on the way.
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Return);
    ASSERT_EQ(focused(), "Edit5");
    // The answer is prepared before the key, since leaving the credit price box already asks the
    // question.
    ui.answer(false);
    key(Qt::Key_Tab);
    // The window may close only after the key call has returned, so the check repeats while events
    // are processed.
    QTRY_VERIFY(!w->isVisible());
    EXPECT_EQ(ui.texts(), QStringList({"確認更新單品價格.."}));
    EXPECT_EQ(stored(), untouched());
    EXPECT_EQ(w->logic().handOver(), 77);
}

TEST_F(PriceResetWindow, EnterThroughTheBoxesAndYesWritesThePrices)
{
    openShown();
    typeOver("120");
    key(Qt::Key_Return);
    typeOver("110");
    // From the shop box, three times Enter reaches the credit price box; the next one leaves it
    // and asks.
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Return);
    ui.answer(true);
    key(Qt::Key_Return);  // out of the credit price box
    QTRY_VERIFY(!w->isVisible());
    EXPECT_EQ(ui.texts(), QStringList({"確認更新單品價格.."}));
    // Market 120 filled all the boxes, then shop 110 replaced shop and member. The time is the one
    // from the clock set in openShown().
    EXPECT_EQ(stored(), QStringList({"120", "110", "110", "120", "120", "2006/01/01", "09:30:00"}));
    EXPECT_EQ(w->logic().handOver(), 120);
}

TEST_F(PriceResetWindow, ATypedPriceThatIsNoNumberIsRefusedAndTheWindowStays)
{
    openShown();
    // Twice Enter leads to the member price box.
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    typeOver("8x");
    // Clicking the button confirms directly, and the faulty text brings the warning in place of
    // the question.
    QTest::mouseClick(w->findChild<QPushButton*>("bsSkinButton1"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList({"會員售價必須輸入數字...!"}));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(stored(), untouched());
    // The clerk mends it and confirms with the button.
    box("Edit3")->setFocus();
    typeOver("80");
    ui.clear();
    ui.answer(true);
    QTest::mouseClick(w->findChild<QPushButton*>("bsSkinButton1"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    // The first five values are the prices; the date and time after them are cut off. Only the
    // member price differs from the product's earlier prices.
    EXPECT_EQ(stored().mid(0, 5), QStringList({"100", "90", "80", "80", "95"}));
}

TEST_F(PriceResetWindow, GivingUpFromTheButtonOrWithEscOnItClosesWithoutAQuestion)
{
    // Both ways use the same port, so the empty log at the end covers the two rounds together.
    for (bool byKey : {false, true}) {
        openShown();
        typeOver("120");
        auto* giveUp = w->findChild<QPushButton*>("bsSkinButton2");
        if (byKey) {
            // Esc gives up only while this button has the focus; in the price boxes it moves back
            // one box.
            giveUp->setFocus();
            key(Qt::Key_Escape);
        } else {
            QTest::mouseClick(giveUp, Qt::LeftButton);
        }
        EXPECT_FALSE(w->isVisible()) << byKey;
        EXPECT_EQ(w->logic().handOver(), 77) << byKey;
    }
    EXPECT_TRUE(ui.log().isEmpty());
    EXPECT_EQ(stored(), untouched());
}

TEST_F(PriceResetWindow, TheOpenerReturnsTheConfirmedPriceOrTheLinesOwn)
{
    // The modal dialog is driven from inside its own event loop.
    const auto drive = [](std::function<void(QWidget*)> steps) {
        // open() blocks until the dialog closes, so the steps are queued first and run from the
        // dialog's event loop. They are captured by value because drive() has returned by then.
        QTimer::singleShot(0, [steps] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            steps(QApplication::activeModalWidget());
        });
    };
    drive([](QWidget* dialog) {
        auto* market = dialog->findChild<QLineEdit*>("Edit1");
        // The selected text is replaced by the first key, so the box ends up with 1005 and not
        // with the old price in front.
        market->selectAll();
        QTest::keyClicks(market, "1005");
        QTest::mouseClick(dialog->findChild<QPushButton*>("bsSkinButton1"), Qt::LeftButton);
    });
    // Prepared before open(), because nothing after that call runs until the dialog is gone.
    ui.answer(true);
    EXPECT_EQ(TFormPriceReSet::open(nullptr, conn, rights, test::kBillForm, line(), &ui), 1005);

    // Giving up returns the line's own 77, although the first round has stored 1005 for the
    // product.
    drive([](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>("bsSkinButton2"), Qt::LeftButton); });
    EXPECT_EQ(TFormPriceReSet::open(nullptr, conn, rights, test::kBillForm, line(), &ui), 77);

    // Prices that cannot be read: the error is shown, no dialog, and the line keeps its price.
    ui.clear();
    // With the connection closed the prices cannot be read. No steps are queued for this call, so
    // a dialog that appeared would wait without end.
    conn.close();
    EXPECT_EQ(TFormPriceReSet::open(nullptr, conn, rights, test::kBillForm, line(), &ui), 77);
    ASSERT_EQ(ui.log().size(), 1);
    EXPECT_EQ(ui.log()[0].kind, ScriptedUi::Kind::Warning);
}

}  // namespace
