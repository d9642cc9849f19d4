#include "platform/recordset/record_rows.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/recordset/record_notify.h"
#include "platform/recordset/record_set.h"
#include "platform/recordset/value_kind.h"
#include "platform/recordset/value_order.h"

// Row storage: rows made from values or fetched from a source (packed when it packs them),
// their values decoded when read, and the change log: the rows as loaded, which cancelUpdates
// goes back to and mergeChangeLog moves on to the rows as they are.

namespace tovra {

using recordset::sameValue;

namespace {

const QString kMustApply = QStringLiteral("Must apply updates before refreshing data");

}  // namespace

// ---------------------------------------------------------------- decoding

QVariant RecordSet::storedValue(const Row& row, int field) const
{
    if (!row.isPacked())
        return row.values.value(field);  // a row being inserted has none until it is stored
    const int c = m_columnOfField[field];
    if (c < 0)
        return QVariant();
    QVariant v = m_source->unpack(row.packed, c);
    return asStored(fieldAt(field), v);
}

QVector<QVariant> RecordSet::storedValues(const Row& row) const
{
    if (!row.isPacked())
        return row.values;
    QVector<QVariant> values(fieldCount());
    for (int f = 0; f < fieldCount(); ++f)
        if (!fieldAt(f).isCalculated())
            values[f] = storedValue(row, f);
    return values;
}

// A value as a source delivered it, in the field's own kind: moved when it already is (a
// text into a text field), else through the usual conversion.
QVariant RecordSet::asStored(const Field& f, QVariant& v) const
{
    const int type = recordset::typeOf(v);
    const FieldType want = f.type();
    const bool asIs = (want == FieldType::Text && type == QMetaType::QString) ||
        (want == FieldType::Real && type == QMetaType::Double) ||
        (want == FieldType::Integer && type == QMetaType::Int);
    return asIs ? std::move(v) : convertForStore(f, v, false);
}

// ---------------------------------------------------------------- making rows

std::unique_ptr<RecordSet::Row> RecordSet::takeRow(QVariantList& values, const QVector<int>& map)
{
    auto row = std::make_unique<Row>();
    row->values.resize(fieldCount());
    const int n = std::min(int(values.size()), int(map.size()));
    for (int c = 0; c < n; ++c) {
        const int f = map[c];
        if (f < 0)
            continue;
        row->values[f] = asStored(fieldAt(f), values[c]);
    }
    return row;
}

std::unique_ptr<RecordSet::Row> RecordSet::makeRow(const QVariantList& values, const QVector<int>& map)
{
    auto row = std::make_unique<Row>();
    row->values.resize(fieldCount());
    const int n = std::min(int(values.size()), int(map.size()));
    for (int c = 0; c < n; ++c) {
        const int f = map[c];
        if (f >= 0)
            row->values[f] = convertForStore(fieldAt(f), values[c], false);
    }
    return row;
}

std::vector<std::unique_ptr<RecordSet::Row>> RecordSet::copiedRows(const RecordSet& source,
                                                                   const QVector<int>& map) const
{
    std::vector<std::unique_ptr<Row>> made;
    made.reserve(source.m_rows.size());
    for (size_t r = 0; r < source.m_rows.size(); ++r) {
        if (source.m_insertPending && int(r) == source.m_cur)
            continue;
        auto row = std::make_unique<Row>();
        row->values.resize(fieldCount());
        const QVector<QVariant> from = source.storedValues(*source.m_rows[r]);
        for (int i = 0; i < map.size(); ++i)
            if (map[i] >= 0)
                row->values[map[i]] = from[i];
        made.push_back(std::move(row));
    }
    return made;
}

void RecordSet::clearRows()
{
    m_rows.clear();
    m_baseline.clear();
    clearPacked();
    m_buffer.clear();
    m_pending.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_insertPending = false;
    m_insertedCount = m_changedCount = m_deletedCount = 0;
    aggregatesReset();
}

// ---------------------------------------------------------------- fetching from a source

// Which field each column of the source fills, and whether its rows can stay packed: when the
// source can pack them and every column it fills is of its field's own kind, a value never
// needs a conversion that could fail on reading.
void RecordSet::mapSource(const RowSource& source, const QList<ColumnInfo>& columns)
{
    m_sourceMap.clear();
    m_columnOfField = QVector<int>(fieldCount(), -1);
    bool packable = !columns.isEmpty();
    for (int c = 0; c < columns.size(); ++c) {
        const int f = fieldIndex(columns[c].name);
        const bool fills = f >= 0 && !fieldAt(f).isCalculated() && m_columnOfField[f] < 0;
        m_sourceMap.push_back(fills ? f : -1);
        if (fills) {
            m_columnOfField[f] = c;
            packable = packable && fieldAt(f).type() == columns[c].type;
        }
    }
    m_packedLimit = packable ? source.packedRowLimit() : 0;
}

// Room for one packed row of at most `limit` bytes in the packed store. The store grows by
// chunks that double, so a short list takes little and a long one few allocations. A chunk
// holds at least eight rows of the limit: rows are mostly far shorter than it, and a chunk
// barely larger than the limit would hold one short row each.
unsigned char* RecordSet::packedRoom(size_t limit)
{
    if (m_packedLeft < limit) {
        const size_t size = std::max(
            limit * 8, m_packedChunks.empty() ? size_t(16384) : std::min(m_packedChunkSize * 2, size_t(1) << 20));
        m_packedChunks.push_back(std::make_unique_for_overwrite<unsigned char[]>(size));
        m_packedChunkSize = size;
        m_packedNext = m_packedChunks.back().get();
        m_packedLeft = size;
    }
    return m_packedNext;
}

void RecordSet::clearPacked()
{
    m_packedChunks.clear();
    m_packedNext = nullptr;
    m_packedLeft = 0;
    m_packedChunkSize = 0;
}

// One packet of rows from the source, appended to the rows and to the change log's baseline.
bool RecordSet::fetchPacket()
{
    if (!m_source || m_sourceDone)
        return false;
    const int want = m_packetRecords > 0 ? m_packetRecords : INT_MAX;
    std::vector<std::unique_ptr<Row>> fresh = m_packedLimit > 0 ? fetchPackedRows(want) : fetchValueRows(want);
    if (fresh.empty())
        return false;
    const int first = rowCount();
    const int last = first + int(fresh.size()) - 1;
    notify([&](RecordSetObserver& o) { o.rowsAboutToBeInserted(first, last); });
    for (auto& r : fresh) {
        if (!r->packed)
            r->original = std::make_shared<const QVector<QVariant>>(r->values);
        m_baseline.push_back({r->original, r->packed});
        aggregatesAdd(*r);
        m_rows.push_back(std::move(r));
    }
    notify([&](RecordSetObserver& o) { o.rowsInserted(first, last); });
    return true;
}

std::vector<std::unique_ptr<RecordSet::Row>> RecordSet::fetchPackedRows(int want)
{
    std::vector<std::unique_ptr<Row>> fresh;
    while (int(fresh.size()) < want) {
        unsigned char* at = packedRoom(m_packedLimit);
        const size_t used = m_source->fetchPacked(at);
        if (used == 0) {
            m_sourceDone = true;
            break;
        }
        m_packedNext += used;
        m_packedLeft -= used;
        auto row = std::make_unique<Row>();
        row->packed = at;
        fresh.push_back(std::move(row));
    }
    return fresh;
}

std::vector<std::unique_ptr<RecordSet::Row>> RecordSet::fetchValueRows(int want)
{
    std::vector<std::unique_ptr<Row>> fresh;
    QVariantList values;
    while (int(fresh.size()) < want) {
        values.clear();
        if (!m_source->fetch(values)) {
            m_sourceDone = true;
            break;
        }
        fresh.push_back(takeRow(values, m_sourceMap));
    }
    return fresh;
}

void RecordSet::fetchAll()
{
    while (fetchPacket()) {
    }
}

bool RecordSet::fetchUntil(int row)
{
    while (row >= rowCount() && fetchPacket()) {
    }
    return row < rowCount();
}

void RecordSet::loadRows(std::vector<std::unique_ptr<Row>> rows)
{
    for (auto& r : rows) {
        r->original = std::make_shared<const QVector<QVariant>>(r->values);
        m_baseline.push_back({r->original, nullptr});
        aggregatesAdd(*r);
        m_rows.push_back(std::move(r));
    }
}

// ---------------------------------------------------------------- change log

// The edit buffer becomes the current row's values; the change log and the running sums take
// the post in.
void RecordSet::storeEdit()
{
    Row& row = *m_rows[size_t(m_cur)];
    if (m_insertPending) {
        ++m_insertedCount;
    } else {
        aggregatesRemove(row);
        if (row.isLoaded() && !row.changed) {
            row.changed = true;
            ++m_changedCount;
        }
    }
    aggregatesAdd(m_buffer);
    row.values = std::move(m_buffer);
    m_buffer.clear();
}

// A stored row goes; the change log and the running sums give it up.
void RecordSet::removeStoredRow(int row)
{
    std::unique_ptr<Row> gone = std::move(m_rows[size_t(row)]);
    m_rows.erase(m_rows.begin() + row);
    aggregatesRemove(*gone);
    if (!gone->isLoaded()) {
        --m_insertedCount;
    } else {
        if (gone->changed)
            --m_changedCount;
        ++m_deletedCount;
    }
}

void RecordSet::refresh()
{
    checkActive();
    checkBrowseMode();
    if (changeCount() > 0)
        throw RecordSetError(kMustApply);
    if (!m_source)
        throw RecordSetError(QStringLiteral("Missing data provider or data packet"));
    const Field* key = m_keyField.isEmpty() ? nullptr : &fieldByName(m_keyField);
    const QVariant keyValue = key && m_cur >= 0 ? valueAt(m_cur, key->index()) : QVariant();
    const int oldCur = m_cur;

    notify([](RecordSetObserver& o) { o.aboutToReset(); });
    ++m_disableCount;  // the rows come back in one piece: one reset, not packet by packet
    rereadSource();
    m_cur = findAgain(key, keyValue, oldCur);
    m_bof = m_rows.empty() || m_cur == 0;
    m_eof = m_rows.empty();
    --m_disableCount;
    notify([](RecordSetObserver& o) { o.resetDone(); });
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
}

void RecordSet::rereadSource()
{
    m_rows.clear();
    m_baseline.clear();
    clearPacked();
    aggregatesReset();
    m_source->restart();
    m_sourceDone = false;
    fetchPacket();
    if (!m_indexField.isEmpty()) {
        fetchAll();
        sortRows();
    }
}

// Where the record that was current before a refresh is now: by its key when there is one,
// else (or when the key is gone) by its position, kept within the rows there are.
int RecordSet::findAgain(const Field* key, const QVariant& keyValue, int oldRow)
{
    int cur = -1;
    if (key && oldRow >= 0) {
        for (int r = 0; fetchUntil(r); ++r)
            if (sameValue(valueAt(r, key->index()), keyValue, key->type())) {
                cur = r;
                break;
            }
    }
    if (cur < 0 && oldRow >= 0)
        cur = fetchUntil(oldRow) ? oldRow : rowCount() - 1;
    if (cur < 0 && !m_rows.empty())
        cur = 0;
    return cur;
}

void RecordSet::cancelUpdates()
{
    checkActive();
    cancel();
    const Row* current = m_cur >= 0 ? m_rows[size_t(m_cur)].get() : nullptr;

    notify([](RecordSetObserver& o) { o.aboutToReset(); });
    int cur = restoreBaseline(current);
    m_insertedCount = m_changedCount = m_deletedCount = 0;
    m_modified = false;
    aggregatesRecompute();
    if (!m_indexField.isEmpty())
        cur = sortRowsKeeping(cur);
    if (cur < 0 && !m_rows.empty())
        cur = 0;
    m_cur = cur;
    m_bof = m_rows.empty() || m_cur == 0;
    m_eof = m_rows.empty();
    notify([](RecordSetObserver& o) { o.resetDone(); });
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
}

// The rows become the baseline's again, in load order. Returns where the row loaded as
// `current` is now, or -1 (none given, or a row added since the load).
int RecordSet::restoreBaseline(const Row* current)
{
    const QVector<QVariant>* currentOriginal = current ? current->original.get() : nullptr;
    const unsigned char* currentPacked = current ? current->packed : nullptr;
    std::vector<std::unique_ptr<Row>> rows;
    rows.reserve(m_baseline.size());
    int cur = -1;
    for (const Loaded& loaded : m_baseline) {
        auto row = std::make_unique<Row>();
        if (loaded.values)
            row->values = *loaded.values;
        row->original = loaded.values;
        row->packed = loaded.packed;
        if (current && (loaded.values ? loaded.values.get() == currentOriginal : loaded.packed == currentPacked))
            cur = int(rows.size());
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    return cur;
}

void RecordSet::mergeChangeLog()
{
    checkActive();
    m_baseline.clear();
    m_baseline.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_insertPending && int(i) == m_cur)
            continue;
        Row& row = *m_rows[i];
        if (!row.isLoaded() || row.changed) {
            row.original = std::make_shared<const QVector<QVariant>>(row.values);
            row.packed = nullptr;
            row.changed = false;
        }
        m_baseline.push_back({row.original, row.packed});
    }
    m_insertedCount = m_changedCount = m_deletedCount = 0;
}

}  // namespace tovra
