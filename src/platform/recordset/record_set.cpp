#include "platform/recordset/record_set.h"

#include <QLocale>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/files/big5_counter.h"
#include "platform/recordset/display_format.h"

namespace tovra {

namespace {

const QString kNotEditing = QStringLiteral("Dataset not in edit or insert mode");
const QString kEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
const QString kMustApply = QStringLiteral("Must apply updates before refreshing data");
const QString kClosed = QStringLiteral("Cannot perform this operation on a closed dataset");

bool isNumericType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool parseDouble(const QString& text, double& out)
{
    bool ok = false;
    out = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(out);
}

bool parseInt(const QString& text, int& out)
{
    bool ok = false;
    out = text.trimmed().toInt(&ok, 10);
    return ok;
}

// A real to a whole number the platform's way (halves to the even neighbour); false when it
// does not fit 32 bits.
bool realToInt(double d, int& out)
{
    if (!std::isfinite(d))
        return false;
    const double r = std::nearbyint(d);
    if (r < double(INT_MIN) || r > double(INT_MAX))
        return false;
    out = int(r);
    return true;
}

QString floatError(const QString& text, const QString& field)
{
    return QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(text, field);
}

QString intError(const QString& text, const QString& field)
{
    return QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(text, field);
}

QVariant realForStore(const Field& f, const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return v;
    if (isNumericType(v))
        return v.toDouble();
    const QString text = v.toString();
    if (text.trimmed().isEmpty())
        return QVariant();
    double d;
    if (!parseDouble(text, d))
        throw ConversionError(floatError(text, f.name()));
    return d;
}

QVariant integerForStore(const Field& f, const QVariant& v)
{
    if (v.typeId() == QMetaType::Int)
        return v;
    int i;
    if (isNumericType(v)) {
        if (!realToInt(v.toDouble(), i))
            throw ConversionError(intError(v.toString(), f.name()));
        return i;
    }
    const QString text = v.toString();
    if (text.trimmed().isEmpty())
        return QVariant();
    if (!parseInt(text, i))
        throw ConversionError(intError(text, f.name()));
    return i;
}

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Index order: nulls first, then text by code point, numbers by value.
int compareValues(const QVariant& a, const QVariant& b, FieldType type)
{
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Text:
        return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    case FieldType::Real: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Integer: {
        const int x = a.toInt(), y = b.toInt();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
    return 0;
}

bool sameValue(const QVariant& a, const QVariant& b, FieldType type)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return compareValues(a, b, type) == 0;
}

}  // namespace

// ---------------------------------------------------------------- internals

struct RecordSet::Row {
    // The values; empty while the row is still held packed as its source delivered it.
    QVector<QVariant> values;
    // The row as loaded: its values, or its packed bytes (in the record set's packed store);
    // both null for a row added since the load.
    std::shared_ptr<const QVector<QVariant>> original;
    const unsigned char* packed = nullptr;
    bool changed = false;  // a loaded row whose edit was posted

    bool isPacked() const { return packed && values.isEmpty(); }
    bool isLoaded() const { return original || packed; }
};

// A sum kept with a compensation term, so adding and taking back thousands of values does not
// drift away from the plain sum of what is there.
struct RecordSet::Aggregate {
    QString name;
    QString fieldName;
    int field = -1;
    double sum = 0;
    double comp = 0;
    int count = 0;

    void add(double x)
    {
        const double t = sum + x;
        if (std::fabs(sum) >= std::fabs(x))
            comp += (sum - t) + x;
        else
            comp += (x - t) + sum;
        sum = t;
    }
    void reset()
    {
        sum = comp = 0;
        count = 0;
    }
};

// ---------------------------------------------------------------- Field

Field::Field(RecordSet* rs, int index, const QString& name, FieldType type, int size, bool calculated)
    : m_rs(rs)
    , m_index(index)
    , m_name(name)
    , m_type(type)
    , m_size(size)
    , m_calculated(calculated)
{
}

QVariant Field::value() const { return m_rs->currentValue(m_index); }
QString Field::asString() const { return toString(value()); }
double Field::asFloat() const { return toFloat(value()); }
int Field::asInteger() const { return toInteger(value()); }
QString Field::displayText() const { return toDisplayText(value()); }

void Field::setValue(const QVariant& value, ChangeOrigin origin) { m_rs->assign(m_index, value, origin); }

QString Field::toString(const QVariant& v) const
{
    if (isNullValue(v))
        return QString();
    switch (m_type) {
    case FieldType::Real:
        return floatToText(v.toDouble());
    case FieldType::Integer:
        return QString::number(v.toInt());
    case FieldType::Text:
        break;
    }
    if (v.typeId() == QMetaType::Double)
        return floatToText(v.toDouble());
    return v.toString();
}

double Field::toFloat(const QVariant& v) const
{
    if (isNullValue(v))
        return 0;
    if (m_type != FieldType::Text || isNumericType(v))
        return v.toDouble();
    const QString text = v.toString();
    if (text.trimmed().isEmpty())
        return 0;
    double d;
    if (!parseDouble(text, d))
        throw ConversionError(floatError(text, m_name));
    return d;
}

int Field::toInteger(const QVariant& v) const
{
    if (isNullValue(v))
        return 0;
    if (m_type == FieldType::Integer)
        return v.toInt();
    int i;
    if (m_type == FieldType::Real || isNumericType(v)) {
        if (!realToInt(v.toDouble(), i))
            throw ConversionError(intError(toString(v), m_name));
        return i;
    }
    const QString text = v.toString();
    if (text.trimmed().isEmpty())
        return 0;
    if (!parseInt(text, i))
        throw ConversionError(intError(text, m_name));
    return i;
}

QString Field::toDisplayText(const QVariant& v) const
{
    if (isNullValue(v))
        return QString();
    if (m_type != FieldType::Text && !m_format.isEmpty())
        return formatFloat(v.toDouble(), m_format);
    return toString(v);
}

// ---------------------------------------------------------------- RecordSet: fields

RecordSet::RecordSet(const QString& name) : m_name(name), m_big5(std::make_unique<files::Big5Counter>()) { }

RecordSet::~RecordSet()
{
    // Packed rows are read through their source: they go before it does.
    m_rows.clear();
    m_baseline.clear();
    const auto observers = m_observers;
    for (RecordSetObserver* o : observers)
        o->recordSetDestroyed();
}

Field& RecordSet::addField(const QString& name, FieldType type, int size, const QString& label)
{
    if (isActive())
        throw RecordSetError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    const int index = fieldCount();
    m_fields.push_back(std::unique_ptr<Field>(new Field(this, index, name, type, size, false)));
    m_fields.back()->setDisplayLabel(label);
    const QString key = name.toLower();
    if (!m_fieldByName.contains(key))
        m_fieldByName.insert(key, index);
    return *m_fields.back();
}

Field& RecordSet::addTextField(const QString& name, int size, const QString& label)
{
    return addField(name, FieldType::Text, size, label);
}

Field& RecordSet::addRealField(const QString& name, const QString& label)
{
    return addField(name, FieldType::Real, 8, label);
}

Field& RecordSet::addIntegerField(const QString& name, const QString& label)
{
    return addField(name, FieldType::Integer, 4, label);
}

Field& RecordSet::addCalculatedField(const QString& name, FieldType type, FieldCalculator calc, const QString& label)
{
    Field& f = addField(name, type, type == FieldType::Text ? 20 : 8, label);
    f.m_calculated = true;
    f.m_calc = std::move(calc);
    return f;
}

void RecordSet::clearFields()
{
    if (isActive())
        throw RecordSetError(QStringLiteral("Cannot remove fields of an open dataset"));
    m_fields.clear();
    m_fieldByName.clear();
    m_fieldBySpelling.clear();
    aggregatesBind();  // no field is left for any sum
}

Field* RecordSet::findField(const QString& name) const
{
    const auto seen = m_fieldBySpelling.constFind(name);
    if (seen != m_fieldBySpelling.constEnd())
        return m_fields[size_t(*seen)].get();
    const auto it = m_fieldByName.constFind(name.toLower());
    if (it == m_fieldByName.constEnd())
        return nullptr;  // not remembered: a field added later may take the name
    // Names typed by a clerk (a locate, a sort) could grow it without end; the code's own few
    // spellings come back at once after a clear.
    constexpr qsizetype kMaxSpellings = 1024;
    if (m_fieldBySpelling.size() >= kMaxSpellings)
        m_fieldBySpelling.clear();
    m_fieldBySpelling.insert(name, *it);
    return m_fields[size_t(*it)].get();
}

Field& RecordSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw FieldNotFound(name);
    return *f;
}

int RecordSet::fieldIndex(const QString& name) const
{
    const Field* f = findField(name);
    return f ? f->index() : -1;
}

// The fields of source as they are defined there, rules left out: copyFrom's fields when it
// has none of its own.
void RecordSet::copyFieldsFrom(const RecordSet& source)
{
    for (int i = 0; i < source.fieldCount(); ++i) {
        const Field& s = source.fieldAt(i);
        Field& f = addField(s.name(), s.type(), s.size(), s.m_label);
        f.m_calculated = s.m_calculated;
        f.m_calc = s.m_calc;
        f.m_format = s.m_format;
        f.m_visible = s.m_visible;
        f.m_required = s.m_required;
    }
}

// ---------------------------------------------------------------- values

QVariant RecordSet::currentValue(int field) const
{
    const Field& f = fieldAt(field);
    if (f.m_calculated)
        return (m_cur >= 0 && f.m_calc) ? f.m_calc(*this, m_cur) : QVariant();
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (it->field == field)
            return it->value;
    if (m_cur < 0 || m_cur >= rowCount())
        return QVariant();
    if (isEditing())
        return m_buffer.value(field);
    return storedValue(*m_rows[size_t(m_cur)], field);
}

QVariant RecordSet::valueAt(int row, int field) const
{
    const Field& f = fieldAt(field);
    if (f.m_calculated)
        return f.m_calc ? f.m_calc(*this, row) : QVariant();
    if (row == m_cur && isEditing())
        return m_buffer[field];
    return storedValue(*m_rows[size_t(row)], field);
}

QVariant RecordSet::storedValue(const Row& row, int field) const
{
    if (!row.isPacked())
        return row.values[field];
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
    const int type = v.typeId();
    const FieldType want = f.type();
    const bool asIs = (want == FieldType::Text && type == QMetaType::QString) ||
        (want == FieldType::Real && type == QMetaType::Double) ||
        (want == FieldType::Integer && type == QMetaType::Int);
    return asIs ? std::move(v) : convertForStore(f, v, false);
}

QVariant RecordSet::convertForStore(const Field& f, const QVariant& v, bool checkSize) const
{
    if (isNullValue(v))
        return QVariant();
    switch (f.type()) {
    case FieldType::Text: {
        if (v.typeId() == QMetaType::QString && !checkSize)
            return v;
        const QString text = v.typeId() == QMetaType::Double ? floatToText(v.toDouble()) : v.toString();
        if (checkSize)
            checkTextFits(f, text);
        return text;
    }
    case FieldType::Real:
        return realForStore(f, v);
    case FieldType::Integer:
        return integerForStore(f, v);
    }
    return v;
}

void RecordSet::checkTextFits(const Field& f, const QString& text) const
{
    QString bad;
    const int bytes = m_big5->count(text, &bad);
    // Iconv stops at the first character it cannot convert, so the first occurrence of that
    // character is where the text goes wrong.
    if (bytes < 0)
        throw TextRefused(QStringLiteral("「%1」含有 Big5 無法儲存的字元「%2」，請修改。").arg(f.displayLabel(), bad),
                          int(text.indexOf(bad)), int(bad.size()));
    if (bytes <= f.size())
        return;
    // Every character that converts takes one byte (ASCII) or two.
    int fits = 0;
    for (int used = 0; fits < text.size(); ++fits) {
        used += text[fits].unicode() < 0x80 ? 1 : 2;
        if (used > f.size())
            break;
    }
    throw TextRefused(QStringLiteral("「%1」最多 %2 個位元組（中文字一字 2 個），輸入的有 %3 個，請修改。")
                          .arg(f.displayLabel())
                          .arg(f.size())
                          .arg(bytes),
                      fits, int(text.size()) - fits);
}

void RecordSet::assign(int field, const QVariant& value, ChangeOrigin origin)
{
    checkActive();
    Field& f = fieldAt(field);
    if (f.m_calculated)
        throw RecordSetError(QStringLiteral("Field '%1' cannot be modified").arg(f.name()));
    checkEditing();
    QVariant v = convertForStore(f, value, true);
    if (f.m_rule) {
        // The new value is visible as this field's value while its rule (and what the rule sets
        // off) runs; nothing is stored unless the rule returns.
        m_pending.push_back({field, v});
        struct PopGuard {
            std::vector<Pending>& p;
            ~PopGuard() { p.pop_back(); }
        } guard{m_pending};
        f.m_rule(f);
    }
    if (!isEditing() || m_cur < 0)
        return;  // a rule ended the edit; nothing is left to store into
    m_buffer[field] = std::move(v);
    m_modified = true;
    notify([&](RecordSetObserver& o) { o.valueChanged(m_cur, field, origin); });
}

// ---------------------------------------------------------------- notifications

template <class F> void RecordSet::notify(F&& f)
{
    if (m_disableCount > 0 || m_observers.empty())
        return;
    // Called on a copy: an observer may add or remove observers while it is told. A set has a
    // handful of observers and this runs per assignment, so the copy stays on the stack.
    constexpr size_t kOnStack = 8;
    const size_t n = m_observers.size();
    if (n <= kOnStack) {
        RecordSetObserver* observers[kOnStack];
        std::copy(m_observers.begin(), m_observers.end(), observers);
        for (size_t i = 0; i < n; ++i)
            f(*observers[i]);
        return;
    }
    const auto observers = m_observers;
    for (RecordSetObserver* o : observers)
        f(*o);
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

void RecordSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify([&](RecordSetObserver& o) { o.stateChanged(state); });
}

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

// ---------------------------------------------------------------- aggregates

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

// ---------------------------------------------------------------- loading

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

void RecordSet::checkBrowseMode()
{
    if (!isEditing())
        return;
    if (m_modified)
        post();
    else
        cancel();
}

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
    auto row = std::make_unique<Row>();
    row->values.resize(fieldCount());
    m_rows.insert(m_rows.begin() + pos, std::move(row));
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

// ---------------------------------------------------------------- change log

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

// ---------------------------------------------------------------- index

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
