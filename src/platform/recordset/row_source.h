#pragma once
#include <QList>
#include <QString>
#include <QVariantList>

#include "platform/recordset/field_type.h"

namespace tovra {

// One column a row source delivers: its name, type and, for text, its size in Big5 bytes.
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 20;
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
};

}  // namespace tovra
