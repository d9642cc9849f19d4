#include "platform/db/statement_row_source.h"

#include "platform/db/connection.h"

namespace tovra::db {

StatementRowSource::StatementRowSource(Connection& conn, const QString& sql, const QVariantMap& params, Reading reading)
    : m_stmt(conn.prepare(sql))
{
    m_stmt.setBrowsing(reading == Reading::Browsing);
    if (!params.isEmpty())
        m_stmt.bindAll(params);
    for (int i = 0; i < m_stmt.columnCount(); ++i) {
        const Column c = m_stmt.column(i);
        ColumnInfo info;
        info.name = c.name;
        switch (c.type) {
        case ColumnType::Real:
            info.type = FieldType::Real;
            break;
        case ColumnType::Integer:
            info.type = FieldType::Integer;
            break;
        default:
            info.type = FieldType::Text;
            break;
        }
        // Characters of the column, at most two Big5 bytes each.
        info.size = c.type == ColumnType::Text ? qMax(1, c.size) * 2 : 0;
        m_columns.append(info);
    }
    m_stmt.execute();
}

bool StatementRowSource::fetch(QVariantList& row)
{
    if (m_done)
        return false;
    if (!m_stmt.next()) {
        m_done = true;
        return false;
    }
    m_stmt.takeRow(row);  // the values move on to the record set, not copied
    return true;
}

size_t StatementRowSource::fetchPacked(unsigned char* to)
{
    if (m_done)
        return 0;
    const size_t n = m_stmt.nextPacked(to);
    m_done = n == 0;
    return n;
}

bool StatementRowSource::packedValue(const unsigned char* row, int column, PackedValue& out) const
{
    Statement::PackedView v;
    if (!m_stmt.viewPacked(row, column, v))
        return false;
    out = PackedValue{};
    if (v.isNull)
        return true;
    if (v.isText) {
        out.kind = PackedValue::Utf8;
        out.utf8 = v.utf8;
        out.length = v.length;
    } else {
        out.kind = PackedValue::Real;
        out.real = v.real;
    }
    return true;
}

void StatementRowSource::restart()
{
    m_stmt.close();
    m_done = false;
    m_stmt.execute();
}

}  // namespace tovra::db
