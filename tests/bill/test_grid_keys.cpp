// Grid keys that start and add lines: the moves of Enter, Tab, Down, Insert and a typed key in an
// empty grid and on the last line, and the line changes they make on a bill's lines, with the
// edit guard of a bill that is only viewed.
#include "bill/grid_keys.h"

#include "bill/bill_fields.h"
#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/bill_state.h"
#include "bill/header_totals.h"
#include "bill/line_rules.h"
#include "bill/product_index.h"
#include "bill/qt_print.h"
#include "bill/rule_wiring.h"
#include "platform/recordset/errors.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <memory>

namespace tovra::bill {
namespace {

const QString kGuard = QStringLiteral("請先進入修改模式...!");

GridMove move(bool nextLine, const char* column, bool insertLine = false, bool openCell = false, bool typeKey = false)
{
    GridMove m;
    m.nextLine = nextLine;
    m.column = QString::fromLatin1(column);
    m.insertLine = insertLine;
    m.openCell = openCell;
    m.typeKey = typeKey;
    return m;
}

// ------------------------------------------------------------------------------------------------
// The moves, from where the cursor stands

struct MoveCase {
    const char* name;
    GridKey key;
    const char* column;  // the current column; an empty grid has none
    int lastInput;
    bool noLines;
    bool lastLine;
    GridMove expect;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class GridKeyMoves : public ::testing::TestWithParam<MoveCase> { };

TEST_P(GridKeyMoves, Move)
{
    const MoveCase& c = GetParam();
    GridKeyInput in;
    in.key = c.key;
    in.currentColumn = QString::fromLatin1(c.column);
    in.lastInputColumn = c.lastInput;
    for (const char* col : lineGridColumns())
        in.columns.append(QString::fromLatin1(col));
    in.readOnly = lineGridReadOnlyColumns();
    in.noLines = c.noLines;
    in.lastLine = c.lastLine;
    const GridMove got = GridKeyMove(in);
    EXPECT_EQ(got.nextLine, c.expect.nextLine);
    EXPECT_EQ(got.insertLine, c.expect.insertLine);
    EXPECT_EQ(got.column, c.expect.column);
    EXPECT_EQ(got.typeKey, c.expect.typeKey);
    EXPECT_FALSE(got.focusNext);
    EXPECT_FALSE(got.openCell) << "whether a cell opens depends on the line change made";
}

const GridMove kFirstLine = move(true, "TEMPPRODID");
const GridMove kNone{};

INSTANTIATE_TEST_SUITE_P(
    GridKeys, GridKeyMoves,
    ::testing::ValuesIn(std::vector<MoveCase>{
        // An empty grid has no current cell: every key starts the first line at its code.
        {"EnterInAnEmptyGrid", GridKey::Enter, "", 15, true, false, kFirstLine},
        {"TabInAnEmptyGrid", GridKey::Tab, "", 15, true, false, kFirstLine},
        {"DownInAnEmptyGrid", GridKey::Down, "", 15, true, false, kFirstLine},
        {"InsertInAnEmptyGrid", GridKey::Insert, "", 15, true, false, kFirstLine},
        {"TypingInAnEmptyGrid", GridKey::Other, "", 15, true, false, move(true, "TEMPPRODID", false, false, true)},
        {"EmptyGridWhateverTheLastInput", GridKey::Enter, "", 0, true, false, kFirstLine},
        // Down goes past the last line only; elsewhere it is the grid's own move.
        {"DownOnTheLastLine", GridKey::Down, "V_QTY", 15, false, true, kFirstLine},
        {"DownOnTheLastLineFromTheCode", GridKey::Down, "TEMPPRODID", 1, false, true, kFirstLine},
        {"DownAboveTheLastLine", GridKey::Down, "V_QTY", 15, false, false, kNone},
        {"InsertBeforeTheCurrentLine", GridKey::Insert, "REMARK", 15, false, false, move(false, "TEMPPRODID", true)},
        {"InsertOnTheLastLine", GridKey::Insert, "V_QTY", 15, false, true, move(false, "TEMPPRODID", true)},
        // The last line changes nothing of Enter and typing.
        {"EnterAlongTheLastLine", GridKey::Enter, "V_QTY", 15, false, true, move(false, "B_PRICE")},
        {"TypingOnTheLastLine", GridKey::Other, "V_QTY", 15, false, true, kNone},
        // A scanner's setting: the code is the last input column, Enter after it is a new line.
        {"EnterAfterTheCodeAsTheLastInput", GridKey::Enter, "TEMPPRODID", 1, false, true, kFirstLine},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------
// The line changes on a bill's lines

// One bill window's records with the lines' events wired (the edit guard among them) and the
// header open on a bill.
struct Bill {
    Bill()
    {
        state.BillListOpened = true;
        totals = std::make_unique<HeaderTotals>(records, settings, state);
        index = std::make_unique<ProductIndex>(L, settings);
        rules = std::make_unique<LineRules>(records, settings, ui);
        keys = std::make_unique<GridKeys>(L, H);
        wireLineArithmetic(records, *rules, *index, *totals);
        H.open();
        H.append();
        H.setValue("TAX_KIND", "0");
        L.open();
    }

    void addLine(const char* code)
    {
        L.append();
        L.setValue("KEYINTIME", QString::fromLatin1(code));
        L.setValue("TEMPPRODID", QString::fromLatin1(code));
        L.post();
    }
    QString codes() const
    {
        QStringList out;
        for (int r = 0; r < L.rowCount(); ++r)
            out << L.valueAt(r, L.fieldIndex("TEMPPRODID")).toString();
        return out.join(',');
    }

    BillSettings settings;
    ScriptedUi ui;
    BillState state;
    BillRecords records;
    std::unique_ptr<HeaderTotals> totals;
    std::unique_ptr<ProductIndex> index;
    std::unique_ptr<LineRules> rules;
    std::unique_ptr<GridKeys> keys;
    RecordSet& H = records.CDS_Instorage;
    RecordSet& L = records.CDS_InstorageSub;
};

struct LineCase {
    const char* name;
    bool edited;  // the header is being inserted; else it is only viewed
    QStringList lines;  // posted lines, by code
    int row;  // the cursor's line; -1 stays where the last post left it
    bool untypedNewLine;  // a line appended and given no code yet
    GridKey key;
    const char* column;
    int lastInput;
    // expected
    bool refused;  // the edit guard spoke and the key came to nothing
    GridMove move;
    const char* codes;  // the lines afterwards, in grid order
    int currentRow;
    DataSetState state;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class GridKeyLines : public ::testing::TestWithParam<LineCase> { };

TEST_P(GridKeyLines, Change)
{
    const LineCase& c = GetParam();
    Bill bill;
    for (const QString& code : c.lines)
        bill.addLine(code.toLatin1().constData());
    if (c.untypedNewLine)
        bill.L.append();
    if (c.row >= 0)
        bill.L.setRecNo(c.row + 1);
    if (!c.edited)
        bill.H.post();
    bill.ui.clear();

    GridMove got;
    if (c.refused) {
        EXPECT_THROW(got = bill.keys->bsSkinDBGrid1KeyPress(c.key, QString::fromLatin1(c.column), c.lastInput), Abort);
        EXPECT_EQ(bill.ui.texts(), QStringList{kGuard});
    } else {
        got = bill.keys->bsSkinDBGrid1KeyPress(c.key, QString::fromLatin1(c.column), c.lastInput);
        EXPECT_TRUE(bill.ui.texts().isEmpty()) << bill.ui.texts().join('|').toStdString();
        EXPECT_EQ(got, c.move);
    }
    EXPECT_EQ(bill.codes(), QString::fromLatin1(c.codes));
    EXPECT_EQ(bill.L.currentRow(), c.currentRow);
    EXPECT_EQ(bill.L.state(), c.state);
}

using S = DataSetState;
const QStringList kTwo{"A", "B"};

INSTANTIATE_TEST_SUITE_P(
    GridKeys, GridKeyLines,
    ::testing::ValuesIn(std::vector<LineCase>{
        // A new bill's first line, by keyboard alone.
        {"EnterStartsTheFirstLine",
         true,
         {},
         -1,
         false,
         GridKey::Enter,
         "",
         15,
         false,
         move(true, "TEMPPRODID", false, true),
         "",
         0,
         S::Insert},
        {"TabStartsTheFirstLine",
         true,
         {},
         -1,
         false,
         GridKey::Tab,
         "",
         15,
         false,
         move(true, "TEMPPRODID", false, true),
         "",
         0,
         S::Insert},
        {"DownStartsTheFirstLine",
         true,
         {},
         -1,
         false,
         GridKey::Down,
         "",
         15,
         false,
         move(true, "TEMPPRODID", false, true),
         "",
         0,
         S::Insert},
        {"InsertStartsTheFirstLine",
         true,
         {},
         -1,
         false,
         GridKey::Insert,
         "",
         15,
         false,
         move(true, "TEMPPRODID", false, true),
         "",
         0,
         S::Insert},
        {"TypingStartsTheFirstLine",
         true,
         {},
         -1,
         false,
         GridKey::Other,
         "",
         15,
         false,
         move(true, "TEMPPRODID", false, true, true),
         "",
         0,
         S::Insert},
        // A bill only viewed: the guard says why there is no line.
        {"EnterInTheEmptyGridOfAViewedBill", false, {}, -1, false, GridKey::Enter, "", 15, true, {}, "", -1, S::Browse},
        {"TypingInTheEmptyGridOfAViewedBill",
         false,
         {},
         -1,
         false,
         GridKey::Other,
         "",
         15,
         true,
         {},
         "",
         -1,
         S::Browse},
        {"DownOnTheLastLineOfAViewedBill",
         false,
         kTwo,
         1,
         false,
         GridKey::Down,
         "V_QTY",
         15,
         true,
         {},
         "A,B",
         1,
         S::Browse},
        {"InsertOnAViewedBill", false, kTwo, 0, false, GridKey::Insert, "V_QTY", 15, true, {}, "A,B", 0, S::Browse},
        // More lines on a bill being edited.
        {"DownOnTheLastLineAppends", true, kTwo, 1, false, GridKey::Down, "V_QTY", 15, false,
         move(true, "TEMPPRODID", false, true), "A,B,", 2, S::Insert},
        {"DownAboveTheLastLineIsTheGrids",
         true,
         kTwo,
         0,
         false,
         GridKey::Down,
         "V_QTY",
         15,
         false,
         {},
         "A,B",
         0,
         S::Browse},
        {"InsertGoesBeforeTheCurrentLine", true, kTwo, 1, false, GridKey::Insert, "REMARK", 15, false,
         move(false, "TEMPPRODID", true, true), "A,,B", 1, S::Insert},
        {"EnterAfterTheCodeAppendsWhenTheCodeIsTheLastInput", true, kTwo, 1, false, GridKey::Enter, "TEMPPRODID", 1,
         false, move(true, "TEMPPRODID", false, true), "A,B,", 2, S::Insert},
        {"EnterAfterTheCodeAboveTheLastLineTakesTheNext", true, kTwo, 0, false, GridKey::Enter, "TEMPPRODID", 1, false,
         move(true, "TEMPPRODID"), "A,B", 1, S::Browse},
        // A new line without a code is not a line yet: no blank line is stored or added.
        {"DownOnAnUntypedNewLineStays", true, kTwo, -1, true, GridKey::Down, "V_QTY", 15, false,
         move(false, "TEMPPRODID", false, true), "A,B,", 2, S::Insert},
        {"InsertOnAnUntypedNewLineStays", true, kTwo, -1, true, GridKey::Insert, "V_QTY", 15, false,
         move(false, "TEMPPRODID", false, true), "A,B,", 2, S::Insert},
        {"EnterAfterAnEmptyCodeStays", true, kTwo, -1, true, GridKey::Enter, "TEMPPRODID", 1, false,
         move(false, "TEMPPRODID", false, true), "A,B,", 2, S::Insert},
        {"TheFirstLineUntypedStays",
         true,
         {},
         -1,
         true,
         GridKey::Enter,
         "REMARK",
         15,
         false,
         move(false, "TEMPPRODID", false, true),
         "",
         0,
         S::Insert},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridKeysLines, ANewLineGivenACodeIsStoredBeforeTheNextOne)
{
    Bill bill;
    for (const char* code : {"4710088412345", "4712000010016", "4712000020022"}) {
        const GridMove m = bill.keys->bsSkinDBGrid1KeyPress(GridKey::Enter, bill.L.isEmpty() ? "" : "TEMPPRODID", 1);
        EXPECT_TRUE(m.openCell);
        bill.L.setValue("TEMPPRODID", QString::fromLatin1(code));
    }
    bill.keys->bsSkinDBGrid1KeyPress(GridKey::Down, "TEMPPRODID", 1);
    EXPECT_EQ(bill.codes(), "4710088412345,4712000010016,4712000020022,");
    EXPECT_EQ(bill.L.currentRow(), 3);
    EXPECT_EQ(bill.L.state(), DataSetState::Insert);
    // The lines left were stored: cancelling the new one keeps them.
    bill.L.cancel();
    EXPECT_EQ(bill.codes(), "4710088412345,4712000010016,4712000020022");
    EXPECT_TRUE(bill.ui.texts().isEmpty()) << bill.ui.texts().join('|').toStdString();
}

TEST(GridKeysLines, NoLinesOpenNoMove)
{
    Bill bill;
    bill.L.close();
    for (GridKey key : {GridKey::Enter, GridKey::Down, GridKey::Insert, GridKey::Other})
        EXPECT_EQ(bill.keys->bsSkinDBGrid1KeyPress(key, "", 15), GridMove{});
    EXPECT_FALSE(bill.L.isActive());
}

}  // namespace
}  // namespace tovra::bill
