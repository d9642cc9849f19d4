#include "bill/grid_keys.h"

#include "bill/bill_fields.h"

namespace tovra::bill {

const QSet<QString>& lineGridReadOnlyColumns()
{
    static const QSet<QString> columns{
        QStringLiteral("RECID"),    QStringLiteral("PROD_NAME"), QStringLiteral("V_UNIT"),
        QStringLiteral("V_PRICE"),  QStringLiteral("AMT"),       QStringLiteral("DISCOUNT"),
        QStringLiteral("PROD_SCALE"),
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
    const int current = int(in.columns.indexOf(in.currentColumn));
    if (n == 0 || current < 0)
        return {};
    const int last = (in.lastInputColumn < 0 || in.lastInputColumn >= n) ? n - 1 : in.lastInputColumn;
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

GridMove GridKeys::bsSkinDBGrid1KeyPress(GridKey key, const QString& currentColumn, int lastInputColumn)
{
    GridKeyInput in;
    in.key = key;
    in.currentColumn = currentColumn;
    in.lastInputColumn = lastInputColumn;
    for (const char* c : lineGridColumns())
        in.columns.append(QString::fromLatin1(c));
    in.readOnly = lineGridReadOnlyColumns();
    GridMove move = GridKeyMove(in);
    if (!move.nextLine || !m_lines.isActive())
        return move;

    const bool atLastLine = m_lines.isEmpty() || m_lines.currentRow() >= m_lines.rowCount() - 1;
    if (!atLastLine) {
        m_lines.next();  // stores the line being edited, as leaving it in the grid does
    } else if (m_header.isEditing()) {
        m_lines.append();
    } else {
        // A bill that is only viewed gets no new line from a key; the cursor stays on this one.
        move.nextLine = false;
    }
    return move;
}

}  // namespace tovra::bill
