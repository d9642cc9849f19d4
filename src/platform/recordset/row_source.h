#pragma once
#include <QList>
#include <QString>
#include <QVariantList>
#include <cstddef>

#include "platform/recordset/field_type.h"

namespace tovra {

// One column a row source delivers: its name, type and, for text, its size in Big5 bytes.
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 20;
};

// One value of a packed row as its source keeps it, for a reader that passes it on without
// decoding it: a double, or UTF-8 text pointing into the row.
struct PackedValue {
    enum Kind { Null, Real, Utf8 };
    Kind kind = Null;
    double real = 0;
    const char* utf8 = nullptr;
    int length = 0;
};

// Rows read one at a time from somewhere else (a statement's cursor, a file). The record set
// pulls rows in packets as its cursor needs them and owns the source until it is closed.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The columns of every row, in row order.
    virtual QList<ColumnInfo> columns() const = 0;
    // Fills row with the next row's values (one per column; null as an invalid QVariant) and
    // returns true, or returns false when there are no more rows.
    virtual bool fetch(QVariantList& row) = 0;
    // Starts a fresh read (re-executes the statement): the next fetch returns the first row as
    // the source now has it. Used by RecordSet::refresh.
    virtual void restart() = 0;

    // A source may hand its rows over packed, as compact bytes of its own form, instead of as
    // values: the record set then keeps each row as those bytes and asks for a value only when
    // it is read, so opening a long list costs little more than fetching it.
    // The most bytes one packed row takes; 0 when the source does not pack rows.
    virtual size_t packedRowLimit() const { return 0; }
    // Writes the next row packed into `to` (room for packedRowLimit() bytes) and returns the
    // bytes written, or 0 when there are no more rows.
    virtual size_t fetchPacked(unsigned char* /*to*/) { return 0; }
    // One column's value of a row fetchPacked wrote, as fetch would have given it.
    virtual QVariant unpack(const unsigned char* /*row*/, int /*column*/) const { return {}; }
    // One column's value of such a row as it is kept, when it is a double or UTF-8 text; false
    // for any other kind, which only unpack gives.
    virtual bool packedValue(const unsigned char* /*row*/, int /*column*/, PackedValue& /*out*/) const { return false; }
};

}  // namespace tovra
