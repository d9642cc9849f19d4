// The bill window's line grid by keyboard and scanner: a new bill's first line started by a key
// in the empty grid, Down and Insert adding lines, and a scanner's burst of digits and Enter,
// line after line, landing whole in each new line's code cell, however its key events were
// addressed. The database holds the demo data, so the codes scanned are products of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "bill_window_host.h"
#include "platform/files/data_packet.h"
#include "platform/files/ini_file.h"
#include "platform/widgets/db_grid.h"
#include "support/scripted_ui.h"

using namespace tovra;

namespace {

const QString kGuard = QStringLiteral("請先進入修改模式...!");

// Barcodes of five different products of the demo data, all of one provider (the bill's).
using ScanCode = test::DemoCode;

struct BillWindowScan : test::BillWindowHost {
    ScriptedUi ui;
    std::unique_ptr<TFormTovraBill> w;
    DbGrid* grid = nullptr;

    QString provider;
    std::vector<ScanCode> kCodes;

    void fill(db::Connection& c) override
    {
        c.runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + "/db/seed_demo.sql");
        // A provider with five products that can be bought, scanned by their barcodes.
        kCodes = test::buyableDemoCodes(c, 5, provider);
        ASSERT_EQ(kCodes.size(), 5u);
    }

    // With realBoxes, the window's questions are the boxes a clerk sees.
    void openShown(bool realBoxes = false)
    {
        // The keys a test sends wait on this machine's scheduler: a wider gap than a wired
        // scanner needs keeps a loaded machine's pauses within one scan, and a person's 150 ms
        // keys still well outside it.
        files::IniFile::writeString(host + QStringLiteral("Bill.ini"), QStringLiteral("FormTovraBill"),
                                    QStringLiteral("SCAN_GAP_MS"), QStringLiteral("80"));
        w = realBoxes ? open() : open(&ui);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = child<DbGrid>(*w, "bsSkinDBGrid1");
        ASSERT_NE(grid, nullptr);
        // "不分碼": a code is matched against the product code, the second code and the barcode.
        w->form().setPidClass(3);
    }
    // F5, and the clerk goes to the line grid.
    void newBill()
    {
        QTest::keyClick(w.get(), Qt::Key_F5);
        ASSERT_EQ(w->form().records().CDS_Instorage.state(), DataSetState::Insert)
            << ui.texts().join("|").toStdString();
        // The clerk's header choices: the provider the goods come from and the stock location.
        RecordSet& header = w->form().records().CDS_Instorage;
        header.setValue(QStringLiteral("PROVIDER_ID"), provider);
        header.setValue(QStringLiteral("STOCK_ID"), QStringLiteral("A01"));
        ASSERT_TRUE(lines().isActive());
        ASSERT_EQ(lines().rowCount(), 0);
        grid->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), grid);
    }

    RecordSet& lines() { return w->form().records().CDS_InstorageSub; }
    QString currentField() { return grid->currentIndex().data(RecordSetModel::FieldNameRole).toString(); }
    QVariant lineValue(int row, const char* field)
    {
        return lines().valueAt(row, lines().fieldIndex(QString::fromLatin1(field)));
    }
    QString cellText()
    {
        auto* e = qobject_cast<QLineEdit*>(grid->cellEditor());
        return e ? e->text() : QStringLiteral("<no cell open>");
    }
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
    // A product code of the bill's provider, typed by hand: its first character may start the line.
    const QString code = kCodes[0].prodId;
    const char first = code.at(0).toLatin1();
    struct Case {
        const char* name;
        Qt::Key key;
        char typed;  // instead of key
    };
    for (const Case& c : {Case{"Enter", Qt::Key_Return, 0}, Case{"Tab", Qt::Key_Tab, 0}, Case{"Down", Qt::Key_Down, 0},
                          Case{"Insert", Qt::Key_Insert, 0}, Case{"a character", Qt::Key_unknown, first}}) {
        SCOPED_TRACE(c.name);
        newBill();
        if (c.typed)
            QTest::keyClick(grid, c.typed);
        else
            QTest::keyClick(grid, c.key);
        EXPECT_EQ(lines().rowCount(), 1);
        EXPECT_EQ(lines().state(), DataSetState::Insert);
        EXPECT_TRUE(codeCellOpen(0));
        EXPECT_EQ(cellText(), c.typed ? QString(QLatin1Char(c.typed)) : QString());
        // The code is typed on into the cell, and Enter hands it to the line.
        QTest::keyClicks(QApplication::focusWidget(), c.typed ? code.mid(1) : code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(lineValue(0, "TEMPPRODID").toString(), code);
        EXPECT_EQ(lineValue(0, "PROD_ID").toString(), code);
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
    Window,  // posted to the window: each goes where the keyboard is when it is handled
    Viewport,  // posted to the grid's viewport
    FocusAtStart,  // posted to the widget that had the keyboard before the burst (line 1's cell)
    GridDirect,  // QTest's clicks sent straight to the grid, one after the other
};
struct BurstCase {
    const char* name;
    Route route;
    bool enterFirst;  // Enter opens line 1 before the burst; else its first digit starts it
};
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.name; }

struct BillWindowScanBurst : BillWindowScan, ::testing::WithParamInterface<BurstCase> { };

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
        QObject* receiver = c.route == Route::Window ? static_cast<QObject*>(w->windowHandle())
            : c.route == Route::Viewport             ? grid->viewport()
                                                     : QApplication::focusWidget();
        ASSERT_NE(receiver, nullptr);
        for (const ScanCode& code : kCodes) {
            for (QChar ch : code.barcode)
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
        // Each scan became a priced line of its product before the next arrived.
        EXPECT_EQ(lineValue(r, "PROD_ID").toString(), kCodes[r].prodId);
        EXPECT_GT(lineValue(r, "B_PRICE").toDouble(), 0);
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

// ------------------------------------------------------------------------------------------------
// A scan wherever the keyboard is in the lines

// Keys typed where the keyboard is, delayMs apart: a scanner's few ms, or a person's pace.
// Presses only: the cell a key closes is gone by its release.
void typeAt(const QString& text, int delayMs, bool enter = true)
{
    for (QChar c : text)
        QTest::keyPress(QApplication::focusWidget(), c.toLatin1(), Qt::NoModifier, delayMs);
    if (enter)
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, delayMs);
}
constexpr int kScanner = 5;
constexpr int kPerson = 150;

TEST_F(BillWindowScan, ScansInARowWithTheQuantityLastGiveALineEach)
{
    openShown();
    newBill();
    // The quantity ends a line's entry: after a scan the keyboard waits in it.
    w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("V_QTY"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        typeAt(kCodes[i].barcode, kScanner);
        ASSERT_EQ(lines().rowCount(), i + 1);
        EXPECT_EQ(currentField(), "V_QTY");
        EXPECT_EQ(lines().currentRow(), i);
    }
    QTest::qWait(100);
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(lineValue(r, "TEMPPRODID").toString(), kCodes[r].barcode);
        EXPECT_EQ(lineValue(r, "PROD_ID").toString(), kCodes[r].prodId);
        EXPECT_EQ(lineValue(r, "V_QTY").toDouble(), 1);
    }
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
}

TEST_F(BillWindowScan, APersonsSlowQuantityStaysAQuantity)
{
    openShown();
    newBill();
    w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("V_QTY"));
    typeAt(kCodes[0].barcode, kScanner);
    ASSERT_EQ(currentField(), "V_QTY");
    // Four digits and Enter, as a barcode would be, but at a person's pace.
    typeAt(QStringLiteral("1200"), kPerson);
    QTest::qWait(100);
    EXPECT_EQ(lineValue(0, "PROD_ID").toString(), kCodes[0].prodId);
    EXPECT_EQ(lineValue(0, "V_QTY").toDouble(), 1200);
    for (int r = 1; r < lines().rowCount(); ++r)
        EXPECT_NE(lineValue(r, "TEMPPRODID").toString(), "1200") << r;
    // And a scan after it starts the next line.
    typeAt(kCodes[1].barcode, kScanner);
    QTest::qWait(100);
    EXPECT_EQ(lineValue(0, "V_QTY").toDouble(), 1200);
    EXPECT_EQ(lineValue(lines().currentRow(), "PROD_ID").toString(), kCodes[1].prodId);
}

TEST_F(BillWindowScan, ALinesAlertColoursItsRowForAMoment)
{
    openShown();
    newBill();
    typeAt(kCodes[0].barcode, kScanner);
    typeAt(kCodes[1].barcode, kScanner);
    ASSERT_EQ(lines().currentRow(), 1);
    auto background = [&](int row, const char* field) {
        return grid->model()->index(row, grid->recordSetModel()->columnOfField(field)).data(Qt::BackgroundRole);
    };
    struct Case {
        bill::LineAlert alert;
        QColor colour;
    };
    for (const Case& c : {Case{bill::LineAlert::Repeated, QColor(255, 110, 110)},
                          Case{bill::LineAlert::CostSlip, QColor(255, 191, 0)}}) {
        SCOPED_TRACE(int(c.alert));
        emit w->form().lineEntry().lineAlert(c.alert);
        for (const char* field : {"TEMPPRODID", "V_QTY", "B_PRICE"}) {
            EXPECT_EQ(background(1, field).value<QColor>(), c.colour) << field;
            EXPECT_FALSE(background(0, field).isValid()) << "only the current line: " << field;
        }
        QTest::qWait(1700);
        EXPECT_FALSE(background(1, "V_QTY").isValid()) << "the colour is gone after a moment";
    }
}

// A product scanned again: under the ERP's rule (INPDLINE 1) refused, its new line marked red;
// without the rule a second line; with REPEAT_SCAN_ADDS the first line's quantity rises.
TEST_F(BillWindowScan, AProductScannedAgain)
{
    struct Case {
        const char* name;
        int inpdline;
        bool repeatAdds;
        QStringList codes;  // TEMPPRODID of the lines after the scans, the waiting line left out
        double firstQty;
        bool refused;
    };
    const QString a = kCodes[0].barcode;
    const QString b = kCodes[1].barcode;
    const Case cases[] = {
        {"aLineEach", 0, false, {a, a, a, b}, 1, false},
        {"refusedByTheRule", 1, false, {a, b}, 1, true},
        {"addedToTheLine", 0, true, {a, b}, 3, false},
        {"addedAlsoUnderTheRule", 1, true, {a, b}, 3, false},
    };
    double baseOfOne = 0;  // the base quantity of one line of a, as first stored
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString corvane = host + QStringLiteral("Corvane.dat");
        files::DataPacket settings = files::readDataPacket(corvane);
        settings.setValue(0, QStringLiteral("INPDLINE"), QString::number(c.inpdline));
        files::writeDataPacket(corvane, settings);
        files::IniFile::writeString(host + QStringLiteral("Bill.ini"), QStringLiteral("FormTovraBill"),
                                    QStringLiteral("REPEAT_SCAN_ADDS"), c.repeatAdds ? "1" : "0");
        ui.clear();
        openShown();
        newBill();
        int bells = 0;
        QObject::connect(&w->form().lineEntry(), &bill::LineEntry::lineAlert, w.get(),
                         [&](bill::LineAlert alert) { bells += alert == bill::LineAlert::Repeated; });
        // The quantity ends a line: a scan after a scan lands there first, as at the dock.
        w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("V_QTY"));
        typeAt(a, kScanner);
        typeAt(a, kScanner);
        if (c.refused) {
            // The refused scan's line is marked, on the line waiting for its code.
            const int row = lines().currentRow();
            const QModelIndex cell = grid->model()->index(row, grid->recordSetModel()->columnOfField("TEMPPRODID"));
            EXPECT_EQ(cell.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 110, 110));
            EXPECT_EQ(bells, 1);
            EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("商品不可重複輸入..!")});
        } else {
            EXPECT_EQ(bells, 0);
            EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("|").toStdString();
        }
        // The clerk scans on: the same product once more, then another.
        typeAt(a, kScanner);
        typeAt(b, kScanner);
        QTest::qWait(100);
        QStringList codes;
        for (int r = 0; r < lines().rowCount(); ++r)
            if (!lineValue(r, "TEMPPRODID").toString().isEmpty())
                codes << lineValue(r, "TEMPPRODID").toString();
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(lineValue(0, "V_QTY").toDouble(), c.firstQty);
        // The raised line's base quantity and amount follow its rules.
        if (baseOfOne == 0)
            baseOfOne = lineValue(0, "QTY").toDouble();
        EXPECT_DOUBLE_EQ(lineValue(0, "QTY").toDouble(), c.firstQty * baseOfOne);
        EXPECT_DOUBLE_EQ(lineValue(0, "AMT").toDouble(), c.firstQty * lineValue(0, "V_PRICE").toDouble());
        QTest::keyClick(w.get(), Qt::Key_F9);
        w.reset();
    }
}

TEST_F(BillWindowScan, ARepeatedScanBeyondTheLargestQuantityLeavesTheLineAsStored)
{
    files::IniFile::writeString(host + QStringLiteral("Bill.ini"), QStringLiteral("FormTovraBill"),
                                QStringLiteral("REPEAT_SCAN_ADDS"), QStringLiteral("1"));
    openShown();
    newBill();
    w->form().setSubgridIndex(grid->recordSetModel()->columnOfField("V_QTY"));
    typeAt(kCodes[0].barcode, kScanner);
    typeAt(kCodes[1].barcode, kScanner);
    // The first line already holds the largest quantity a line may (the clerk typed it).
    lines().first();
    lines().edit();
    ui.answer(true);  // the plausibility question: the clerk confirms the count
    lines().setValue(QStringLiteral("V_QTY"), 9999999.0);
    lines().post();
    grid->setCurrentIndex(grid->model()->index(1, grid->recordSetModel()->columnOfField("V_QTY")));
    ui.clear();
    typeAt(kCodes[0].barcode, kScanner);
    QTest::qWait(100);
    ASSERT_EQ(ui.texts().size(), 1) << ui.texts().join("|").toStdString();
    EXPECT_TRUE(ui.texts().front().contains(QStringLiteral("最多 9,999,999"))) << ui.texts().front().toStdString();
    EXPECT_EQ(lineValue(0, "V_QTY").toDouble(), 9999999.0);
    EXPECT_EQ(lines().state(), DataSetState::Browse);
    QStringList codes;
    for (int r = 0; r < lines().rowCount(); ++r)
        codes << lineValue(r, "TEMPPRODID").toString();
    EXPECT_EQ(codes, (QStringList{kCodes[0].barcode, kCodes[1].barcode}));
}

TEST_F(BillWindowScan, AltKTakesTheKeyboardToTheCodeKindWhereTheArrowsChoose)
{
    openShown();
    w->form().setPidClass(0);
    newBill();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->text(), QStringLiteral("商品編號"));
    // 國際條碼, beside it: what a scanner's barcodes are matched against from now on.
    QTest::keyClick(radio, Qt::Key_Right);
    EXPECT_EQ(w->form().model().bsSkinRadioGroup1, 2);
    EXPECT_EQ(qobject_cast<QRadioButton*>(QApplication::focusWidget())->text(), QStringLiteral("國際條碼"));
}

TEST_F(BillWindowScan, AScanWhileTheCreationQuestionIsOpenLeavesItOpen)
{
    openShown(true);
    newBill();
    QString asked;
    bool openAfterScan = false;
    // Whatever else opens is closed, so that a fault fails the test instead of hanging it.
    QTimer rescue;
    QObject::connect(&rescue, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    rescue.start(5000);
    QTimer::singleShot(300, w.get(), [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        // The next product scanned while the question waits.
        typeAt(kCodes[1].barcode, kScanner);
        QTest::qWait(100);
        openAfterScan = box->isVisible();
        // The clerk's deliberate answer.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape, Qt::NoModifier, kPerson);
    });
    // A code that names no product asks whether to create one.
    typeAt(QStringLiteral("99999999"), kScanner);
    QTest::qWait(100);
    EXPECT_TRUE(asked.contains(QString::fromUtf8("不存在"))) << asked.toStdString();
    EXPECT_TRUE(openAfterScan) << "the scan's Enter answered the question";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(lineValue(0, "PROD_ID").toString().isEmpty());
}

}  // namespace
