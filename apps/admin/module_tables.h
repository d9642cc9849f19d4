#pragma once
// Every table the module's statements touch, the columns they name, and the rights a clerk's
// account needs for them: what tovra-admin grants and what `tovra-admin check` looks for.
#include <QList>
#include <QString>
#include <QStringList>

namespace tovra::admin {

struct ModuleTable {
    QString name;
    // Table-wide privileges, as GRANT writes them ("SELECT, INSERT, DELETE").
    QString privileges;
    // Columns the module updates; UPDATE is granted on these alone.
    QStringList updateColumns;
    // Columns the module's statements and records name (in capitals).
    QStringList columns;
};

const QList<ModuleTable>& moduleTables();

// The statements that give `clerk` exactly these rights: first every right it had is taken
// back, so that a GRANT ALL made by hand earlier does not stay behind.
QStringList grantStatements(const QString& clerk);

// A user name the server accepts unquoted: a letter, then letters, digits, "_" or "$", at most
// 31 characters. Anything else is refused before it reaches a statement.
bool plainIdentifier(const QString& name);

}  // namespace tovra::admin
