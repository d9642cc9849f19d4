#pragma once
// Private to platform/recordset: one stored row of a record set.
#include <QVariant>
#include <QVector>
#include <memory>

#include "platform/recordset/record_set.h"

namespace tovra {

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

}  // namespace tovra
