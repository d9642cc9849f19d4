#pragma once
// Private to platform/recordset: how two values of a field compare. The index sorts by it;
// locate and refresh find a row by the same equality.
#include <QString>
#include <QVariant>

#include "platform/recordset/field_type.h"

namespace tovra::recordset {

// Index order: nulls first, then text by code point, numbers by value.
inline int compareValues(const QVariant& a, const QVariant& b, FieldType type)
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

inline bool sameValue(const QVariant& a, const QVariant& b, FieldType type)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return compareValues(a, b, type) == 0;
}

}  // namespace tovra::recordset
