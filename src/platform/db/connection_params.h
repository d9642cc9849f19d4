#pragma once
#include <QByteArray>
#include <QString>

#include "platform/db/db_error.h"

namespace tovra::db {

// Where and as whom to attach. `database` is a file path (embedded engine) or
// "host[/port]:path" (a Firebird server over TCP).
struct ConnectionParams {
    QString database;
    QString user;
    QString password;

    bool isRemote() const;
};

// The connection name every window of this module uses.
inline constexpr const char* kConnectionName = "Tessaly";
// The connection file of a host folder.
inline constexpr const char* kConnectionFileName = "dbconnections.ini";

// A connection file that exists but cannot be used. The text names the file and what is wrong
// with it, in the window's language, and never holds the password.
class ConnectionFileError : public DbError {
public:
    using DbError::DbError;
};

// Reads section [name] of dbconnections.ini in the host folder (keys Database, User_Name,
// Password) as every INI file of the module is read: sections and keys without regard to case,
// the first of a repeated key, values in Big5. A relative embedded path is taken from the host
// folder.
//
// Only when there is no such file at all is the embedded database Data/POSDATA.GDB of the host
// folder the answer. A file that exists but is no regular file, is open to other users (it holds
// a password), cannot be read, is not an INI file, or has no [name] section or no Database in it
// throws ConnectionFileError: a clerk whose shared database is misnamed must not save bills
// into a local file that the other clerks never see.
ConnectionParams loadConnectionParams(const QString& hostFolder,
                                      const QString& name = QString::fromLatin1(kConnectionName));

// The parse of a connection file's bytes, as loadConnectionParams does after reading the file
// (the fuzz target's entry). `path` is used in the error texts; a relative embedded path stays
// relative.
ConnectionParams parseConnectionFile(const QByteArray& bytes, const QString& path,
                                     const QString& name = QString::fromLatin1(kConnectionName));

// The bytes of a connection file that holds `existing` with section [name] set to `params`:
// every other line of the file stays as it was. Values are written in Big5; a value Big5 cannot
// hold, or one with a line break, throws ConnectionFileError.
QByteArray connectionFileBytes(const QByteArray& existing, const ConnectionParams& params,
                               const QString& name = QString::fromLatin1(kConnectionName));

// Writes section [name] into the INI file at `iniPath`, keeping the file's other sections.
// The file is created, or left, readable and writable by its owner only (0600), because it
// holds a password. Throws DbError when the file cannot be written.
void saveConnectionParams(const QString& iniPath, const ConnectionParams& params,
                          const QString& name = QString::fromLatin1(kConnectionName));

}  // namespace tovra::db
