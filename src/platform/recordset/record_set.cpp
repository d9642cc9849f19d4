#include "platform/recordset/record_set.h"

#include <QLocale>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/files/big5_counter.h"
#include "platform/recordset/display_format.h"
#include "platform/recordset/record_notify.h"
#include "platform/recordset/record_rows.h"
#include "platform/recordset/running_sums.h"
#include "platform/recordset/value_kind.h"

// Fields and values: defining the fields, reading the current record, converting a value to
// its field's kind and assigning it through the field's rule. The cursor and the events are in
// record_cursor.cpp, the rows and the change log in record_rows.cpp, the running sums in
// running_sums.cpp, the index in record_index.cpp.

namespace tovra {

using recordset::isNullValue;
using recordset::typeOf;

namespace {

bool isNumericType(const QVariant& v)
{
    switch (typeOf(v)) {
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
    // An infinite or undefined number is no value a field can hold: it would be stored, summed
    // and shown as nonsense. Refused like a text that is no number.
    if (typeOf(v) == QMetaType::Double) {
        // Most assignments: a number the field holds as it comes.
        if (!std::isfinite(*static_cast<const double*>(v.constData())))
            throw ConversionError(floatError(QString::number(v.toDouble()), f.name()));
        return v;
    }
    if (isNumericType(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            throw ConversionError(floatError(QString::number(d), f.name()));
        return d;
    }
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
    if (typeOf(v) == QMetaType::Int)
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

}  // namespace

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
// Read where the value lies when it can be: the rules read a line's fields as they compute.
QString Field::asString() const
{
    const QVariant* v = m_rs->currentValueInPlace(m_index);
    return toString(v ? *v : value());
}
double Field::asFloat() const
{
    const QVariant* v = m_rs->currentValueInPlace(m_index);
    return toFloat(v ? *v : value());
}
bool Field::isNull() const
{
    const QVariant* v = m_rs->currentValueInPlace(m_index);
    return !(v ? v->isValid() : value().isValid());
}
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
    if (typeOf(v) == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    if (typeOf(v) == QMetaType::Double)
        return floatToText(v.toDouble());
    return v.toString();
}

double Field::toFloat(const QVariant& v) const
{
    if (typeOf(v) == QMetaType::Double && !v.data_ptr().is_null)
        return *static_cast<const double*>(v.constData());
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
    m_fitted.clear();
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

const QVariant* RecordSet::currentValueInPlace(int field) const
{
    if (fieldAt(field).m_calculated)
        return nullptr;
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (it->field == field)
            return &it->value;
    if (m_cur < 0 || m_cur >= rowCount() || !isEditing() || field >= m_buffer.size())
        return nullptr;
    return &m_buffer.at(field);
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

const QVariant* RecordSet::storedValueAt(int row, int field) const
{
    if (fieldAt(field).m_calculated || (row == m_cur && isEditing()))
        return nullptr;
    const Row& r = *m_rows[size_t(row)];
    return r.isPacked() ? nullptr : &r.values[field];
}

bool RecordSet::packedValueAt(int row, int field, PackedValue& out) const
{
    const Field& f = fieldAt(field);
    if (f.m_calculated || (row == m_cur && isEditing()))
        return false;
    const Row& r = *m_rows[size_t(row)];
    const int c = r.isPacked() ? m_columnOfField[field] : -1;
    if (c < 0 || !m_source->packedValue(r.packed, c, out))
        return false;
    return out.kind == PackedValue::Null || (out.kind == PackedValue::Real && f.type() == FieldType::Real) ||
        (out.kind == PackedValue::Utf8 && f.type() == FieldType::Text);
}

QVariant RecordSet::convertForStore(const Field& f, const QVariant& v, bool checkSize) const
{
    if (isNullValue(v))
        return QVariant();
    switch (f.type()) {
    case FieldType::Text: {
        if (typeOf(v) == QMetaType::QString) {
            // A text stays the text it is: checked in place, and shared rather than copied.
            if (checkSize)
                checkTextFits(f, *static_cast<const QString*>(v.constData()));
            return v;
        }
        const QString text = typeOf(v) == QMetaType::Double ? floatToText(v.toDouble()) : v.toString();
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

bool RecordSet::fittedBefore(const Field& f, const QString& text) const
{
    const auto i = size_t(f.index());
    if (i >= m_fitted.size())
        return false;
    const QString& fitted = m_fitted[i];
    // Mostly the very text it was given before, shared: no need to compare it character by character.
    return (fitted.constData() == text.constData() && fitted.size() == text.size()) || fitted == text;
}

void RecordSet::checkTextFits(const Field& f, const QString& text) const
{
    // A field is mostly given the text it was given the line before (a unit, a name, the bill
    // kind), and counting its Big5 bytes takes a conversion each time.
    if (fittedBefore(f, text))
        return;
    QString bad;
    const int bytes = m_big5->count(text, &bad);
    // Iconv stops at the first character it cannot convert, so the first occurrence of that
    // character is where the text goes wrong.
    if (bytes < 0)
        throw TextRefused(QStringLiteral("「%1」含有 Big5 無法儲存的字元「%2」，請修改。").arg(f.displayLabel(), bad),
                          int(text.indexOf(bad)), int(bad.size()));
    if (bytes <= f.size()) {
        if (m_fitted.size() < m_fields.size())
            m_fitted.resize(m_fields.size());
        m_fitted[size_t(f.index())] = text;
        return;
    }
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

void RecordSet::fillInserted(const QVector<QVariant>& values)
{
    checkActive();
    if (m_state != DataSetState::Insert || !m_pending.empty() || m_cur < 0)
        throw RecordSetError(QStringLiteral("Dataset not in edit or insert mode"));
    const int n = std::min(int(values.size()), fieldCount());
    for (int field = 0; field < n; ++field) {
        const QVariant& v = values[field];
        // A new record's buffer holds nulls: mostly only the values there are need a copy.
        if (!v.isValid() && !m_buffer.at(field).isValid())
            continue;
        if (!fieldAt(field).m_calculated)
            m_buffer[field] = v;
    }
    m_modified = m_modified || n > 0;
    notify([&](RecordSetObserver& o) { o.rowChanged(m_cur); });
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
        m_pending.push_back({field, std::move(v)});
        struct PopGuard {
            std::vector<Pending>& p;
            ~PopGuard() { p.pop_back(); }
        } guard{m_pending};
        f.m_rule(f);
        // Nested assignments have taken their own entries off again: this one is the last.
        v = std::move(m_pending.back().value);
    }
    if (!isEditing() || m_cur < 0)
        return;  // a rule ended the edit; nothing is left to store into
    m_buffer[field] = std::move(v);
    m_modified = true;
    notify([&](RecordSetObserver& o) { o.valueChanged(m_cur, field, origin); });
}

}  // namespace tovra
