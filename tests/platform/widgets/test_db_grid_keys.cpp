// Keys that reach a grid somewhere other than its open cell: the grid itself, its viewport, or
// the editor of a cell that has closed since. Typing that was aimed there before the cell opened
// belongs in the cell open now.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "platform/widgets/db_grid.h"

using namespace tovra;

namespace {

struct GridKeys : ::testing::Test {
    RecordSet rs{"CDS_Lines"};
    QWidget window;
    DbGrid* grid = nullptr;
    QLineEdit* other = nullptr;  // a control beside the grid

    void SetUp() override
    {
        rs.addTextField("CODE", 20);
        rs.addTextField("UNIT", 10);
        rs.addTextField("REMARK", 20);
        rs.open({{"A", "", ""}, {"B", "", ""}});
        auto* layout = new QVBoxLayout(&window);
        grid = new DbGrid(rs, QStringList{"CODE", "UNIT", "REMARK"}, nullptr, &window);
        grid->setReadOnlyColumns({"UNIT"});
        grid->setEllipsisColumns({"CODE", "UNIT"});
        other = new QLineEdit(&window);
        layout->addWidget(grid);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QLineEdit* open(int row, int column)
    {
        const QModelIndex i = grid->model()->index(row, column);
        grid->setCurrentIndex(i);
        grid->edit(i);
        EXPECT_TRUE(grid->isEditingCell());
        auto* e = qobject_cast<QLineEdit*>(grid->cellEditor());
        EXPECT_NE(e, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), e);
        return e;
    }
    QString value(int row, const char* field) { return rs.valueAt(row, rs.fieldIndex(field)).toString(); }
};

TEST_F(GridKeys, CharactersAimedAwayFromTheOpenCellAreTypedIntoIt)
{
    struct Case {
        const char* name;
        int column;  // of the cell open: a text cell with a button, a plain one
    };
    for (const Case& c : {Case{"cell with a button", 0}, Case{"plain cell", 2}}) {
        SCOPED_TRACE(c.name);
        QLineEdit* cell = open(1, c.column);
        ASSERT_NE(cell, nullptr);
        cell->clear();
        QTest::keyClicks(grid, "47");
        QTest::keyClicks(grid->viewport(), "10");
        QTest::keyClicks(cell, "88");
        EXPECT_EQ(cell->text(), "471088");
        EXPECT_TRUE(grid->commitEditor());
        EXPECT_EQ(value(1, c.column == 0 ? "CODE" : "REMARK"), "471088");
        EXPECT_FALSE(grid->isEditingCell());
    }
}

TEST_F(GridKeys, KeysForACellThatClosedGoToTheOneOpenNow)
{
    QPointer<QLineEdit> first = open(0, 0);
    ASSERT_TRUE(first);
    first->selectAll();
    QTest::keyClicks(first, "X1");
    ASSERT_TRUE(grid->commitEditor());
    ASSERT_TRUE(first) << "the closed editor waits to be deleted";
    QLineEdit* second = open(1, 2);
    ASSERT_NE(second, nullptr);
    QTest::keyClicks(first.data(), "r2");
    EXPECT_EQ(second->text(), "r2");
    EXPECT_TRUE(first->text() == "X1");
    ASSERT_TRUE(grid->commitEditor());
    EXPECT_EQ(value(0, "CODE"), "X1");
    EXPECT_EQ(value(1, "REMARK"), "r2");

    // With no cell open, they go to the grid, which opens its current cell with the first.
    QTest::keyClicks(first.data(), "z");
    EXPECT_TRUE(grid->isEditingCell());
    EXPECT_EQ(qobject_cast<QLineEdit*>(grid->cellEditor())->text(), "z");

    // Once the keyboard has left the grid, keys for a closed cell are dropped.
    ASSERT_TRUE(grid->commitEditor());
    other->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), other);
    ASSERT_TRUE(first);
    QTest::keyClicks(first.data(), "q");
    EXPECT_EQ(first->text(), "X1");
    EXPECT_EQ(other->text(), "");
    EXPECT_FALSE(grid->isEditingCell());
    EXPECT_EQ(value(1, "REMARK"), "z");
}

TEST_F(GridKeys, AReadOnlyCellKeepsNothingOfWhatIsAimedAtTheGrid)
{
    QLineEdit* unit = open(0, 1);
    ASSERT_NE(unit, nullptr);
    EXPECT_TRUE(unit->isReadOnly());
    QTest::keyClicks(grid, "5");
    QTest::keyClicks(unit, "6");
    EXPECT_EQ(unit->text(), "");
    EXPECT_TRUE(grid->commitEditor());
    EXPECT_EQ(value(0, "UNIT"), "");
}

}  // namespace
