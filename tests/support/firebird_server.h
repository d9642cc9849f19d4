#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/db/connection_params.h"

namespace tovra::test {

// A Firebird server of this test run only: its own root, security database and data folder in
// a temporary folder, listening on a free loopback port, with a SYSDBA password made up for
// the run (never printed). Stopped by its process id when the object goes, also when a test
// failed; the server also dies with the test process.
//
//   QString why;
//   auto server = FirebirdServer::start(&why);
//   if (!server) GTEST_SKIP() << why;
//   db::ConnectionParams p = server->databaseFrom(templateFile, "bills.fdb");
class FirebirdServer {
public:
    // Installs the distribution's firebird3.0-server package when the server program is
    // missing. Returns null with the reason in *whyNot when no server can be had.
    static std::unique_ptr<FirebirdServer> start(QString* whyNot);
    // Whether the server program is there (a failed start with the program present is a fault,
    // not a reason to skip).
    static bool installed();
    ~FirebirdServer();

    int port() const { return m_port; }
    qint64 processId() const;
    QString dataFolder() const;
    // Connection parameters (host/port:path, SYSDBA and the run's password) for a database
    // file in the server's data folder.
    db::ConnectionParams paramsFor(const QString& fileName) const;
    // Copies an existing database file (e.g. cachedSchemaDatabase()) into the data folder.
    db::ConnectionParams databaseFrom(const QString& sourceFile, const QString& fileName) const;

private:
    FirebirdServer() = default;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_password;
};

}  // namespace tovra::test
