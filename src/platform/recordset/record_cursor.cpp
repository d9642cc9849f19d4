#include "platform/recordset/record_set.h"

#include <algorithm>

#include "platform/recordset/record_notify.h"
#include "platform/recordset/record_rows.h"
#include "platform/recordset/value_order.h"

// The cursor, the states and the events: open and close, insert, edit, post, cancel and
// delete, the moves and locate, each firing its events in the order record_set.h sets out,
// and the observers told of each change.

namespace tovra {

using recordset::sameValue;

namespace {

const QString kNotEditing = QStringLiteral("Dataset not in edit or insert mode");
const QString kEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
const QString kClosed = QStringLiteral("Cannot perform this operation on a closed dataset");

}  // namespace

// ---------------------------------------------------------------- states and observers

void RecordSet::checkActive() const
{
    if (!isActive())
        throw RecordSetError(kClosed);
}

void RecordSet::checkEditing() const
{
    if (!isEditing())
        throw RecordSetError(kNotEditing);
}

void RecordSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void RecordSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify([&](RecordSetObserver& o) { o.stateChanged(state); });
}

void RecordSet::notifyReset()
{
    notify([](RecordSetObserver& o) { o.aboutToReset(); });
    notify([](RecordSetObserver& o) { o.resetDone(); });
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
}

void RecordSet::addObserver(RecordSetObserver* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void RecordSet::removeObserver(RecordSetObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void RecordSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0) {
        notifyReset();
        notify([&](RecordSetObserver& o) { o.stateChanged(m_state); });
    }
}

// ---------------------------------------------------------------- opening and closing

// Common end of every open: index, cursor, notifications, events.
void RecordSet::afterLoad()
{
    aggregatesCheckFields();
    if (!m_indexField.isEmpty()) {
        fetchAll();
        sortRows();
    }
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_state = DataSetState::Browse;
    notifyReset();
    notify([&](RecordSetObserver& o) { o.stateChanged(m_state); });
    fire(m_events.afterOpen);
    if (!m_rows.empty())
        fire(m_events.afterScroll);
}

void RecordSet::open() { open(QList<QVariantList>()); }

void RecordSet::open(const QList<QVariantList>& rows)
{
    close();
    QVector<int> map;
    for (int f = 0; f < fieldCount(); ++f)
        if (!fieldAt(f).isCalculated())
            map.push_back(f);
    clearRows();
    aggregatesBind();
    std::vector<std::unique_ptr<Row>> made;
    made.reserve(size_t(rows.size()));
    for (const QVariantList& values : rows) {
        if (values.size() > map.size())
            throw RecordSetError(
                QStringLiteral("A row has %1 values for %2 fields").arg(values.size()).arg(map.size()));
        made.push_back(makeRow(values, map));
    }
    loadRows(std::move(made));
    afterLoad();
}

void RecordSet::open(std::unique_ptr<RowSource> source)
{
    close();
    clearRows();
    const QList<ColumnInfo> columns = source->columns();
    if (m_fields.empty())
        for (const ColumnInfo& c : columns)
            addField(c.name, c.type, c.size);
    mapSource(*source, columns);
    aggregatesBind();
    m_source = std::move(source);
    m_sourceDone = false;
    fetchPacket();
    afterLoad();
}

void RecordSet::close()
{
    if (!isActive())
        return;
    fire(m_events.beforeClose);
    clearRows();
    m_source.reset();
    m_sourceDone = true;
    m_state = DataSetState::Inactive;
    notifyReset();
    notify([](RecordSetObserver& o) { o.stateChanged(DataSetState::Inactive); });
    fire(m_events.afterClose);
}

void RecordSet::copyFrom(RecordSet& source)
{
    source.fetchAll();
    close();
    if (m_fields.empty())
        copyFieldsFrom(source);
    QVector<int> map;  // source field -> my field
    for (int i = 0; i < source.fieldCount(); ++i) {
        const int f = source.fieldAt(i).isCalculated() ? -1 : fieldIndex(source.fieldAt(i).name());
        map.push_back(f >= 0 && !fieldAt(f).isCalculated() ? f : -1);
    }
    clearRows();
    aggregatesBind();
    loadRows(copiedRows(source, map));
    afterLoad();
}

// ---------------------------------------------------------------- editing

void RecordSet::insert() { insertAt(false); }
void RecordSet::append() { insertAt(true); }

void RecordSet::insertAt(bool append)
{
    checkActive();
    checkBrowseMode();
    fire(m_events.beforeInsert);
    if (append)
        fetchAll();
    fire(m_events.beforeScroll);
    const int pos = append ? rowCount() : std::max(m_cur, 0);
    m_curBeforeInsert = m_cur;
    notify([&](RecordSetObserver& o) { o.rowsAboutToBeInserted(pos, pos); });
    // The row's values are the edit buffer until it is stored: it holds none of its own.
    m_rows.insert(m_rows.begin() + pos, std::make_unique<Row>());
    m_cur = pos;
    m_buffer = QVector<QVariant>(fieldCount());
    m_insertPending = true;
    m_bof = m_eof = false;
    m_state = DataSetState::Insert;
    notify([&](RecordSetObserver& o) { o.rowsInserted(pos, pos); });
    notify([&](RecordSetObserver& o) { o.stateChanged(DataSetState::Insert); });
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
    try {
        fire(m_events.newRecord);
    } catch (...) {
        if (m_insertPending)
            dropInsertedRow();
        throw;
    }
    // Defaults alone do not make the record modified: moving away drops it unasked.
    m_modified = false;
    fire(m_events.afterInsert);
    fire(m_events.afterScroll);
}

void RecordSet::dropInsertedRow()
{
    const int pos = m_cur;
    notify([&](RecordSetObserver& o) { o.rowAboutToBeRemoved(pos); });
    m_rows.erase(m_rows.begin() + pos);
    m_insertPending = false;
    m_buffer.clear();
    m_modified = false;
    m_cur = std::min(m_curBeforeInsert, rowCount() - 1);
    if (m_cur < 0 && !m_rows.empty())
        m_cur = 0;
    m_bof = m_eof = m_rows.empty();
    m_state = DataSetState::Browse;
    notify([&](RecordSetObserver& o) { o.rowRemoved(pos); });
    notify([](RecordSetObserver& o) { o.stateChanged(DataSetState::Browse); });
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
}

void RecordSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    if (m_rows.empty()) {
        insert();
        return;
    }
    fire(m_events.beforeEdit);
    m_buffer = storedValues(*m_rows[size_t(m_cur)]);
    m_modified = false;
    setState(DataSetState::Edit);
    fire(m_events.afterEdit);
}

void RecordSet::post()
{
    checkActive();
    checkEditing();
    fire(m_events.beforePost);
    if (!isEditing())
        return;  // the handler finished the edit itself
    for (const auto& f : m_fields)
        if (f->m_required && !f->m_calculated && !m_buffer[f->index()].isValid())
            throw RecordSetError(QStringLiteral("Field '%1' must have a value").arg(f->displayLabel()));
    storeEdit();
    m_insertPending = false;
    m_modified = false;
    setState(DataSetState::Browse);
    notify([&](RecordSetObserver& o) { o.rowChanged(m_cur); });
    placeByIndex();
    fire(m_events.afterPost);
}

void RecordSet::cancel()
{
    if (!isEditing())
        return;
    fire(m_events.beforeCancel);
    if (m_insertPending) {
        fire(m_events.beforeScroll);
        dropInsertedRow();
        fire(m_events.afterCancel);
        fire(m_events.afterScroll);
        return;
    }
    m_buffer.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    notify([&](RecordSetObserver& o) { o.rowChanged(m_cur); });
    fire(m_events.afterCancel);
}

void RecordSet::deleteRecord()
{
    checkActive();
    if (m_insertPending) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw RecordSetError(kEmpty);
    fire(m_events.beforeDelete);
    fire(m_events.beforeScroll);
    const int pos = m_cur;
    notify([&](RecordSetObserver& o) { o.rowAboutToBeRemoved(pos); });
    removeStoredRow(pos);
    m_buffer.clear();
    m_modified = false;
    m_state = DataSetState::Browse;
    // The cursor goes to the next row, or to the new last one when the last was deleted. It
    // points at a row that exists before anyone hears of the removal: a control redraws from
    // it at once. Rows not fetched yet come after the removal is told, not inside it.
    m_cur = pos < rowCount() ? pos : rowCount() - 1;
    m_bof = m_rows.empty();
    m_eof = m_rows.empty() || (pos >= rowCount() && !canFetchMore());
    notify([&](RecordSetObserver& o) { o.rowRemoved(pos); });
    notify([](RecordSetObserver& o) { o.stateChanged(DataSetState::Browse); });
    if (pos >= rowCount() && canFetchMore()) {
        const bool hasNext = fetchUntil(pos);
        m_cur = hasNext ? pos : rowCount() - 1;
        m_bof = m_rows.empty();
        m_eof = m_rows.empty() || !hasNext;
    }
    notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
    fire(m_events.afterDelete);
    fire(m_events.afterScroll);
}

// ---------------------------------------------------------------- moving

int RecordSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    fire(m_events.beforeScroll);
    const int old = m_cur;
    if (m_rows.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    int target = m_cur;
    if (distance > 0) {
        const bool reached = fetchUntil(m_cur + distance);
        target = reached ? m_cur + distance : rowCount() - 1;
        m_bof = false;
        m_eof = !reached;
    } else if (distance < 0) {
        const bool reached = m_cur + distance >= 0;
        target = reached ? m_cur + distance : 0;
        m_eof = false;
        m_bof = !reached;
    }
    m_cur = target;
    if (target != old) {
        notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
        fire(m_events.afterScroll);
    }
    return target - old;
}

void RecordSet::first()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.beforeScroll);
    const int old = m_cur;
    m_cur = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    if (m_cur != old) {
        notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
        fire(m_events.afterScroll);
    }
}

void RecordSet::last()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.beforeScroll);
    fetchAll();
    const int old = m_cur;
    m_cur = rowCount() - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    if (m_cur != old) {
        notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
        fire(m_events.afterScroll);
    }
}

void RecordSet::setRecNo(int recNo)
{
    checkActive();
    if (recNo == m_cur + 1)
        return;
    moveBy(recNo - (m_cur + 1));
}

bool RecordSet::locate(const QString& fieldName, const QVariant& value)
{
    checkActive();
    checkBrowseMode();
    const Field& f = fieldByName(fieldName);
    fire(m_events.beforeScroll);
    QVariant key;
    try {
        key = f.isCalculated() ? value : convertForStore(f, value, false);
    } catch (const ConversionError&) {
        return false;  // a value the field cannot hold matches no row
    }
    for (int r = 0; fetchUntil(r); ++r) {
        if (!sameValue(valueAt(r, f.index()), key, f.type()))
            continue;
        const int old = m_cur;
        m_cur = r;
        m_bof = m_eof = false;
        if (r != old) {
            notify([&](RecordSetObserver& o) { o.currentRowChanged(m_cur); });
            fire(m_events.afterScroll);
        }
        return true;
    }
    return false;
}

int RecordSet::recordCount()
{
    if (!isActive())
        return 0;
    fetchAll();
    return rowCount() - (m_insertPending ? 1 : 0);
}

}  // namespace tovra
