// The bill window by keyboard alone, on the demo data: F5, a provider typed, then only Enter (or
// Tab) until the keyboard is in the line grid, a line keyed, and F8 stores the bill.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "bill_window_host.h"
#include "platform/widgets/db_grid.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

// Records the messages, and moves the keyboard where the logic asks, as the window's own Ui does.
struct FocusingUi : ScriptedUi {
    QWidget* window = nullptr;
    void focus(const QString& controlName) override
    {
        ScriptedUi::focus(controlName);
        if (QWidget* c = window ? window->findChild<QWidget*>(controlName) : nullptr)
            c->setFocus(Qt::OtherFocusReason);
    }
};

struct BillWindowKeyboard : test::BillWindowHost {
    FocusingUi ui;
    std::unique_ptr<TFormTovraBill> w;
    DbGrid* grid = nullptr;
    QString provider, product;

    void fill(db::Connection& c) override
    {
        c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");
        const QString buyable = QStringLiteral(
            "PROD_BARCODE is not null and coalesce(IN_TAG, '') <> '1' and lower(coalesce(DEL_FLAG, '')) <> 'true'");
        provider = c.selectValue("select first 1 PROVIDER_ID from PRODUCT where " + buyable +
                                 " group by PROVIDER_ID order by PROVIDER_ID")
                       .toString();
        product = c.selectValue("select first 1 PROD_ID from PRODUCT where PROVIDER_ID = :P and " + buyable +
                                    " order by PROD_ID",
                                {{"P", provider}})
                      .toString();
        ASSERT_FALSE(product.isEmpty());
    }

    void openShown()
    {
        w = open(&ui);
        ui.window = w.get();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = child<DbGrid>(*w, "bsSkinDBGrid1");
    }
    RecordSet& header() { return w->form().records().CDS_Instorage; }
    RecordSet& lines() { return w->form().records().CDS_InstorageSub; }
    QWidget* focus() { return QApplication::focusWidget(); }
    std::string said() { return ui.texts().join("|").toStdString(); }
    bool inGrid() { return focus() && (focus() == grid || grid->isAncestorOf(focus())); }
    // The named component the keyboard is in, for the failure's text.
    std::string where()
    {
        QStringList path;
        for (QWidget* f = focus(); f && f != w.get(); f = f->parentWidget())
            if (!f->objectName().isEmpty())
                path << f->objectName() + "(" + f->metaObject()->className() + ")";
        return focus() ? path.join(" < ").toStdString() : std::string("nowhere");
    }
    // Closes a list that dropped open (the source orders offered after a new bill or a provider).
    void closeOpenList()
    {
        QTest::qWait(20);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            QTest::qWait(20);
        }
    }
    void press(Qt::Key key)
    {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : focus();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key);
        closeOpenList();
    }
};

// From F5 to a stored bill with the keyboard only: the provider typed into its box, then nothing
// but Enter (or Tab) until the keyboard is in the lines, for each arrival mode (with "指寄" the
// consignee boxes are stops on the way, chosen by the arrow keys on the arrival modes).
TEST_F(BillWindowKeyboard, FromTheProviderOnlyEnterOrTabReachTheLinesAndF8StoresTheBill)
{
    struct Case {
        const char* name;
        Qt::Key key;
        bool shipTo;
    };
    const Case cases[] = {{"Enter", Qt::Key_Return, false},
                          {"Tab", Qt::Key_Tab, false},
                          {"Enter, 指寄", Qt::Key_Return, true},
                          {"Tab, 指寄", Qt::Key_Tab, true}};
    openShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        QTest::keyClick(focus(), Qt::Key_F5);
        closeOpenList();
        ASSERT_EQ(header().state(), DataSetState::Insert) << said();
        // The source orders took the keyboard; the provider's box is two back.
        press(Qt::Key_Backtab);
        press(Qt::Key_Backtab);
        auto* providerBox = child<QComboBox>(*w, "wwDBLookupCombo1");
        ASSERT_TRUE(focus() == providerBox || providerBox->isAncestorOf(focus())) << where();
        QTest::keyClicks(focus(), provider.toLower());
        press(Qt::Key_Return);
        ASSERT_EQ(header().field("PROVIDER_ID").asString(), provider) << said();

        QStringList passed;
        bool shipToChosen = false;
        for (int i = 0; i < 20 && !inGrid(); ++i) {
            passed << QString::fromStdString(where()).section(QLatin1Char('('), 0, 0);
            if (c.shipTo && !shipToChosen && focus()->parentWidget()->objectName() == "bsSkinDBRadioGroup1") {
                press(Qt::Key_Right);
                press(Qt::Key_Right);
                ASSERT_EQ(header().field("FR_FLAG").asString(), QStringLiteral("指寄")) << where();
                shipToChosen = true;
            }
            press(c.key);
        }
        ASSERT_TRUE(inGrid()) << "stopped in " << where() << " after " << passed.join(" > ").toStdString();
        if (c.shipTo) {
            EXPECT_TRUE(shipToChosen);
            EXPECT_TRUE(passed.join(" ").contains("bsSkinDBEdit7")) << passed.join(" > ").toStdString();
        } else {
            EXPECT_FALSE(passed.join(" ").contains("bsSkinDBEdit5")) << passed.join(" > ").toStdString();
        }
        if (header().field("STOCK_ID").asString().isEmpty())
            header().setValue("STOCK_ID", QStringLiteral("A01"));

        // Enter in the empty lines starts the first; its code, Enter, a quantity, Enter.
        press(Qt::Key_Return);
        ASSERT_TRUE(grid->isEditingCell()) << said();
        QTest::keyClicks(focus(), product);
        press(Qt::Key_Return);
        ASSERT_EQ(lines().field("PROD_ID").asString(), product) << said();
        ASSERT_EQ(grid->currentIndex().data(RecordSetModel::FieldNameRole).toString(), "V_QTY") << said();
        // Typing opens the quantity's cell.
        QTest::keyClicks(focus(), "4");
        press(Qt::Key_Return);
        QTest::keyClick(focus(), Qt::Key_F8);
        EXPECT_TRUE(ui.texts().isEmpty()) << said();
        ASSERT_EQ(header().state(), DataSetState::Browse) << said();
        const QString number = header().field("MASTERBILLID").asString();

        db::Connection db({host + "Data/POSDATA.GDB", {}, {}});
        db.open();
        EXPECT_EQ(
            db.selectValue("select PROVIDER_ID from TOVRA_MASTER where MASTERBILLID = :B", {{"B", number}}).toString(),
            provider);
        EXPECT_EQ(
            db.selectValue("select FR_FLAG from TOVRA_MASTER where MASTERBILLID = :B", {{"B", number}}).toString(),
            c.shipTo ? QStringLiteral("指寄") : QStringLiteral("自送"));
        EXPECT_EQ(
            db.selectValue("select count(*) from TOVRA_SUB where MASTERBILLID = :B and PROD_ID = :P and V_QTY = 4",
                           {{"B", number}, {"P", product}})
                .toInt(),
            1);
    }
}

}  // namespace
