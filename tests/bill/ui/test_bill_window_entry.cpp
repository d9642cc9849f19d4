// The bill window's share of the line entry and of the header, driven by real key and mouse
// events on the demo data: Timer2's deferred code after a product was created, Ctrl+F1 by where
// the keyboard is, the double click on "廠商編號", the cost-slip mark of a line, the header's
// controls that follow the form, leaving the bill-date entry, Esc back through the header, a
// scanner ending its codes with a Linefeed, and a whole receipt from F5 to F8 by keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>

#include "bill_window_host.h"
#include "platform/widgets/db_grid.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

const QString kClosed = QStringLiteral("單據日期以關帳,不可修改,請洽系統設計師.");

struct BillWindowEntry : test::BillWindowHost {
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;
    DbGrid* grid = nullptr;
    QString provider;
    using Code = test::DemoCode;
    std::vector<Code> codes;  // three buyable products of `provider`, by barcode

    void fill(db::Connection& c) override
    {
        c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");
        codes = test::buyableDemoCodes(c, 3, provider);
        ASSERT_EQ(codes.size(), 3u);
    }

    void openShown()
    {
        w = open(&ui);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = child<DbGrid>(*w, "bsSkinDBGrid1");
        w->form().setPidClass(3);  // "不分碼"
    }
    RecordSet& header() { return w->form().records().CDS_Instorage; }
    RecordSet& lines() { return w->form().records().CDS_InstorageSub; }
    QVariant lineValue(int row, const char* field)
    {
        return lines().valueAt(row, lines().fieldIndex(QString::fromLatin1(field)));
    }
    QWidget* focus() { return QApplication::focusWidget(); }
    std::string said() { return ui.texts().join("|").toStdString(); }

    // F5 with the provider and stock location set, and the keyboard in the empty grid.
    void newBillInGrid()
    {
        QTest::keyClick(w.get(), Qt::Key_F5);
        ASSERT_EQ(header().state(), DataSetState::Insert) << said();
        header().setValue(QStringLiteral("PROVIDER_ID"), provider);
        header().setValue(QStringLiteral("STOCK_ID"), QStringLiteral("A01"));
        grid->setFocus();
        ASSERT_EQ(focus(), grid);
    }
    // A code typed into the grid as a scanner sends it, ended by `end`.
    void scan(const QString& code, QKeyEvent* end)
    {
        QTest::keyClicks(focus(), code);
        QApplication::sendEvent(focus(), end);
        delete end;
    }
    // A sibling module in the host folder: the stand-in whose GetNewID hands back
    // TOVRA_NEW_PRODUCT_ID.
    void installModule(const char* baseName)
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(PRODUCT_MODULE), host + QString::fromLatin1(baseName) + ".so"));
    }
};

// A click on a checkable group box's own check box.
void clickCheckBox(QGroupBox* box)
{
    // The protected member reached through a pointer to it (the box is no Options).
    struct Options : QGroupBox {
        static void of(const QGroupBox* box, QStyleOptionGroupBox* option)
        {
            void (QGroupBox::*init)(QStyleOptionGroupBox*) const = &Options::initStyleOption;
            (box->*init)(option);
        }
    };
    QStyleOptionGroupBox option;
    Options::of(box, &option);
    const QRect r = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
    ASSERT_TRUE(r.isValid());
    QTest::mouseClick(box, Qt::LeftButton, {}, r.center());
}

QKeyEvent* returnKey() { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }

// ------------------------------------------------------------------------------------------------
// Timer2

TEST_F(BillWindowEntry, Timer2PutsTheCreatedProductsCodeIntoTheLineOnceTheCodeRuleReturned)
{
    installModule("Mirelo");
    const QString created = codes[1].prodId;  // what the product module "created"
    qputenv("TOVRA_NEW_PRODUCT_ID", created.toLatin1());
    openShown();
    newBillInGrid();
    auto* timer2 = w->findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_NE(timer2, nullptr);
    EXPECT_FALSE(timer2->isActive());
    ui.answer(true);  // 品代號不存在,確定新增商品資料.  now?
    scan(QStringLiteral("NOSUCH77"), returnKey());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("品代號不存在,確定新增商品資料.  now?")});
    // The rule resolved the line to the new product; the typed text stands in the code until
    // the deferred assignment runs.
    EXPECT_EQ(lineValue(0, "PROD_ID").toString(), created);
    EXPECT_EQ(lineValue(0, "TEMPPRODID").toString(), "NOSUCH77");
    EXPECT_TRUE(timer2->isActive());
    EXPECT_TRUE(timer2->isSingleShot());
    EXPECT_EQ(timer2->interval(), 50);
    QTRY_COMPARE_WITH_TIMEOUT(lineValue(0, "TEMPPRODID").toString(), created, 2000);
    EXPECT_EQ(lineValue(0, "PROD_ID").toString(), created);
    EXPECT_FALSE(timer2->isActive()) << "it runs once per product created";
    EXPECT_FALSE(w->form().lineEntry().timer2Armed());
    EXPECT_EQ(ui.texts().size(), 1) << said();
    qunsetenv("TOVRA_NEW_PRODUCT_ID");
}

// ------------------------------------------------------------------------------------------------
// Ctrl+F1 and the provider caption

TEST_F(BillWindowEntry, CtrlF1OpensTheProductModuleFromTheLinesAndTheProviderModuleFromALookupCombo)
{
    // Only the product module lies in the host folder: the provider module's call fails with the
    // load error, which tells the two apart.
    installModule("Mirelo");
    qputenv("TOVRA_NEW_PRODUCT_ID", "NEWPROD1");
    openShown();
    newBillInGrid();
    const QString loadError = QStringLiteral("無法載入模組。");
    struct Case {
        const char* where;
        bool cellOpen;
        QString product;  // NewProductId afterwards
        QStringList messages;
    };
    const Case cases[] = {
        {"bsSkinDBGrid1", false, "NEWPROD1", {}},     {"bsSkinDBGrid1", true, "NEWPROD1", {}},
        {"wwDBLookupCombo1", false, "", {loadError}}, {"wwDBLookupCombo2", false, "", {loadError}},
        {"wwDBLookupCombo3", false, "", {loadError}}, {"MaskEdit1", false, "untouched", {}},
        {"bsSkinDBEdit11", false, "untouched", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.where) + (c.cellOpen ? " (cell open)" : ""));
        ui.clear();
        w->form().state().NewProductId = QStringLiteral("untouched");
        QWidget* target = child(*w, c.where);
        target->setFocus();
        if (c.cellOpen) {
            QTest::keyClick(grid, Qt::Key_Return);  // opens the new line's code cell
            ASSERT_TRUE(grid->isEditingCell());
            ASSERT_TRUE(grid->isAncestorOf(focus()));
        }
        QTest::keyClick(focus(), Qt::Key_F1, Qt::ControlModifier);
        EXPECT_EQ(w->form().state().NewProductId, c.product);
        EXPECT_EQ(ui.texts(), c.messages) << said();
    }
    // The double click on "廠商編號" is the provider module's too.
    ui.clear();
    w->form().state().NewProductId = QStringLiteral("untouched");
    QTest::mouseDClick(child(*w, "bsSkinStdLabel3"), Qt::LeftButton);
    EXPECT_EQ(ui.texts(), QStringList{loadError});
    EXPECT_EQ(w->form().state().NewProductId, "");
    qunsetenv("TOVRA_NEW_PRODUCT_ID");
}

// ------------------------------------------------------------------------------------------------
// The cost-slip mark

TEST_F(BillWindowEntry, ALineWhoseCostSlippedByAUnitIsMarkedInItsPriceCell)
{
    openShown();
    newBillInGrid();
    w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("TEMPPRODID"));
    scan(codes[0].barcode, returnKey());
    // The second line is entered on past its code: Enter goes to the quantity, then the price.
    w->form().setSubgridIndex(15);
    scan(codes[1].barcode, returnKey());
    ASSERT_EQ(lineValue(1, "PROD_ID").toString(), codes[1].prodId) << said();
    const int priceColumn = grid->recordSetModel()->columnOfField("V_PRICE");
    const int bPrice = grid->recordSetModel()->columnOfField("B_PRICE");
    auto mark = [&](int row, int role) { return grid->model()->index(row, priceColumn).data(role); };
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(mark(row, Qt::BackgroundRole).isValid()) << "a line at its product's cost";
        EXPECT_FALSE(mark(row, Qt::ToolTipRole).isValid());
    }
    // The second line keyed at ten times its cost, as a carton's price on a piece.
    const double cost = lineValue(1, "V_PRICE").toDouble();
    ASSERT_GT(cost, 0);
    auto typePrice = [&](double price) {
        grid->setCurrentIndex(grid->model()->index(1, bPrice));
        QTest::keyClicks(focus(), QString::number(price));
        QTest::keyClick(focus(), Qt::Key_Return);
    };
    typePrice(cost * 10);
    EXPECT_DOUBLE_EQ(lineValue(1, "V_PRICE").toDouble(), cost * 10) << said();
    EXPECT_TRUE(mark(1, Qt::BackgroundRole).isValid());
    EXPECT_EQ(mark(1, Qt::ToolTipRole).toString(), w->form().lineEntry().costSlipHint(1).value_or("<none>"));
    EXPECT_FALSE(mark(1, Qt::ToolTipRole).toString().isEmpty());
    EXPECT_FALSE(mark(0, Qt::BackgroundRole).isValid()) << "the other line keeps no mark";
    // Only the price column carries it.
    EXPECT_FALSE(grid->model()->index(1, bPrice).data(Qt::BackgroundRole).isValid());
    // Back at its cost, the mark goes.
    typePrice(cost);
    EXPECT_DOUBLE_EQ(lineValue(1, "V_PRICE").toDouble(), cost);
    EXPECT_FALSE(mark(1, Qt::BackgroundRole).isValid());
}

// ------------------------------------------------------------------------------------------------
// The header's controls

TEST_F(BillWindowEntry, TheHeaderControlsShowTheFormsState)
{
    openShown();
    auto* copy = child<QPushButton>(*w, "bsSkinButton2");
    auto* shipTo = child<QGroupBox>(*w, "bsSkinGroupBox1");
    EXPECT_TRUE(copy->isEnabled()) << "browsing";

    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_EQ(header().state(), DataSetState::Insert) << said();
    EXPECT_FALSE(copy->isEnabled());
    // The new bill's dates stand in both entries.
    EXPECT_EQ(text(*w, "MaskEdit1"), "2006/11/20");
    EXPECT_EQ(text(*w, "MaskEdit2"), "2006/11/20");
    // The bill-date entry takes the focus, then the source-order box of the open orders.
    EXPECT_EQ(ui.focusLog().mid(ui.focusLog().size() - 2), (QStringList{"MaskEdit1", "bsSkinDBComboBox2"}));

    // The consignee group follows the arrival mode; a click on its own box changes nothing.
    EXPECT_FALSE(shipTo->isChecked());
    EXPECT_FALSE(child(*w, "bsSkinDBEdit5")->isEnabled());
    QRadioButton* consignee = nullptr;
    for (QRadioButton* b : child(*w, "bsSkinDBRadioGroup1")->findChildren<QRadioButton*>())
        if (b->text() == QStringLiteral("指寄"))
            consignee = b;
    ASSERT_NE(consignee, nullptr);
    QTest::mouseClick(consignee, Qt::LeftButton);
    ASSERT_EQ(header().field("FR_FLAG").asString(), QStringLiteral("指寄"));
    EXPECT_TRUE(shipTo->isChecked());
    EXPECT_TRUE(child(*w, "bsSkinDBEdit5")->isEnabled());
    clickCheckBox(shipTo);
    EXPECT_TRUE(shipTo->isChecked());
    header().setValue("FR_FLAG", QStringLiteral("宅配"));
    EXPECT_FALSE(shipTo->isChecked());

    // The provider's closing day beside the accounts date, the project's name beside its code.
    header().setValue("PROVIDER_ID", provider);
    EXPECT_EQ(child<QLabel>(*w, "Label2")->text(), w->form().model().Label2);
    EXPECT_FALSE(child<QLabel>(*w, "Label2")->text().isEmpty());
    header().setValue("PROJ_ID", QStringLiteral("PJ2402"));
    EXPECT_EQ(text(*w, "bsSkinEdit1"), QStringLiteral("年中慶促銷活動"));

    QTest::keyClick(w.get(), Qt::Key_F9);  // cancel
    EXPECT_EQ(header().state(), DataSetState::Browse);
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(ui.texts().isEmpty()) << said();
}

// ------------------------------------------------------------------------------------------------
// Leaving the bill-date entry

TEST_F(BillWindowEntry, LeavingTheBillDateEntryBeforeTheClosingDateKeepsTheFocusThere)
{
    openShown();
    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_EQ(header().state(), DataSetState::Insert) << said();
    // New bills close on 2006/11/15 from now on.
    {
        db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
        c.open();
        c.execute("create table TEMPDEP_20061115 (X integer)");
    }
    auto* entry = child<QLineEdit>(*w, "MaskEdit1");
    const QString accBefore = header().field("ACC_DATE").asString();
    struct Case {
        const char* typed;
        Qt::Key leaveBy;
        bool refused;
    };
    for (const Case& c : {Case{"20061110", Qt::Key_Return, true}, Case{"20061114", Qt::Key_Tab, true},
                          Case{"20061115", Qt::Key_Return, false}}) {
        SCOPED_TRACE(c.typed);
        ui.clear();
        entry->setFocus();
        ASSERT_EQ(focus(), entry);
        entry->selectAll();
        entry->home(false);
        QTest::keyClicks(entry, QString::fromLatin1(c.typed));
        QTest::keyClick(entry, c.leaveBy);
        QTest::qWait(20);  // the focus comes back queued
        if (c.refused) {
            EXPECT_EQ(ui.texts(), QStringList{kClosed});
            EXPECT_EQ(focus(), entry);
            EXPECT_EQ(header().field("ACC_DATE").asString(), accBefore);
        } else {
            EXPECT_TRUE(ui.texts().isEmpty()) << said();
            EXPECT_NE(focus(), entry);
            EXPECT_EQ(header().field("ACC_DATE").asString(), "2006/11/15");
            EXPECT_EQ(text(*w, "MaskEdit2"), "2006/11/15");
        }
    }
    // The bill date itself is not changed by leaving the entry.
    EXPECT_EQ(header().field("BILL_DATE").asString(), "2006/11/20");
}

// ------------------------------------------------------------------------------------------------
// Enter and Esc in the header

TEST_F(BillWindowEntry, EscGoesBackWhereEnterCameFromInTheHeaderBoxes)
{
    openShown();
    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_EQ(header().state(), DataSetState::Insert) << said();
    auto in = [&](const char* name) {
        QWidget* c = child(*w, name);
        return focus() == c || c->isAncestorOf(focus());
    };
    // Enter from the first goes on to the second; Esc there comes back.
    for (auto [start, next] :
         {std::pair{"MaskEdit1", "wwDBLookupCombo1"}, std::pair{"bsSkinDBComboBox2", "bsSkinDBComboBox1"}}) {
        SCOPED_TRACE(start);
        child(*w, start)->setFocus();
        ASSERT_TRUE(in(start));
        QTest::keyClick(focus(), Qt::Key_Return);
        EXPECT_TRUE(in(next)) << focus()->objectName().toStdString();
        QTest::keyClick(focus(), Qt::Key_Escape);
        EXPECT_TRUE(in(start)) << focus()->objectName().toStdString();
    }
    child(*w, "MaskEdit2")->setFocus();
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_FALSE(in("MaskEdit2"));
    // The purchaser's box takes its Enter from the grid keys' rule, and Esc has no meaning there.
    child(*w, "wwDBLookupCombo3")->setFocus();
    QTest::keyClick(focus(), Qt::Key_Escape);
    EXPECT_TRUE(in("wwDBLookupCombo3"));
    // Esc in a box outside the list stays where it is.
    header().setValue("FR_FLAG", QStringLiteral("指寄"));
    QWidget* receiver = child(*w, "bsSkinDBEdit5");
    receiver->setFocus();
    QTest::keyClick(receiver, Qt::Key_Escape);
    EXPECT_EQ(focus(), receiver);
    // Enter in a header box of the grid keys' rule goes on to the next box.
    QTest::keyClick(receiver, Qt::Key_Return);
    EXPECT_EQ(focus(), child(*w, "bsSkinDBEdit6"));
}

// ------------------------------------------------------------------------------------------------
// A scanner ending its codes with a Linefeed

TEST_F(BillWindowEntry, ALinefeedEndsACodeInTheGridAsEnterDoes)
{
    struct Case {
        const char* name;
        std::function<QKeyEvent*()> end;
    };
    const Case cases[] = {
        {"Return", [] { return returnKey(); }},
        {"keypad Enter", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, "\r"); }},
        {"bare Linefeed", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "\n"); }},
        {"Ctrl+J", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier, "\n"); }},
    };
    openShown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newBillInGrid();
        w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("TEMPPRODID"));
        for (const Code& code : codes)
            scan(code.barcode, c.end());
        ASSERT_EQ(lines().rowCount(), 4) << said();
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(lineValue(r, "TEMPPRODID").toString(), codes[size_t(r)].barcode);
            EXPECT_EQ(lineValue(r, "PROD_ID").toString(), codes[size_t(r)].prodId);
        }
        EXPECT_TRUE(grid->isEditingCell());
        EXPECT_EQ(grid->currentIndex().row(), 3);
        EXPECT_TRUE(ui.texts().isEmpty()) << said();
        QTest::keyClick(w.get(), Qt::Key_F9);
        ASSERT_EQ(header().state(), DataSetState::Browse);
    }
}

// ------------------------------------------------------------------------------------------------
// A whole receipt by keys

TEST_F(BillWindowEntry, F5ProviderByKeysThreeScansAndF8StoreTheBillWithTheDaysFirstNumber)
{
    openShown();
    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_EQ(header().state(), DataSetState::Insert) << said();
    EXPECT_EQ(text(*w, "MaskEdit1"), "2006/11/20");
    // The focus goes to the bill-date entry (asked of the Ui, as a modal-box Ui would do it),
    // then, the demo data holding open purchase orders, to the source-order box.
    ASSERT_EQ(ui.focusLog().mid(ui.focusLog().size() - 2), (QStringList{"MaskEdit1", "bsSkinDBComboBox2"}));
    child(*w, "MaskEdit1")->setFocus();
    // Enter goes on to the provider box; its code typed and Enter hand it over.
    QTest::keyClick(focus(), Qt::Key_Return);
    auto* providerBox = child<QComboBox>(*w, "wwDBLookupCombo1");
    ASSERT_TRUE(focus() == providerBox || providerBox->isAncestorOf(focus()));
    QTest::keyClicks(focus(), provider.toLower());
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_EQ(header().field("PROVIDER_ID").asString(), provider) << said();
    EXPECT_FALSE(header().field("PROVIDER_NAME").asString().isEmpty());
    if (header().field("STOCK_ID").asString().isEmpty())
        header().setValue("STOCK_ID", QStringLiteral("A01"));

    // Into the grid, and three codes as a scanner sends them: characters and Enter in a burst.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("TEMPPRODID"));
    QTest::keyClick(focus(), Qt::Key_Return);  // the first line
    ASSERT_TRUE(grid->isEditingCell()) << said();
    for (const Code& code : codes) {
        for (QChar ch : code.barcode)
            QCoreApplication::postEvent(
                w->windowHandle(),
                new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (ch.unicode() - '0'), Qt::NoModifier, QString(ch)));
        QCoreApplication::postEvent(w->windowHandle(), returnKey());
    }
    QTest::qWait(50);
    ASSERT_EQ(lines().rowCount(), 4) << said();
    QTest::keyClick(focus(), Qt::Key_F8);
    EXPECT_TRUE(ui.texts().isEmpty()) << said();
    ASSERT_EQ(header().state(), DataSetState::Browse);
    const QString number = QStringLiteral("200611200001");
    EXPECT_EQ(header().field("MASTERBILLID").asString(), number);
    EXPECT_EQ(text(*w, "bsSkinDBEdit1"), number);

    db::Connection c({host + "Data/POSDATA.GDB", {}, {}});
    c.open();
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_MASTER where BILL_DATE = '2006/11/20'").toInt(), 1);
    EXPECT_EQ(c.selectValue("select PROVIDER_ID from TOVRA_MASTER where MASTERBILLID = :B", {{"B", number}}).toString(),
              provider);
    db::Statement s = c.prepare("select PROD_ID, TEMPPRODID from TOVRA_SUB where MASTERBILLID = ? order by KEYINTIME");
    s.bind(0, number);
    s.execute();
    QStringList stored;
    while (s.next())
        stored << s.value(0).toString() + ":" + s.value(1).toString();
    QStringList expected;
    for (const Code& code : codes)
        expected << code.prodId + ":" + code.barcode;
    EXPECT_EQ(stored, expected);
}

}  // namespace

// Beside each open order its list shows, in base units, what was ordered, received and is still
// to come; the box's text, and what picking one assigns, stay the order's number.
TEST_F(BillWindowEntry, TheSourceOrderListShowsEachOrdersFiguresBesideItsNumber)
{
    openShown();
    QTest::keyClick(w.get(), Qt::Key_F5);
    ASSERT_EQ(header().state(), DataSetState::Insert) << said();
    auto* source = child<QComboBox>(*w, "bsSkinDBComboBox2");
    const bill::FormControls& m = w->form().model();
    ASSERT_FALSE(m.bsSkinDBComboBox2.isEmpty());
    ASSERT_EQ(m.bsSkinDBComboBox2Figures.size(), m.bsSkinDBComboBox2.size());
    const QAbstractItemModel* items = source->model();
    ASSERT_EQ(items->rowCount(), m.bsSkinDBComboBox2.size());
    ASSERT_EQ(items->columnCount(), 4);
    EXPECT_EQ(items->headerData(0, Qt::Horizontal).toString(), QStringLiteral("單據編號"));
    EXPECT_EQ(items->headerData(1, Qt::Horizontal).toString(), QStringLiteral("訂購"));
    EXPECT_EQ(items->headerData(2, Qt::Horizontal).toString(), QStringLiteral("已收"));
    EXPECT_EQ(items->headerData(3, Qt::Horizontal).toString(), QStringLiteral("未收"));
    for (int r = 0; r < items->rowCount(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(items->index(r, 0).data().toString(), m.bsSkinDBComboBox2[r]);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(items->index(r, c + 1).data().toString(), m.bsSkinDBComboBox2Figures[r][c]);
        EXPECT_EQ(source->itemText(r), m.bsSkinDBComboBox2[r]);
    }
}
