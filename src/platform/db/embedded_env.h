#pragma once
#include <QProcessEnvironment>
#include <QString>

namespace tovra::db {

// The embedded engine works as it is for root and for one process per database file. For a
// non-root user (the default lock folder belongs to the server's user once the server package
// is installed) and for several processes sharing one file (the demo host and the admin tool,
// or several test processes), the engine needs a private root:
//
//   <folder>/firebird/firebird.conf   ServerMode = SuperClassic
//   <folder>/firebird/intl/           libfbintl.so and fbintl.conf, copied (a link is refused)
//   <folder>/firebird/firebird.msg    the engine's message texts
//   <folder>/lock/                    FIREBIRD_LOCK, shared by every process using the root
//
// prepareEmbeddedEnvironment() lays that out (again, if already there) and returns the two
// variables; apply them to this process with applyEmbeddedEnvironment() before its first
// connection, or hand them to a child process. Throws DbError when the folder cannot be made.
struct EmbeddedEnvironment {
    QString firebirdRoot;  // value of FIREBIRD
    QString lockFolder;  // value of FIREBIRD_LOCK
    void applyTo(QProcessEnvironment& env) const;
};

EmbeddedEnvironment prepareEmbeddedEnvironment(const QString& folder);
void applyEmbeddedEnvironment(const EmbeddedEnvironment& env);  // sets this process's variables

}  // namespace tovra::db
