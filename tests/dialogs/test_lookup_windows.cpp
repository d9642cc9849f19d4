// Both lookup windows on the offscreen platform, driven by key events alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "bill/qt_print.h"
#include "dialogs/lookup_dialog.h"
#include "dialogs/lookup_fixture.h"
#include "dialogs/multi_lookup_dialog.h"
#include "dialogs/ui/lookup_dialog_window.h"
#include "dialogs/ui/multi_lookup_dialog_window.h"
#include "dialogs/ui/search_panel.h"
#include "platform/widgets/db_grid.h"

using namespace tovra;
using namespace tovra::dialogs;
using tovra::test::LookupFixture;

namespace {

// Puts each lookup window on top of its real logic object and the test database and sends most
// keys to whichever control holds the focus, so the order of the focus is tested along with the
// actions. Both fixtures build the logic first, then the window that refers to it, and wait until
// the window is active, as no control has the focus before that. Outcomes are checked twice, in
// the widgets and in the logic behind them.
QWidget* focused() { return QApplication::focusWidget(); }

// The focus is looked up afresh for each key, so a key that moved it decides where the next one
// goes. If nothing has the focus, the failed assertion leaves only this helper and the calling
// test goes on.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* w = focused();
    ASSERT_NE(w, nullptr) << "no control holds the focus";
    QTest::keyClick(w, k, mods);
}

// Members are destroyed from the last to the first: the window goes before the logic it refers to,
// and the logic before the list and the source.
struct LookupWindowTest : LookupFixture {
    ListSource DS_Search;
    std::unique_ptr<RecordSet> list;
    std::unique_ptr<LookupDialog> logic;
    std::unique_ptr<TFrmgetdata> window;

    void SetUp() override
    {
        LookupFixture::SetUp();
        list = providerList();
        logic = std::make_unique<LookupDialog>(conn, ui, searchIni());
        logic->setListSource(DS_Search);
        logic->setStartingList(*list);
        logic->setTableName("PROVIDER");
        window = std::make_unique<TFrmgetdata>(*logic);
        // The window's prepare() stands where the tests of the bare logic call open(), and has to
        // come before the window is shown.
        window->prepare();
        window->show();
        window->activateWindow();
        // Focus is only given to a control once its window is active. Keys sent earlier would find
        // nothing to go to.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Finds a control by its object name and type. A miss is recorded as a failure but does not
    // end the test, and the null goes back to the caller.
    template <class T> T* child(const char* name)
    {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(LookupWindowTest, TypeASearchMoveAndConfirmByKeys)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("資料查詢擷取"));
    auto* edit = child<QLineEdit>("Edit1");
    auto* combo = child<QComboBox>("ComboBox1");
    EXPECT_EQ(focused(), edit) << "the clerk types the search at once";
    EXPECT_EQ(combo->currentText(), QString::fromUtf8("廠商編號"));

    QTest::keyClicks(edit, "A1");
    key(Qt::Key_Backtab);  // into the match-mode group, on "完全"
    ASSERT_TRUE(qobject_cast<QRadioButton*>(focused()));
    key(Qt::Key_Right);  // "字首"
    EXPECT_EQ(logic->matchMode(), MatchMode::Prefix);
    // Moving between the modes does not search yet. Only leaving the group does.
    EXPECT_TRUE(logic->lastSearch().isEmpty());
    key(Qt::Key_Backtab);  // leaving the group searches
    EXPECT_EQ(focused(), combo);
    EXPECT_TRUE(logic->lastSearch().sql.contains("starting with :TEXT")) << logic->lastSearch().sql.toStdString();
    EXPECT_EQ(logic->lastSearch().params.value("TEXT").toString(), "A1");
    EXPECT_EQ(DS_Search.dataSet(), &logic->CDS_Query);

    key(Qt::Key_Return);  // from the field choice to the grid
    QTableView* grid = window->grid();
    EXPECT_EQ(grid->objectName(), "DBGrid1Result");
    EXPECT_EQ(focused(), grid);
    EXPECT_EQ(grid->model()->rowCount(), 2);
    // The column is looked up by field name, so the test does not depend on where the table has
    // it.
    const int idColumn = static_cast<DbGrid*>(grid)->recordSetModel()->columnOfField("PROVIDER_ID");
    EXPECT_EQ(grid->model()->headerData(idColumn, Qt::Horizontal).toString(), QString::fromUtf8("廠商編號"));
    // The result has no fixed order, so the code on the second row, A1 or A10, is read from the
    // grid first. Down and Return must then choose exactly that row.
    const QString second = grid->model()->index(1, idColumn).data().toString();
    key(Qt::Key_Down);
    key(Qt::Key_Return);

    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_TRUE(logic->chosen());
    EXPECT_EQ(DS_Search.dataSet()->value("PROVIDER_ID").toString(), second);
    EXPECT_EQ(logic->fieldValue("PROVIDER_ID")->toString(), second);
    const RememberedSearch r = readRememberedSearch(searchIni());
    // 1 is the number of the prefix mode picked above. The window's way out through the grid has
    // saved it.
    EXPECT_EQ(r.radio, 1);
    EXPECT_EQ(r.edit, "A1");
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("\n").toStdString();
}

TEST_F(LookupWindowTest, EnterSearchesAndTheNavigationButtonsFollowTheRow)
{
    auto* edit = child<QLineEdit>("Edit1");
    auto* first = child<QToolButton>("BtnFirst");
    auto* last = child<QToolButton>("BtnLast");
    // The buttons follow the row of the list itself, even when it is moved from outside the window
    // as here.
    list->first();
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(last->isEnabled());
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(list->value("PROVIDER_ID").toString(), "XA1Y");
    EXPECT_FALSE(last->isEnabled());
    EXPECT_TRUE(first->isEnabled());

    // The search text needs the focus back after the click, since the Return below goes to
    // whichever control has it.
    edit->setFocus();
    QTest::keyClicks(edit, "ZZ");
    key(Qt::Key_Return);
    EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8("找不到該條件資料!")});
    EXPECT_EQ(window->grid(), window->findChild<QTableView*>("DBGrid1")) << "the starting list stays";
    // Selects the old text so that typing replaces it. Otherwise the search would be for "ZZB2".
    edit->selectAll();
    QTest::keyClicks(edit, "B2");
    key(Qt::Key_Return);
    EXPECT_EQ(window->grid()->objectName(), "DBGrid1Result");
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(last->isEnabled()) << "one row: nowhere to go";
    key(Qt::Key_Y, Qt::AltModifier);
    // A mnemonic presses its button as a click shown on screen, a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
    EXPECT_TRUE(logic->chosen());
    EXPECT_EQ(logic->fieldValue("PROVIDER_ID")->toString(), "B2");
}

// Each way out must close the window and the logic, give Rejected and leave nothing chosen.
TEST_F(LookupWindowTest, EveryOtherWayOutIsNotChosen)
{
    enum Way { AltC, EscInFieldChoice, CloseBox };
    for (Way way : {AltC, EscInFieldChoice, CloseBox}) {
        SCOPED_TRACE(int(way));
        // The old window refers to the old logic, so it has to go before the next line replaces
        // that logic.
        window.reset();
        logic = std::make_unique<LookupDialog>(conn, ui, searchIni());
        logic->setListSource(DS_Search);
        logic->setStartingList(*list);
        logic->setTableName("PROVIDER");
        window = std::make_unique<TFrmgetdata>(*logic);
        window->prepare();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Esc outside the field choice is no way out.
        key(Qt::Key_Escape);
        ASSERT_TRUE(window->isVisible());
        switch (way) {
        case AltC:
            key(Qt::Key_C, Qt::AltModifier);
            // The result of the wait is not looked at, because the visibility check after the
            // switch fails if the window stayed open.
            QTest::qWaitFor([&] { return !window->isVisible(); }, 2000);
            break;
        case EscInFieldChoice:
            // Escape closes the window only from the field choice, so the focus has to be moved
            // there first.
            child<QComboBox>("ComboBox1")->setFocus();
            key(Qt::Key_Escape);
            break;
        case CloseBox:
            window->close();
            break;
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->result(), QDialog::Rejected);
        EXPECT_TRUE(logic->isClosed());
        EXPECT_FALSE(logic->chosen());
    }
}

// The picker window collects codes from several products. Its logic has neither a starting list
// nor a search file to set up.
struct PickerWindowTest : LookupFixture {
    std::unique_ptr<MultiLookupDialog> logic;
    std::unique_ptr<TFrmgetdataMuti> window;

    void SetUp() override
    {
        LookupFixture::SetUp();
        // Each product has two different codes, so a collected code shows which of the two columns
        // it came from.
        for (auto [id, id2] : {std::pair{"P001", "S1"}, {"P002", "S2"}, {"P003", "S3"}, {"Q100", "S9"}})
            conn.execute(QString::fromUtf8("insert into PRODUCT(PROD_ID, PROD_ID2, FLAG) values(:id, :id2, '商品')"),
                         {{"id", QString::fromLatin1(id)}, {"id2", QString::fromLatin1(id2)}});
        logic = std::make_unique<MultiLookupDialog>(conn, ui);
        // With code kind 1 the picker collects the second code: P003 gives S3.
        logic->setCodeKind(1);
        window = std::make_unique<TFrmgetdataMuti>(*logic);
        window->prepare();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <class T> T* child(const char* name)
    {
        T* c = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(PickerWindowTest, CollectRemoveAndConfirmByKeys)
{
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("資料查詢擷取(覆選)"));
    auto* typeAhead = child<QLineEdit>("DBEdit1");
    auto* list = child<QListWidget>("ListBox1");
    auto* count = child<QLabel>("LabelCount");
    EXPECT_EQ(window->grid()->model()->columnCount(), 50);
    EXPECT_EQ(typeAhead->text(), "P001") << "shows the current row while it has no focus";

    typeAhead->setFocus(Qt::TabFocusReason);  // selects what it shows, so typing replaces it
    // Each typed character moves the current row to the first product whose code starts with the
    // text so far, in either case. "p00" stays on P001 and "p003" goes on to P003.
    QTest::keyClicks(typeAhead, "p00");
    EXPECT_EQ(logic->currentProdId(), "P001");
    QTest::keyClick(typeAhead, Qt::Key_3);
    EXPECT_EQ(logic->currentProdId(), "P003");

    window->grid()->setFocus();
    key(Qt::Key_Return);  // collects P003's second code and moves to Q100
    key(Qt::Key_Return);  // collects Q100, the last row, and stays
    key(Qt::Key_Return);
    key(Qt::Key_Home, Qt::ControlModifier);
    key(Qt::Key_Return);  // P001
    // A code may be collected more than once. S9 is there twice because Return was pressed again
    // on the last row.
    EXPECT_EQ(logic->collectedCodes(), (QStringList{"S3", "S9", "S9", "S1"}));
    EXPECT_EQ(count->text(), "4");
    EXPECT_EQ(list->count(), 4);

    list->setFocus();
    list->setCurrentRow(2);
    // Removes by position: of the two S9 entries only the selected one goes.
    key(Qt::Key_Delete);
    EXPECT_EQ(logic->collectedCodes(), (QStringList{"S3", "S9", "S1"}));
    EXPECT_EQ(list->currentRow(), 1) << "the entry before the removed one";
    list->setCurrentRow(0);
    // The first entry has none before it, so after its removal nothing is selected and the next
    // Delete has no effect.
    key(Qt::Key_Delete);
    EXPECT_EQ(logic->collectedCodes(), (QStringList{"S9", "S1"}));
    EXPECT_EQ(list->currentItem(), nullptr);
    key(Qt::Key_Delete);
    EXPECT_EQ(logic->collectedCodes().size(), 2) << "nothing selected, nothing removed";
    EXPECT_EQ(count->text(), "2");

    // F3 confirms from the list of collected codes, without going back to the grid.
    key(Qt::Key_F3);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(logic->chosen());
    EXPECT_EQ(logic->collectedCodes(), (QStringList{"S9", "S1"}));
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("\n").toStdString();
}

TEST_F(PickerWindowTest, SearchByEnterClearAndEscape)
{
    auto* edit = child<QLineEdit>("Edit1");
    auto* combo = child<QComboBox>("ComboBox1");
    EXPECT_EQ(logic->fieldChoices().size(), 50);
    EXPECT_EQ(combo->count(), 50);
    EXPECT_EQ(combo->currentIndex(), -1) << "nothing is remembered between uses";
    // From -1, no field chosen, the first Down goes to position 0 and the second to position 1.
    combo->setFocus();
    key(Qt::Key_Down);
    key(Qt::Key_Down);  // 第二代碼
    EXPECT_EQ(logic->fieldChoice(), 1);
    edit->setFocus();
    QTest::keyClicks(edit, "S2");
    key(Qt::Key_Return);
    EXPECT_EQ(window->grid()->model()->rowCount(), 1);
    EXPECT_EQ(logic->currentProdId(), "P002");
    window->grid()->setFocus();
    // Collects from the search result just as from the full list.
    key(Qt::Key_Return);
    EXPECT_EQ(logic->collectedCodes(), QStringList{"S2"});
    QTest::mouseClick(child<QToolButton>("BtnClear"), Qt::LeftButton);
    EXPECT_TRUE(logic->collectedCodes().isEmpty());
    EXPECT_EQ(child<QLabel>("LabelCount")->text(), "0");
    // Escape closes the picker without a choice.
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(logic->chosen());
}

}  // namespace
