#pragma once
// Grid keys. The line grid has the columns of lineGridColumns(); the clerk types into all but the
// read-only ones. The combo box beside "終止輸入欄" names the last input column of a line: moving
// past it carries the entry to the first input column of the next line. A new line's entry
// starts in its first input column, the code, which opens for typing at once: the digits and
// the Enter of a scanner follow each other with no pause, line after line.
#include <QSet>
#include <QString>
#include <QStringList>

#include "platform/recordset/record_set.h"

namespace tovra::bill {

// The grid's read-only columns: a computed or looked-up value, or a unit chosen from its menu.
// The window makes these columns read-only, and the keys skip them.
const QSet<QString>& lineGridReadOnlyColumns();

enum class GridKey {
    Enter,  // moves on to the next input column
    Tab,  // the same as Enter
    Down,  // on the last line (or in an empty grid) a new line after it; elsewhere the grid's own
    Insert,  // a new line before the current one
    Other,  // any other key typed
};

enum class GridKeySource {
    LineGrid,  // bsSkinDBGrid1
    HeaderBox,  // the header boxes of EMPLOYEE_NAME, EMPLOYEE_ID, REC_MEM, REC_ADD, REC_PHONE
};

struct GridKeyInput {
    GridKeySource source = GridKeySource::LineGrid;
    GridKey key = GridKey::Enter;
    QString currentColumn;  // the grid's current column, a field name
    int lastInputColumn = 15;  // index into columns; out of range means the last column
    QStringList columns;  // the grid's columns in order
    QSet<QString> readOnly;  // columns that take no typing
    bool noLines = false;  // the grid holds no line yet (it has no current column then)
    bool lastLine = false;  // the current line is the last one
};

struct GridMove {
    bool focusNext = false;  // a header box: the focus goes on to the next box
    bool nextLine = false;  // the entry goes on to the next line (a new one after the last)
    QString column;  // the column to make current; empty: the column stays
    bool insertLine = false;  // a new line goes in before the current one
    bool openCell = false;  // the column opens for typing: a new line's entry starts there
    bool typeKey = false;  // the key typed goes into the opened cell
    bool operator==(const GridMove&) const = default;
};

// Enter (or Tab) in the grid goes to the next input column on the same line; when there is none
// up to the last input column, to the first input column of the next line. Any other key typed
// while the current column already lies beyond the last input column (the clerk clicked there)
// does the same line change. Down on the last line goes on to the next line (a new one), as
// Insert goes to a new line before the current one, both in the first input column. In an empty
// grid every one of these keys starts the first line there, and a key typed is typed into it.
// No move (all fields false) leaves a typed key or Down to the grid. Enter in a header box moves
// the focus on.
GridMove GridKeyMove(const GridKeyInput& in);

// The line change of a key on the bill's lines.
class GridKeys {
public:
    // lines and header must outlive this object.
    GridKeys(RecordSet& lines, RecordSet& header) : m_lines(lines), m_header(header) { }

    // The move of GridKeyMove for the line grid where the lines stand now, with nothing changed:
    // the window asks first whether a key is the grid keys' at all.
    GridMove plannedMove(GridKey key, const QString& currentColumn, int lastInputColumn) const;

    // Works out the move and makes the line change on the lines: the next line, a new one
    // appended after the last or inserted before the current one while the header is edited
    // (openCell is then set). While the bill is only viewed, Enter and Tab past the last line
    // stay silently where they are; Down and Insert, and any of the keys in an empty grid, ask
    // for a new line all the same, so that the lines' edit guard says why there is none (its
    // Abort reaches the caller). A new line not yet given a code is not left for another one:
    // the entry goes back to its code. The window then makes the returned column current and
    // opens it when asked. lastInputColumn is the combo box's index.
    GridMove bsSkinDBGrid1KeyPress(GridKey key, const QString& currentColumn, int lastInputColumn);

private:
    bool onUntypedNewLine() const;

    RecordSet& m_lines;
    RecordSet& m_header;
};

}  // namespace tovra::bill
