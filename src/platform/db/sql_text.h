#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tovra::db {

// SQL text with its named parameters ":NAME" replaced by "?" for the engine. `names` holds,
// for every "?" in order, the parameter's name in upper case (empty for a "?" written as
// such); one name may appear several times. String literals, quoted identifiers and comments
// are left alone, as are statements that cannot take parameters (DDL, whose PSQL bodies use
// ":variable"), and the body of an EXECUTE BLOCK, whose parameters are its declared inputs.
struct ParsedSql {
    QString sql;
    QStringList names;
};
ParsedSql parseNamedParams(const QString& sql);

// One statement of an isql script, with the line it starts on (1-based) for error texts.
struct ScriptStatement {
    QString sql;
    int line = 0;
};

// Splits an isql script into statements: honours SET TERM, skips comments and empty
// statements, CREATE DATABASE / CONNECT, and isql's own SET commands (SQL DIALECT, NAMES,
// AUTODDL, ...). COMMIT and ROLLBACK come through as statements of their own.
QList<ScriptStatement> splitScript(const QString& script);

}  // namespace tovra::db
