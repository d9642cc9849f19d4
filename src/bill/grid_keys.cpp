#include "bill/grid_keys.h"

#include "bill/bill_fields.h"

namespace tovra::bill {

const QSet<QString>& lineGridReadOnlyColumns()
{
    static const QSet<QString> columns{
        lf::RECID, lf::PROD_NAME, lf::V_UNIT, lf::V_PRICE, lf::AMT, lf::DISCOUNT, lf::PROD_SCALE,
    };
    return columns;
}

GridMove GridKeyMove(const GridKeyInput& in)
{
    if (in.source == GridKeySource::HeaderBox) {
        // The header boxes only pass Enter on; where the grid's cursor stands is no concern of
        // a key typed into a header box.
        GridMove move;
        move.focusNext = in.key == GridKey::Enter;
        return move;
    }
    const int n = int(in.columns.size());
    if (n == 0)
        return {};
    auto isInput = [&in](int i) { return !in.readOnly.contains(in.columns[i]); };
    int firstInput = -1;
    for (int i = 0; i < n && firstInput < 0; ++i)
        if (isInput(i))
            firstInput = i;
    if (firstInput < 0)
        return {};
    GridMove nextLine;
    nextLine.nextLine = true;
    nextLine.column = in.columns[firstInput];

    if (in.noLines) {
        // Whatever the clerk presses in an empty grid, the first line is what is wanted; a
        // character is the first of its code.
        nextLine.typeKey = in.key == GridKey::Other;
        return nextLine;
    }
    if (in.key == GridKey::Insert) {
        GridMove move;
        move.insertLine = true;
        move.column = nextLine.column;
        return move;
    }
    if (in.key == GridKey::Down)
        return in.lastLine ? nextLine : GridMove{};

    const int current = int(in.columns.indexOf(in.currentColumn));
    if (current < 0)
        return {};
    const int last = (in.lastInputColumn < 0 || in.lastInputColumn >= n) ? n - 1 : in.lastInputColumn;
    if (current > last)
        return nextLine;
    if (in.key == GridKey::Other)
        return {};
    for (int i = current + 1; i <= last; ++i)
        if (isInput(i)) {
            GridMove move;
            move.column = in.columns[i];
            return move;
        }
    return nextLine;
}

GridMove GridKeys::plannedMove(GridKey key, const QString& currentColumn, int lastInputColumn) const
{
    if (!m_lines.isActive())
        return {};
    GridKeyInput in;
    in.key = key;
    in.currentColumn = currentColumn;
    in.lastInputColumn = lastInputColumn;
    for (const char* c : lineGridColumns())
        in.columns.append(QString::fromLatin1(c));
    in.readOnly = lineGridReadOnlyColumns();
    in.noLines = m_lines.isEmpty();
    in.lastLine = !in.noLines && m_lines.currentRow() >= m_lines.rowCount() - 1;
    return GridKeyMove(in);
}

bool GridKeys::onUntypedNewLine() const
{
    return m_lines.state() == DataSetState::Insert && m_lines.value(lf::TEMPPRODID).toString().trimmed().isEmpty();
}

GridMove GridKeys::bsSkinDBGrid1KeyPress(GridKey key, const QString& currentColumn, int lastInputColumn)
{
    GridMove move = plannedMove(key, currentColumn, lastInputColumn);
    if (!move.nextLine && !move.insertLine)
        return move;
    if (onUntypedNewLine()) {
        // Leaving it would store a line without a product, or leave a blank one behind.
        move.nextLine = false;
        move.insertLine = false;
        move.openCell = true;
        return move;
    }
    const bool empty = m_lines.isEmpty();
    if (move.insertLine) {
        m_lines.insert();  // the edit guard refuses it while the bill is only viewed
        move.openCell = true;
        return move;
    }
    const bool atLastLine = empty || m_lines.currentRow() >= m_lines.rowCount() - 1;
    if (!atLastLine) {
        m_lines.next();  // stores the line being edited, as leaving it in the grid does
    } else if (m_header.isEditing() || key == GridKey::Down || empty) {
        m_lines.append();  // likewise refused by the edit guard while the bill is only viewed
        move.openCell = true;
    } else {
        // Enter along a bill that is only viewed gets no new line; the cursor stays on this one.
        move.nextLine = false;
    }
    return move;
}

}  // namespace tovra::bill
