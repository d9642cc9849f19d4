// The draft of a bill in the window: closed for the host while a bill is being entered, the next
// window asks, and Yes shows the bill again in its grid, with its typed date and the toolbar of a
// bill being entered; No shows the month's bills and says where the draft was put; a draft of a
// stored bill that changed meanwhile is refused with a message. The clerk's own close, which
// gives the bill up, leaves no draft.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

#include "bill_window_host.h"
#include "forms/base/command.h"
#include "platform/widgets/db_grid.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

struct BillWindowDraft : test::BillWindowHost {
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;
    QString provider;
    std::vector<test::DemoCode> codes;

    // The fixture's providers and bills, and three products of P001 with barcodes.
    void fill(db::Connection& c) override
    {
        BillWindowHost::fill(c);
        provider = "P001";
        for (int i = 1; i <= 3; ++i) {
            const test::DemoCode code{QStringLiteral("471000000000%1").arg(i), QStringLiteral("T%1").arg(i)};
            c.execute("insert into PRODUCT(PROD_ID, PROD_BARCODE, PROD_NAME, UNITNAME, IN_PACK, STD_COST, SALE_PRICE, "
                      "DEL_FLAG, IN_TAG, PROVIDER_ID, FLAG) values(:id, :barcode, :name, '瓶', '瓶', 10, 15, 'False', "
                      "'0', 'P001', '商品')",
                      {{"id", code.prodId}, {"barcode", code.barcode}, {"name", QStringLiteral("測試品%1").arg(i)}});
            codes.push_back(code);
        }
    }
    void openShown()
    {
        w = open(&ui);
        w->show();
        QCoreApplication::processEvents();
    }
    RecordSet& header() { return w->form().records().CDS_Instorage; }
    RecordSet& lines() { return w->form().records().CDS_InstorageSub; }
    bool enabled(const char* button) { return child<QToolButton>(*w, button)->isEnabled(); }
    std::string said() { return ui.texts().join("|").toStdString(); }
    QStringList drafts() { return QDir(host + "Drafts").entryList(QDir::Files); }

    // Lines typed by their barcodes, the last left open when `open` is set.
    void typeLines(int count, bool open)
    {
        w->form().setPidClass(3);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(runCommand(ui, [&] {
                lines().append();
                lines().field("TEMPPRODID").setValue(codes[size_t(i)].barcode, ChangeOrigin::User);
                lines().field("V_QTY").setValue(i + 2, ChangeOrigin::User);
                if (!open || i + 1 < count)
                    lines().post();
            })) << said();
    }
    // A new bill of the provider with two lines posted and a third being typed, then the host
    // closes the window.
    void enterAndLeaveForTheHost()
    {
        openShown();
        QTest::keyClick(w.get(), Qt::Key_F5);
        ASSERT_EQ(header().state(), DataSetState::Insert) << said();
        header().setValue("PROVIDER_ID", provider);
        header().setValue("TAX_KIND", "0");
        w->form().setMaskEdit1("2006/11/19");
        typeLines(3, true);
        w->closeForHost();
        w.reset();
        ASSERT_EQ(drafts(), QStringList{"A001-FormTovraBill.json"});
    }
};

TEST_F(BillWindowDraft, YesShowsTheBillAgainAsItWasBeingEntered)
{
    enterAndLeaveForTheHost();
    ui.answer(true);
    openShown();
    EXPECT_FALSE(ui.answersLeft());
    ASSERT_EQ(header().state(), DataSetState::Insert) << said();
    auto* grid = child<DbGrid>(*w, "bsSkinDBGrid1");
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(lines().valueAt(2, lines().fieldIndex("PROD_ID")).toString(), codes[2].prodId);
    EXPECT_EQ(lines().valueAt(2, lines().fieldIndex("V_QTY")).toDouble(), 4);
    EXPECT_EQ(text(*w, "MaskEdit1"), "2006/11/19");
    EXPECT_TRUE(enabled("dbSBtnSave"));
    EXPECT_FALSE(enabled("dbSBtnNew1"));
    // F8 stores it, and the draft goes.
    QTest::keyClick(w.get(), Qt::Key_F8);
    EXPECT_EQ(header().state(), DataSetState::Browse) << said();
    EXPECT_TRUE(drafts().isEmpty());
}

TEST_F(BillWindowDraft, NoShowsTheMonthsBillsAndSaysWhereTheDraftWent)
{
    enterAndLeaveForTheHost();
    ui.answer(false);
    openShown();
    EXPECT_FALSE(ui.answersLeft());
    EXPECT_EQ(header().state(), DataSetState::Browse);
    EXPECT_TRUE(enabled("dbSBtnNew1"));
    const QStringList kept = drafts();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept.first().startsWith("A001-FormTovraBill.json.kept-")) << kept.first().toStdString();
    EXPECT_TRUE(ui.texts().last().contains(kept.first())) << said();
}

TEST_F(BillWindowDraft, AStoredBillChangedMeanwhileIsRefusedAndTheWindowBrowses)
{
    openShown();
    ASSERT_EQ(header().field("MASTERBILLID").asString(), "20061115002");
    QTest::keyClick(w.get(), Qt::Key_F7);
    ASSERT_EQ(header().state(), DataSetState::Edit) << said();
    typeLines(1, false);
    w->closeForHost();
    w.reset();
    {
        db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
        c.open();
        c.execute("update TOVRA_MASTER set NOTE = '另一位店員' where MASTERBILLID = '20061115002'");
    }
    ui.answer(true);
    openShown();
    EXPECT_FALSE(ui.answersLeft());
    EXPECT_TRUE(ui.texts().last().contains(QStringLiteral("20061115002 在草稿之後已被修改"))) << said();
    EXPECT_EQ(header().state(), DataSetState::Browse);
    EXPECT_TRUE(enabled("dbSBtnEdit"));
    EXPECT_EQ(lines().recordCount(), 2) << "the stored lines of the bill shown";
}

TEST_F(BillWindowDraft, TheClerksCloseGivingTheBillUpLeavesNoDraft)
{
    openShown();
    QTest::keyClick(w.get(), Qt::Key_F5);
    header().setValue("PROVIDER_ID", provider);
    typeLines(1, false);
    ASSERT_EQ(drafts().size(), 1);
    ui.answer(true);  // "close and give up the bill?"
    w->close();
    EXPECT_FALSE(ui.answersLeft());
    EXPECT_TRUE(drafts().isEmpty());
}

}  // namespace
