#pragma once
// Private to platform/recordset: what kind of value a QVariant holds, read in place. Every
// assignment asks this of its value several times, and QVariant's own typeId() and isNull()
// are calls into QtCore each time.
#include <QVariant>

namespace tovra::recordset {

// As QVariant::typeId().
inline int typeOf(const QVariant& v) { return v.data_ptr().typeId(); }

// As QVariant::isNull(): no value, or a null pointer. The kinds fields hold are answered here;
// any other goes to QVariant itself.
inline bool isNullValue(const QVariant& v)
{
    const QVariant::Private& d = v.data_ptr();
    if (d.is_null || !d.typeInterface())
        return true;
    switch (d.typeId()) {
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return false;
    default:
        return v.isNull();
    }
}

}  // namespace tovra::recordset
