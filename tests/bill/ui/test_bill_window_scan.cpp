// The bill window's line grid by keyboard and scanner: a new bill's first line started by a key
// in the empty grid, Down and Insert adding lines, and a scanner's burst of digits and Enter,
// line after line, landing whole in each new line's code cell, however its key events were
// addressed. The database holds the demo data, so the codes scanned are products of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "bill_window_host.h"
#include "platform/widgets/db_grid.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

const QString kGuard = QStringLiteral("請先進入修改模式...!");

// Barcodes of five different products of the demo data, each with its product's own code.
struct ScanCode {
    const char* barcode;
    const char* prodId;  // the product the code names, once the line's code rule resolves it
};
const ScanCode kCodes[5] = {
    {"4710088412345", "W0600"}, {"4712000010016", "A1001"}, {"4712000020022", "A2002"},
    {"4712003000005", "D1001"}, {"4712004000011", "S1002"},
};

struct BillWindowScan : test::BillWindowHost {
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;
    DbGrid* grid = nullptr;

    void fill(db::Connection& c) override
    {
        c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");
    }

    void openShown()
    {
        w = open(&ui);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = child<DbGrid>(*w, "bsSkinDBGrid1");
        ASSERT_NE(grid, nullptr);
    }
    // F5, and the clerk goes to the line grid.
    void newBill()
    {
        QTest::keyClick(w.get(), Qt::Key_F5);
        ASSERT_EQ(w->form().records().CDS_Instorage.state(), DataSetState::Insert) << ui.texts().join("|").toStdString();
        ASSERT_TRUE(lines().isActive());
        ASSERT_EQ(lines().rowCount(), 0);
        grid->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), grid);
    }

    RecordSet& lines() { return w->form().records().CDS_InstorageSub; }
    QString currentField() { return grid->currentIndex().data(RecordSetModel::FieldNameRole).toString(); }
    QVariant lineValue(int row, const char* field) { return lines().valueAt(row, lines().fieldIndex(QString::fromLatin1(field))); }
    QString cellText() { auto* e = qobject_cast<QLineEdit*>(grid->cellEditor()); return e ? e->text() : QStringLiteral("<no cell open>"); }
    // The cell open for typing, with the keyboard in it.
    bool codeCellOpen(int row)
    {
        return grid->isEditingCell() && grid->currentIndex().row() == row && currentField() == "TEMPPRODID" &&
               grid->cellEditor() && QApplication::focusWidget() == grid->cellEditor();
    }
};

// ------------------------------------------------------------------------------------------------
// A new bill's first line by keyboard alone

TEST_F(BillWindowScan, AKeyInTheEmptyGridOfANewBillOpensTheFirstLinesCode)
{
    openShown();
    struct Case {
        const char* name;
        Qt::Key key;
        char typed;  // instead of key
        const char* cell;
    };
    for (const Case& c : {Case{"Enter", Qt::Key_Return, 0, ""}, Case{"Tab", Qt::Key_Tab, 0, ""},
                          Case{"Down", Qt::Key_Down, 0, ""}, Case{"Insert", Qt::Key_Insert, 0, ""},
                          Case{"a character", Qt::Key_unknown, 'W', "W"}}) {
        SCOPED_TRACE(c.name);
        newBill();
        if (c.typed)
            QTest::keyClick(grid, c.typed);
        else
            QTest::keyClick(grid, c.key);
        EXPECT_EQ(lines().rowCount(), 1);
        EXPECT_EQ(lines().state(), DataSetState::Insert);
        EXPECT_TRUE(codeCellOpen(0));
        EXPECT_EQ(cellText(), c.cell);
        // The code is typed on into the cell, and Enter hands it to the line.
        QTest::keyClicks(QApplication::focusWidget(), c.typed ? "0600" : "W0600");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(lineValue(0, "TEMPPRODID").toString(), "W0600");
        EXPECT_EQ(currentField(), "V_QTY") << "the code is not the last input column here";
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
        QTest::keyClick(w.get(), Qt::Key_F9);
        ASSERT_EQ(w->form().records().CDS_Instorage.state(), DataSetState::Browse);
    }
}

TEST_F(BillWindowScan, AViewedBillsEmptyGridGetsNoLineAndTheGuardSaysWhy)
{
    openShown();
    ASSERT_EQ(w->form().records().CDS_Instorage.recordCount(), 0) << "the month opened has no bills";
    ASSERT_TRUE(lines().isActive());
    grid->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Insert, Qt::Key_4}) {
        SCOPED_TRACE(key);
        ui.clear();
        QTest::keyClick(grid, key, Qt::NoModifier);
        EXPECT_EQ(ui.texts(), QStringList{kGuard});
        EXPECT_EQ(lines().rowCount(), 0);
        EXPECT_FALSE(grid->isEditingCell());
    }
}

TEST_F(BillWindowScan, DownOnTheLastLineAppendsAndInsertInsertsBeforeTheCurrentLine)
{
    openShown();
    newBill();
    QTest::keyClicks(grid, kCodes[0].barcode);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_TRUE(codeCellOpen(1));
    EXPECT_EQ(lineValue(0, "TEMPPRODID").toString(), kCodes[0].barcode);

    // Down again on the new line without a code adds no blank line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(lines().rowCount(), 2);
    EXPECT_TRUE(codeCellOpen(1));

    QTest::keyClicks(QApplication::focusWidget(), kCodes[1].barcode);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(lines().rowCount(), 3);
    EXPECT_TRUE(codeCellOpen(1));
    QTest::keyClicks(QApplication::focusWidget(), kCodes[2].barcode);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QStringList codes;
    for (int r = 0; r < lines().rowCount(); ++r)
        codes << lineValue(r, "TEMPPRODID").toString();
    EXPECT_EQ(codes, (QStringList{kCodes[0].barcode, kCodes[2].barcode, kCodes[1].barcode}));

    // Above the last line Down is the grid's own move, and adds nothing.
    grid->setCurrentIndex(grid->model()->index(0, grid->recordSetModel()->columnOfField("V_QTY")));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(lines().rowCount(), 3);
    EXPECT_EQ(lines().currentRow(), 1);
    EXPECT_FALSE(grid->isEditingCell());
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
}

// ------------------------------------------------------------------------------------------------
// A scanner's burst

// How the burst's key events reach the window.
enum class Route {
    Window,        // posted to the window: each goes where the keyboard is when it is handled
    Viewport,      // posted to the grid's viewport
    FocusAtStart,  // posted to the widget that had the keyboard before the burst (line 1's cell)
    GridDirect,    // QTest's clicks sent straight to the grid, one after the other
};
struct BurstCase {
    const char* name;
    Route route;
    bool enterFirst;  // Enter opens line 1 before the burst; else its first digit starts it
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

struct BillWindowScanBurst : BillWindowScan, ::testing::WithParamInterface<BurstCase> {};

QKeyEvent* keyEvent(QChar c)
{
    return new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
}
QKeyEvent* enterEvent()
{
    return new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

TEST_P(BillWindowScanBurst, FiveCodesLandWholeInFiveLines)
{
    const BurstCase& c = GetParam();
    openShown();
    newBill();
    // A scanning clerk ends a line's entry at its code.
    w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("TEMPPRODID"));
    if (c.enterFirst) {
        QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_TRUE(codeCellOpen(0));
    }
    QSignalSpy edits(grid->recordSetModel(), &RecordSetModel::userEdited);

    if (c.route == Route::GridDirect) {
        // No event loop in between: each click is handled before the next is sent.
        for (const ScanCode& code : kCodes) {
            QTest::keyClicks(grid, code.barcode);
            QTest::keyClick(grid, Qt::Key_Return);
        }
    } else {
        QObject* receiver = c.route == Route::Window     ? static_cast<QObject*>(w->windowHandle())
                            : c.route == Route::Viewport ? grid->viewport()
                                                         : QApplication::focusWidget();
        ASSERT_NE(receiver, nullptr);
        for (const ScanCode& code : kCodes) {
            for (QChar ch : QString::fromLatin1(code.barcode))
                QCoreApplication::postEvent(receiver, keyEvent(ch));
            QCoreApplication::postEvent(receiver, enterEvent());
        }
        QTest::qWait(50);
    }

    // What the clerk typed (and nothing the line's rules fill in): the five codes, each once.
    QStringList typed;
    for (const QList<QVariant>& edit : edits)
        typed << QStringLiteral("%1:%2").arg(edit[0].toInt()).arg(edit[1].toString());
    EXPECT_EQ(typed, (QStringList{"0:TEMPPRODID", "1:TEMPPRODID", "2:TEMPPRODID", "3:TEMPPRODID", "4:TEMPPRODID"}));
    ASSERT_EQ(lines().rowCount(), 6) << "five lines and the next one waiting for its code";
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(lineValue(r, "TEMPPRODID").toString(), kCodes[r].barcode);
    }
    EXPECT_TRUE(codeCellOpen(5));
    EXPECT_EQ(cellText(), "");
    EXPECT_EQ(lines().state(), DataSetState::Insert);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(BillWindowScan, BillWindowScanBurst,
                         ::testing::Values(BurstCase{"PostedToTheWindow", Route::Window, false},
                                           BurstCase{"PostedToTheWindowAfterEnter", Route::Window, true},
                                           BurstCase{"PostedToTheViewport", Route::Viewport, false},
                                           BurstCase{"PostedToTheFirstCell", Route::FocusAtStart, true},
                                           BurstCase{"ClickedOnTheGrid", Route::GridDirect, false},
                                           BurstCase{"ClickedOnTheGridAfterEnter", Route::GridDirect, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
