#pragma once
// A statement's cursor as a record set's row source: the record set pulls its rows packet by
// packet as its cursor needs them, and refresh re-executes the statement.
#include <QVariantMap>

#include "platform/db/statement.h"
#include "platform/recordset/row_source.h"

namespace tovra::db {

class Connection;

class StatementRowSource : public RowSource {
public:
    // How the rows are read outside an explicit transaction: a list shown a packet at a time
    // browses in the connection's long-lived read transaction, so that a cursor left open for
    // as long as the list is shown holds nothing back; rows read whole at once come from a
    // snapshot of their own, all of one moment, ended with the cursor.
    enum class Reading { Browsing, Snapshot };

    // Prepares sql on conn, binds params and executes it at once (errors reach the caller).
    StatementRowSource(Connection& conn, const QString& sql, const QVariantMap& params = {},
                       Reading reading = Reading::Browsing);

    QList<ColumnInfo> columns() const override { return m_columns; }
    bool fetch(QVariantList& row) override;
    void restart() override;
    size_t packedRowLimit() const override { return m_stmt.packedRowLimit(); }
    size_t fetchPacked(unsigned char* to) override;
    QVariant unpack(const unsigned char* row, int column) const override { return m_stmt.unpackValue(row, column); }
    bool packedValue(const unsigned char* row, int column, PackedValue& out) const override;

private:
    Statement m_stmt;
    QList<ColumnInfo> m_columns;
    bool m_done = false;
};

}  // namespace tovra::db
