// The price update dialog's logic on a real database: the boxes filled from the product, the
// copies made while typing, and the confirm that writes the five prices or refuses.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <tuple>

#include "platform/recordset/errors.h"
#include "price_reset_fixture.h"
#include "support/scripted_ui.h"

using namespace tovra;
using dialogs::PriceReset;

namespace {

// Holds the logic without a window, with a scripted port that records the messages and gives the
// prepared answers. Several tests call open() again to get a fresh object in the middle of a test.
struct PriceResetLogic : test::PriceResetDatabase {
    ScriptedUi ui;
    std::unique_ptr<PriceReset> logic;

    void SetUp() override
    {
        test::PriceResetDatabase::SetUp();
        open();
    }
    // Only builds the logic; show() is left to the test, so the state before the prices are read
    // can be checked too.
    void open(const QString& prodId = "B200", const QString& formName = test::kBillForm)
    {
        logic = std::make_unique<PriceReset>(conn, ui, rights, formName, line(prodId));
        // A fixed clock makes the written time predictable: 14:05:09.
        logic->setClock([] { return QTime(14, 5, 9); });
    }
    // The texts come in the order of the Box values: market, shop, member, wholesale, credit. The
    // expected lists below rely on that order.
    QStringList boxes() const
    {
        QStringList out;
        for (int b = 0; b < PriceReset::kBoxCount; ++b)
            out << logic->text(PriceReset::Box(b));
        return out;
    }
    // The clerk's keys: every text the box holds on the way to the whole one.
    void type(PriceReset::Box box, const QString& text)
    {
        // For "120" the box receives "1", "12" and "120", so each copy rule runs on the half-typed
        // texts as well. An empty text sets nothing, which is why the refusal test calls setText()
        // itself.
        for (int n = 1; n <= text.size(); ++n)
            logic->setText(box, text.left(n));
    }
};

TEST_F(PriceResetLogic, BeforeShowEveryBoxHoldsZeroAndShowFillsEachWithItsOwnPrice)
{
    EXPECT_EQ(boxes(), QStringList({"0", "0", "0", "0", "0"}));
    logic->show();
    // The market price is filled first and copied onward; the later boxes then take their own.
    EXPECT_EQ(boxes(), QStringList({"100", "90", "85", "80", "95"}));
    EXPECT_TRUE(ui.log().isEmpty());
}

TEST_F(PriceResetLogic, ShowOfProductsWithoutPricesOrOfNoProduct)
{
    // Covers a fraction, a null, a zero and a large amount; the credit price is left alone and
    // stays 95.
    conn.execute("update PRODUCT set SALE_PRICE = 12.5, PSALE_PRICE = null, VIP_PRICE = 0, P_PRICE = 1234567.25 "
                 "where PROD_ID = 'C300'");
    // For C300 the market text 12.5 is copied into the shop box first, yet the null shop price
    // must replace it with an empty text. For NOPE no product is read and the boxes keep their
    // starting zeros.
    const std::tuple<const char*, QStringList> cases[] = {
        {"C300", {"12.5", "", "0", "1234567.25", "95"}},  // an unset price shows an empty box, not 0
        {"NOPE", {"0", "0", "0", "0", "0"}},
    };
    for (const auto& [prodId, expected] : cases) {
        open(prodId);
        logic->show();
        EXPECT_EQ(boxes(), expected) << prodId;
    }
}

TEST_F(PriceResetLogic, TypingCopiesTheMarketPriceIntoAllAndTheShopPriceIntoTheMemberPrice)
{
    using Step = std::pair<PriceReset::Box, QString>;
    // Copies run one way only: market into all the others, shop into member. After market 120, a
    // shop price of 110 changes shop and member and leaves wholesale and credit at 120. In the
    // last case the market price overwrites the 70 typed earlier, while the credit price typed
    // afterwards stands.
    const std::tuple<const char*, QList<Step>, QStringList> cases[] = {
        {"market", {{PriceReset::Market, "120"}}, {"120", "120", "120", "120", "120"}},
        {"market then shop",
         {{PriceReset::Market, "120"}, {PriceReset::Shop, "110"}},
         {"120", "110", "110", "120", "120"}},
        {"shop alone", {{PriceReset::Shop, "88"}}, {"100", "88", "88", "80", "95"}},
        {"member", {{PriceReset::Member, "70"}}, {"100", "90", "70", "80", "95"}},
        {"wholesale", {{PriceReset::Wholesale, "60"}}, {"100", "90", "85", "60", "95"}},
        {"credit", {{PriceReset::Credit, "99"}}, {"100", "90", "85", "80", "99"}},
        {"later boxes after the market price keep what they got",
         {{PriceReset::Member, "70"}, {PriceReset::Market, "130"}, {PriceReset::Credit, "140"}},
         {"130", "130", "130", "130", "140"}},
    };
    for (const auto& [name, steps, expected] : cases) {
        // A fresh object for each case, so no typed text carries over into the next.
        open();
        logic->show();
        for (const auto& [box, text] : steps)
            type(box, text);
        EXPECT_EQ(boxes(), expected) << name;
    }
}

TEST_F(PriceResetLogic, EveryCopyIsAnnouncedSoTheWindowShowsIt)
{
    logic->show();
    // The spy is attached after show(), so the signals from filling the boxes are not counted.
    QSignalSpy spy(logic.get(), &PriceReset::textChanged);
    logic->setText(PriceReset::Market, "5");
    QList<int> changed;
    // Each signal carries the box and its new text. The member box is announced twice with the
    // same "5", so an unchanged text is announced too.
    for (const QList<QVariant>& args : spy) {
        changed << args.at(0).toInt();
        EXPECT_EQ(args.at(1).toString(), "5");
    }
    // Market, shop, member (the shop price's copy), member again, wholesale, credit.
    EXPECT_EQ(changed, QList<int>({0, 1, 2, 2, 3, 4}));
}

TEST_F(PriceResetLogic, YesWritesTheFivePricesAndTheTimeOfDayAndHandsTheMarketPriceToTheLine)
{
    logic->show();
    EXPECT_EQ(logic->handOver(), 77) << "the line's own price until a price is confirmed";
    type(PriceReset::Market, "120");
    // Half-typed texts such as a lone blank pass through the boxes without complaint; the number
    // check belongs to confirm(). The member box gets the copy, blanks included, and it is stored
    // as 110 as well.
    type(PriceReset::Shop, " 110 ");  // blanks around the number are no fault
    type(PriceReset::Credit, "99.5");
    QSignalSpy closed(logic.get(), &PriceReset::closeRequested);
    // The answer has to be ready beforehand, because confirm() asks the question and acts on the
    // reply within the call.
    ui.answer(true);
    logic->confirm();

    EXPECT_EQ(ui.log(), QList<ScriptedUi::Entry>({{ScriptedUi::Kind::Confirm, "確認更新單品價格.."}}));
    // The values are the five prices in box order, then the change date and the time. The member
    // price 110 came from the shop box and the wholesale price 120 from the market box.
    EXPECT_EQ(stored(), QStringList({"120", "110", "110", "120", "99.5", "2006/01/01", "14:05:09"}))
        << "the change date stays; the time is the time of day alone";
    // The neighbouring products show that the update reaches the one product code only.
    EXPECT_EQ(stored("A100"), untouched());
    EXPECT_EQ(stored("C300"), untouched());
    EXPECT_EQ(logic->handOver(), 120);
    EXPECT_TRUE(logic->isClosed());
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PriceResetLogic, NoWritesNothingClosesAndTheLineKeepsItsPrice)
{
    logic->show();
    type(PriceReset::Market, "120");
    ui.answer(false);
    logic->confirm();
    // Answering no closes the dialog just as yes does; only the writing and the new line price are
    // left out.
    EXPECT_EQ(stored(), untouched());
    EXPECT_EQ(logic->handOver(), 77);
    EXPECT_TRUE(logic->isClosed());
}

TEST_F(PriceResetLogic, GivingUpClosesWithoutAQuestion)
{
    logic->show();
    type(PriceReset::Market, "120");
    logic->giveUp();  // the scripted port holds no answer: a question would fail the test
    EXPECT_TRUE(logic->isClosed());
    EXPECT_EQ(logic->handOver(), 77);
    EXPECT_EQ(stored(), untouched());
}

TEST_F(PriceResetLogic, APriceThatIsNoNumberIsRefusedNamingItsBoxAndNothingIsAsked)
{
    // Besides plain letters this covers an empty and a blank box, a thousands separator, a
    // currency sign, nan, and 1e999, which is too large for a double. Market and shop texts are
    // also copied into later boxes, so "12a" stands in all five; still just one warning appears,
    // naming the first faulty box.
    const std::tuple<PriceReset::Box, QString> cases[] = {
        {PriceReset::Market, "12a"},      {PriceReset::Shop, ""},      {PriceReset::Member, "  "},
        {PriceReset::Wholesale, "1,200"}, {PriceReset::Credit, "abc"}, {PriceReset::Credit, "1e999"},
        {PriceReset::Market, "nan"},      {PriceReset::Shop, "$5"},
    };
    for (const auto& [box, text] : cases) {
        open();
        logic->show();
        ui.clear();
        logic->setText(box, text);
        logic->confirm();
        const QString what = PriceReset::caption(box) + " '" + text + "'";
        EXPECT_EQ(ui.log(), QList<ScriptedUi::Entry>({{ScriptedUi::Kind::Warning, PriceReset::notANumberText(box)}}))
            << what.toStdString();
        // The focus goes to the box named in the warning, so the clerk can mend it on the spot.
        EXPECT_EQ(ui.focused(), PriceReset::boxName(box)) << what.toStdString();
        EXPECT_FALSE(logic->isClosed()) << what.toStdString();
        EXPECT_EQ(logic->handOver(), 77) << what.toStdString();
        EXPECT_EQ(stored(), untouched()) << what.toStdString();
    }
    EXPECT_EQ(PriceReset::notANumberText(PriceReset::Credit), "商品貸價必須輸入數字...!");
}

TEST_F(PriceResetLogic, WithoutTheEditRightNothingIsAskedNorWritten)
{
    // The right needs a row with this window's name and a non-zero S_EDIT. A zero, a null, a row
    // for another window and an empty table all count as no right.
    const std::tuple<const char*, RightsTable> cases[] = {
        {"S_EDIT 0", RightsTable({"Form_name", "S_EDIT"}, {{test::kBillForm, 0}}, "Power.dat")},
        {"S_EDIT empty", RightsTable({"Form_name", "S_EDIT"}, {{test::kBillForm, QVariant()}}, "Power.dat")},
        {"another window's row", RightsTable({"Form_name", "S_EDIT"}, {{"FormOther", 1}}, "Power.dat")},
        {"no rows", RightsTable({"Form_name", "S_EDIT"}, {}, "Power.dat")},
    };
    for (const auto& [name, table] : cases) {
        // The table is replaced before open(), which hands it to the new logic object.
        rights = table;
        open();
        logic->show();
        ui.clear();
        type(PriceReset::Market, "120");
        // The typed price is valid, so the missing right alone stops the write. A message takes
        // the place of the question, and the dialog closes.
        logic->confirm();
        EXPECT_EQ(ui.log(), QList<ScriptedUi::Entry>({{ScriptedUi::Kind::Message, "權限不足...!"}})) << name;
        EXPECT_TRUE(logic->isClosed()) << name;
        EXPECT_EQ(logic->handOver(), 77) << name;
        EXPECT_EQ(stored(), untouched()) << name;
    }
}

TEST_F(PriceResetLogic, AProductThatDoesNotExistChangesNoRowButTheLineTakesThePrice)
{
    open("NOPE");
    logic->show();
    type(PriceReset::Market, "55");
    ui.answer(true);
    // The update matches no row, which is not treated as an error: the dialog closes and the line
    // takes 55.
    logic->confirm();
    EXPECT_TRUE(logic->isClosed());
    EXPECT_EQ(logic->handOver(), 55);
    for (const char* id : {"A100", "B200", "C300"})
        EXPECT_EQ(stored(id), untouched()) << id;
    // No product may be created for the unknown code.
    EXPECT_EQ(conn.selectValue("select count(*) from PRODUCT").toInt(), 3);
}

TEST_F(PriceResetLogic, ADatabaseErrorIsShownTheDialogStaysAndTheLineTakesThePriceLater)
{
    conn.execute("create exception PRICE_LOCKED '價格鎖定中'");
    // The trigger makes every update of PRODUCT fail, while reading the prices still works.
    conn.execute("create trigger PRODUCT_PRICE_LOCK for PRODUCT before update as begin exception PRICE_LOCKED; end");
    logic->show();
    type(PriceReset::Market, "120");
    ui.answer(true);
    logic->confirm();
    // The first entry is the question, the second the warning with the database's own text.
    ASSERT_EQ(ui.log().size(), 2);
    EXPECT_EQ(ui.log()[1].kind, ScriptedUi::Kind::Warning);
    EXPECT_TRUE(ui.log()[1].text.contains("價格鎖定中")) << ui.log()[1].text.toStdString();
    EXPECT_FALSE(logic->isClosed());
    // The failed write does not take back the confirmed price: handOver() already gives 120 while
    // the table is unchanged and the dialog still open.
    EXPECT_EQ(logic->handOver(), 120);
    EXPECT_EQ(boxes(), QStringList({"120", "120", "120", "120", "120"}));
    EXPECT_EQ(stored(), untouched());
}

TEST_F(PriceResetLogic, TheProductCodeIsBoundNotWrittenIntoTheStatement)
{
    // Put between quotes in the statement, this text would read 'B200' or ''='', which is true for
    // every row. As a bound value it is merely a code that no product has, so the boxes stay at 0
    // and the update changes nothing.
    open("B200' or ''='");
    logic->show();
    EXPECT_EQ(boxes(), QStringList({"0", "0", "0", "0", "0"}));
    type(PriceReset::Market, "1");
    ui.answer(true);
    logic->confirm();
    for (const char* id : {"A100", "B200", "C300"})
        EXPECT_EQ(stored(id), untouched()) << id;
}

}  // namespace
