#include "platform/recordset/running_sums.h"

#include "platform/recordset/record_rows.h"
#include "platform/recordset/record_set.h"

// Running sums: kept as rows come and go (load, post, delete, cancelUpdates), never by walking
// the rows, so a long bill costs the same per line as a short one.

namespace tovra {

void RecordSet::addAggregate(const QString& name, const QString& fieldName)
{
    Aggregate a;
    a.name = name;
    a.fieldName = fieldName;
    a.field = fieldIndex(fieldName);
    m_aggregates.push_back(a);
    if (isActive()) {
        if (a.field < 0)
            throw FieldNotFound(fieldName);
        aggregatesRecompute();
    }
}

QVariant RecordSet::aggregateValue(const QString& name) const
{
    for (const Aggregate& a : m_aggregates)
        if (a.name.compare(name, Qt::CaseInsensitive) == 0)
            return a.count > 0 ? QVariant(a.sum + a.comp) : QVariant();
    throw RecordSetError(QStringLiteral("Aggregate '%1' not found").arg(name));
}

template <class Read> void RecordSet::aggregatesAddValues(Read read)
{
    for (Aggregate& a : m_aggregates) {
        if (a.field < 0)
            continue;
        const QVariant v = read(a.field);
        if (!v.isValid())
            continue;
        ++a.count;
        a.add(fieldAt(a.field).toFloat(v));
    }
}

template <class Read> void RecordSet::aggregatesRemoveValues(Read read)
{
    for (Aggregate& a : m_aggregates) {
        if (a.field < 0)
            continue;
        const QVariant v = read(a.field);
        if (!v.isValid())
            continue;
        if (--a.count == 0)
            a.reset();  // the last value gone: exactly nothing, not a rounding residue
        else
            a.add(-fieldAt(a.field).toFloat(v));
    }
}

// A stored row's summed fields alone are read: a packed row decodes only those.
void RecordSet::aggregatesAdd(const Row& row)
{
    aggregatesAddValues([&](int f) { return storedValue(row, f); });
}

void RecordSet::aggregatesRemove(const Row& row)
{
    aggregatesRemoveValues([&](int f) { return storedValue(row, f); });
}

void RecordSet::aggregatesAdd(const QVector<QVariant>& values)
{
    aggregatesAddValues([&](int f) { return values[f]; });
}

void RecordSet::aggregatesRecompute()
{
    aggregatesReset();
    aggregatesBind();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!(m_insertPending && int(i) == m_cur))
            aggregatesAdd(*m_rows[i]);
}

// A sum is defined by its field's name and kept across close and open; the fields may be
// defined anew in between.
void RecordSet::aggregatesBind()
{
    for (Aggregate& a : m_aggregates)
        a.field = fieldIndex(a.fieldName);
}

void RecordSet::aggregatesReset()
{
    for (Aggregate& a : m_aggregates)
        a.reset();
}

void RecordSet::aggregatesCheckFields() const
{
    for (const Aggregate& a : m_aggregates)
        if (a.field < 0)
            throw FieldNotFound(a.fieldName);
}

}  // namespace tovra
