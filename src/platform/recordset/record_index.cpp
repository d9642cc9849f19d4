#include "platform/recordset/record_set.h"

#include <algorithm>

#include "platform/recordset/record_notify.h"
#include "platform/recordset/record_rows.h"
#include "platform/recordset/value_order.h"

// The index: rows kept sorted by one field, stably, a posted row moving to its place.

namespace tovra {

using recordset::compareValues;

int RecordSet::indexFieldIndex() const
{
    const Field& f = fieldByName(m_indexField);
    if (f.isCalculated())
        throw RecordSetError(QStringLiteral("Field '%1' cannot be indexed").arg(f.name()));
    return f.index();
}

void RecordSet::sortRows()
{
    const int f = indexFieldIndex();
    const FieldType type = fieldAt(f).type();
    // Each row's key read once, not at every comparison (a packed row decodes it).
    struct Keyed {
        QVariant key;
        std::unique_ptr<Row> row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_rows.size());
    for (auto& r : m_rows) {
        QVariant key = storedValue(*r, f);
        keyed.push_back({std::move(key), std::move(r)});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed& a, const Keyed& b) { return compareValues(a.key, b.key, type) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_rows[i] = std::move(keyed[i].row);
}

// Sorts the rows and returns where the row at `row` went (-1 stays -1).
int RecordSet::sortRowsKeeping(int row)
{
    const Row* keep = row >= 0 ? m_rows[size_t(row)].get() : nullptr;
    sortRows();
    for (size_t i = 0; keep && i < m_rows.size(); ++i)
        if (m_rows[i].get() == keep)
            row = int(i);
    return row;
}

void RecordSet::setIndexFieldName(const QString& name)
{
    if (isActive() && !name.isEmpty())
        fieldByName(name);  // refuse an unknown field before changing anything
    m_indexField = name;
    if (!isActive() || name.isEmpty())
        return;
    checkBrowseMode();
    fetchAll();
    notify([](RecordSetObserver& o) { o.aboutToReset(); });
    m_cur = sortRowsKeeping(m_cur);
    notify([](RecordSetObserver& o) { o.resetDone(); });
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
}

// After a post: moves the current row to its sorted place, after the rows with an equal key.
void RecordSet::placeByIndex()
{
    if (m_indexField.isEmpty() || m_cur < 0)
        return;
    const int f = indexFieldIndex();
    const FieldType type = fieldAt(f).type();
    const size_t cur = size_t(m_cur);
    const QVariant key = storedValue(*m_rows[cur], f);
    const bool afterPrev = cur == 0 || compareValues(storedValue(*m_rows[cur - 1], f), key, type) <= 0;
    const bool beforeNext = cur + 1 == m_rows.size() || compareValues(key, storedValue(*m_rows[cur + 1], f), type) <= 0;
    if (afterPrev && beforeNext)
        return;
    const int from = m_cur;
    const int to = sortedPlace(from, key, f);
    notify([&](RecordSetObserver& o) { o.rowAboutToBeMoved(from, to); });
    std::unique_ptr<Row> row = std::move(m_rows[size_t(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(row));
    m_cur = to;
    notify([&](RecordSetObserver& o) { o.rowMoved(from, to); });
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
}

// The place for the row at `from` with this key among the other rows (the row itself left
// out), after those with an equal key. The other rows are in order, so a binary search finds it.
int RecordSet::sortedPlace(int from, const QVariant& key, int field) const
{
    const FieldType type = fieldAt(field).type();
    int lo = 0, hi = rowCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int idx = mid < from ? mid : mid + 1;
        if (compareValues(key, storedValue(*m_rows[size_t(idx)], field), type) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

}  // namespace tovra
