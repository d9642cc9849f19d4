#pragma once
// Which tables a lookup dialog may search and which of their columns are real: the column a
// clerk picks and the table a caller names end up as identifiers in a statement, so both are
// checked here against a fixed list of tables and the database's own catalogue before any
// statement is written, then quoted. Values never come through here: they are always bound.
// Beside them, the captions a clerk reads for the columns of the tables whose lists come
// straight from the table.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tovra::db {
class Connection;
}

namespace tovra::dialogs {

// A table or column a lookup will not search; the text says which and why, in the clerk's
// language.
class LookupRefused : public std::runtime_error {
public:
    explicit LookupRefused(const QString& message) : std::runtime_error(message.toStdString()) { }
    QString message() const { return QString::fromStdString(what()); }
};

struct TableColumn {
    QString name;  // as the catalogue holds it, blanks trimmed
    bool isText = true;  // CHAR, VARCHAR or a text blob: LIKE compares it as it is
};

// An identifier in double quotes, a quote inside it doubled.
QString quoteIdentifier(const QString& name);

class LookupColumns {
public:
    // The tables the lookups of the module search.
    static const QStringList& knownTables();
    // What the clerk reads for a column of a listed table where the list brings no label of its
    // own (a list read with "select *" names its fields by their columns); table and column
    // without regard to case. Empty for a column with no caption here.
    static QString caption(const QString& table, const QString& column);

    explicit LookupColumns(db::Connection& conn) : m_conn(conn) { }

    // The table's name as the catalogue holds it (the fixed list's spelling); throws
    // LookupRefused for a table not in the list.
    QString table(const QString& name) const;
    // The real columns of a listed table in column order, read from the catalogue the first
    // time they are asked for. Throws LookupRefused for a table not in the list, db::DbError
    // when the catalogue cannot be read.
    const QList<TableColumn>& columns(const QString& table);
    // The column of that name (the catalogue's spelling first, then without regard to case, as
    // an unquoted name is found); nullopt when the table has none.
    std::optional<TableColumn> find(const QString& table, const QString& column);
    // As find, but throws LookupRefused naming the column and table when there is none.
    TableColumn require(const QString& table, const QString& column);

private:
    db::Connection& m_conn;
    QHash<QString, QList<TableColumn>> m_columns;  // by the table's catalogue name
};

}  // namespace tovra::dialogs
