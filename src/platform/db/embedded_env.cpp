/*
 * Builds a private Firebird root under a given folder and points processes at it through two
 * environment variables. Preparation finds an installed engine root, creates the folders, copies
 * the needed engine files and writes the configuration. It returns two absolute paths and changes
 * no environment itself; the caller then applies them to a child's QProcessEnvironment or to this
 * process. A missing engine or a failed copy throws DbError, leaving in place what was already
 * laid out.
 */
#include "platform/db/embedded_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/db_error.h"

namespace tovra::db {

namespace {

// Where Debian's firebird3.0-server-core keeps the engine's own root.
const char* const kSystemRoots[] = {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                                    "/usr/lib/firebird/3.0"};

QString systemRoot()
{
    // The first root that holds the library wins; an empty result becomes a DbError in
    // prepareEmbeddedEnvironment().
    for (const char* r : kSystemRoots)
        if (QFileInfo::exists(QString::fromLatin1(r) + QStringLiteral("/intl/libfbintl.so")))
            return QString::fromLatin1(r);
    return {};
}

void copyFresh(const QString& from, const QString& to)
{
    // QFile::copy follows the links of the system tree (fbintl.conf is one) and copies the file.
    if (QFileInfo(to).size() == QFileInfo(from).size() && QFileInfo::exists(to))
        return;
    // QFile::copy never overwrites, so an outdated target has to go first.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw DbError(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
}

}  // namespace

void EmbeddedEnvironment::applyTo(QProcessEnvironment& env) const
{
    env.insert(QStringLiteral("FIREBIRD"), firebirdRoot);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder);
}

EmbeddedEnvironment prepareEmbeddedEnvironment(const QString& folder)
{
    const QString sys = systemRoot();
    if (sys.isEmpty())
        throw DbError(QStringLiteral("The Firebird embedded engine is not installed"));
    const QDir base(folder);
    // Absolute paths stay valid in a child process started in another working directory.
    EmbeddedEnvironment env{base.absoluteFilePath(QStringLiteral("firebird")),
                            base.absoluteFilePath(QStringLiteral("lock"))};
    if (!QDir().mkpath(env.firebirdRoot + QStringLiteral("/intl")) || !QDir().mkpath(env.lockFolder))
        throw DbError(QStringLiteral("Cannot create %1").arg(folder));
    QFile::setPermissions(env.lockFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    copyFresh(sys + QStringLiteral("/intl/libfbintl.so"), env.firebirdRoot + QStringLiteral("/intl/libfbintl.so"));
    copyFresh(sys + QStringLiteral("/intl/fbintl.conf"), env.firebirdRoot + QStringLiteral("/intl/fbintl.conf"));
    // The message file is optional, whereas a missing intl source makes copyFresh() throw.
    if (QFileInfo::exists(sys + QStringLiteral("/firebird.msg")))
        copyFresh(sys + QStringLiteral("/firebird.msg"), env.firebirdRoot + QStringLiteral("/firebird.msg"));

    // Truncated and rewritten on each call, so manual edits to this file do not last.
    QFile conf(env.firebirdRoot + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("Cannot write %1").arg(conf.fileName()));
    conf.write("# Several processes of one user share the database files of this root.\n"
               "ServerMode = SuperClassic\n");
    return env;
}

void applyEmbeddedEnvironment(const EmbeddedEnvironment& env)
{
    qputenv("FIREBIRD", QFile::encodeName(env.firebirdRoot));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(env.lockFolder));
}

}  // namespace tovra::db
