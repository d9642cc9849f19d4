#pragma once
// Grid keys. The line grid has the columns of lineGridColumns(); the clerk types into all but the
// read-only ones. The combo box beside "終止輸入欄" names the last input column of a line: moving
// past it carries the entry to the first input column of the next line.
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
    Tab,    // the same as Enter
    Other,  // any other key typed
};

enum class GridKeySource {
    LineGrid,  // bsSkinDBGrid1
    HeaderBox, // the header boxes of EMPLOYEE_NAME, EMPLOYEE_ID, REC_MEM, REC_ADD, REC_PHONE
};

struct GridKeyInput {
    GridKeySource source = GridKeySource::LineGrid;
    GridKey key = GridKey::Enter;
    QString currentColumn;        // the grid's current column, a field name
    int lastInputColumn = 15;     // index into columns; out of range means the last column
    QStringList columns;          // the grid's columns in order
    QSet<QString> readOnly;       // columns that take no typing
};

struct GridMove {
    bool focusNext = false; // a header box: the focus goes on to the next box
    bool nextLine = false;  // the entry goes on to the next line (a new one after the last)
    QString column;         // the column to make current; empty: the column stays
    bool operator==(const GridMove&) const = default;
};

// Enter (or Tab) in the grid goes to the next input column on the same line; when there is none
// up to the last input column, to the first input column of the next line. Any other key typed
// while the current column already lies beyond the last input column (the clerk clicked there)
// does the same line change. Enter in a header box moves the focus on.
GridMove GridKeyMove(const GridKeyInput& in);

// The line change of a key on the bill's lines.
class GridKeys {
public:
    // lines and header must outlive this object.
    GridKeys(RecordSet& lines, RecordSet& header) : m_lines(lines), m_header(header) {}

    // Works out the move of GridKeyMove for the line grid and makes the line change on the lines
    // (the next line, or a new one appended after the last while the header is edited); the
    // window then makes the returned column current. lastInputColumn is the combo box's index.
    GridMove bsSkinDBGrid1KeyPress(GridKey key, const QString& currentColumn, int lastInputColumn);

private:
    RecordSet& m_lines;
    RecordSet& m_header;
};

}  // namespace tovra::bill
