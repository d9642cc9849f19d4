#include "support/test_database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>

// The Firebird client keeps per-process caches (character set converters, the SRP big numbers)
// that it never frees and that are not ours to free. Every database test links this file, so
// the leak checker of a sanitizer build learns it here.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libfbclient.so\n"
           "leak:libtommath.so\n"
           "leak:libEngine12.so\n"
           "leak:libSrp.so\n";
}

namespace tovra::test {

QString projectSchemaPath()
{
    const QByteArray src = qgetenv("TOVRA_SOURCE_DIR");
    return QDir(src.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(src))
        .filePath(QStringLiteral("db/schema.sql"));
}

QString cachedSchemaDatabase(const QString& schemaPath)
{
    QFile f(schemaPath);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Cannot read the schema %1").arg(schemaPath));
    const QByteArray script = f.readAll();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex().left(16));

    const QByteArray bin = qgetenv("TOVRA_BINARY_DIR");
    const QString cacheDir = bin.isEmpty()
        ? QDir::temp().filePath(QStringLiteral("tovra-test-databases"))
        : QDir(QString::fromLocal8Bit(bin)).filePath(QStringLiteral("test-databases"));
    QDir().mkpath(cacheDir);
    const QString cached = QDir(cacheDir).filePath(key + QStringLiteral(".fdb"));
    if (QFileInfo::exists(cached))
        return cached;

    // Build under a name of our own and rename into place: a reader never sees half a file,
    // and two processes building at once both end with a complete one.
    const QString building = QDir(cacheDir).filePath(
        QStringLiteral("%1.%2.building").arg(key).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    QFile::remove(building);
    try {
        db::Connection::createDatabase({building, {}, {}});
        db::Connection conn({building, {}, {}});
        conn.open();
        conn.runScriptText(QString::fromUtf8(script), {}, schemaPath);
        conn.close();
    } catch (...) {
        QFile::remove(building);
        throw;
    }
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(cached).constData()) != 0) {
        QFile::remove(building);
        throw db::DbError(QStringLiteral("Cannot store the test database %1").arg(cached));
    }
    return cached;
}

TestDatabase::TestDatabase(const QString& schemaPath)
{
    const QString source = cachedSchemaDatabase(schemaPath);
    if (!m_dir.isValid())
        throw db::DbError(QStringLiteral("Cannot create a temporary folder"));
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(source, m_path))
        throw db::DbError(QStringLiteral("Cannot copy %1").arg(source));
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

db::Connection TestDatabase::connect() const
{
    db::Connection c(params());
    c.open();
    return c;
}

}  // namespace tovra::test
