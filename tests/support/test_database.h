#pragma once
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/db/connection.h"

namespace tovra::test {

// The project's schema script, $TOVRA_SOURCE_DIR/db/schema.sql.
QString projectSchemaPath();

// A database file made from `schemaPath` once and then reused: cached under the build folder
// ($TOVRA_BINARY_DIR/test-databases, else the temporary folder), keyed by the script's
// content, so every test process of a build shares one creation. Safe when several test
// processes ask at once. Throws tovra::db::DbError when the script fails.
QString cachedSchemaDatabase(const QString& schemaPath);

// A fresh embedded database for one test: a copy of the cached one in a temporary folder that
// disappears with the object.
class TestDatabase {
public:
    explicit TestDatabase(const QString& schemaPath);
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    db::ConnectionParams params() const { return {m_path, {}, {}}; }
    db::Connection connect() const;  // opened

private:
    QTemporaryDir m_dir;
    QString m_path;
};

}  // namespace tovra::test
