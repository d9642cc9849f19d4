#pragma once
#include <QString>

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

// Reads section [name] of dbconnections.ini in the host folder (keys Database, User_Name,
// Password, without regard to case). Without the file or the section: the embedded database
// Data/POSDATA.GDB in the host folder. A relative embedded path is taken from the host folder.
ConnectionParams loadConnectionParams(const QString& hostFolder,
                                      const QString& name = QString::fromLatin1(kConnectionName));

// Writes section [name] into the INI file at `iniPath`, keeping the file's other sections.
// The file is created, or left, readable and writable by its owner only (0600), because it
// holds a password. Throws DbError when the file cannot be written.
void saveConnectionParams(const QString& iniPath, const ConnectionParams& params,
                          const QString& name = QString::fromLatin1(kConnectionName));

}  // namespace tovra::db
