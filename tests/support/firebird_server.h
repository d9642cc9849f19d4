#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/db/connection_params.h"

namespace tovra::test {

// A Firebird server of this test run only: its own root, security database and data folder in
// a temporary folder, listening on a free loopback port, with a SYSDBA password made up for
// the run (never printed). Stopped by its process id.
//
// Under CTest one server serves the whole run: the fixture test `firebird_server_start`
// (tovra-test-server start FILE) starts it detached and writes its port, process id, password
// and folder to FILE in the build folder; `firebird_server_stop` stops it by that process id.
// A test asks forRun(), which attaches to that server, or, when the test program runs by hand
// and no such server is up, starts one of its own that dies with the process:
//
//   QString why;
//   auto server = FirebirdServer::forRun(&why);
//   if (!server) GTEST_SKIP() << why;
//   db::ConnectionParams p = server->databaseFrom(templateFile, server->uniqueFileName("bills"));
class FirebirdServer {
public:
    // A server of this process: stopped when the object goes, also when a test failed, and
    // killed with the process if it crashed. Installs the distribution's firebird3.0-server
    // package when the server program is missing. Returns null with the reason in *whyNot
    // when no server can be had.
    static std::unique_ptr<FirebirdServer> start(QString* whyNot);
    // The run's server when its file names one that is up, else start().
    static std::unique_ptr<FirebirdServer> forRun(QString* whyNot);
    // Where the run's server is written down: $TOVRA_BINARY_DIR/test-firebird-server.txt, or
    // empty when the variable is not set.
    static QString runFile();
    // The fixture's two halves. startForRun stops a server an interrupted run left behind in
    // `file` first. Both return false with the reason in *whyNot.
    static bool startForRun(const QString& file, QString* whyNot);
    static bool stopForRun(const QString& file, QString* whyNot);
    // Whether the server program is there (a failed start with the program present is a fault,
    // not a reason to skip).
    static bool installed();
    ~FirebirdServer();

    // A server of this process only: stop() ends it by its process id, as a shop's server goes
    // down; startAgain() brings it back on the same port, root and data folder (a restart).
    // Both return false with the reason in *whyNot.
    bool stop(QString* whyNot);
    bool startAgain(QString* whyNot);

    int port() const { return m_port; }
    qint64 processId() const { return m_pid; }
    QString dataFolder() const;
    // A database file name no other test process of the run uses at the same time.
    QString uniqueFileName(const QString& stem) const;
    // Connection parameters (host/port:path, SYSDBA and the run's password) for a database
    // file in the server's data folder.
    db::ConnectionParams paramsFor(const QString& fileName) const;
    // Copies an existing database file (e.g. cachedSchemaDatabase()) into the data folder.
    db::ConnectionParams databaseFrom(const QString& sourceFile, const QString& fileName) const;
    // Removes a database file of the data folder (once nothing is attached to it).
    void removeDatabase(const QString& fileName) const;

private:
    FirebirdServer() = default;
    std::unique_ptr<QTemporaryDir> m_ownDir;  // only for a server of this process
    std::unique_ptr<QProcess> m_process;  // only for a server of this process
    QProcessEnvironment m_env;  // the server's environment, for startAgain()
    QString m_folder;
    int m_port = 0;
    qint64 m_pid = 0;
    QString m_password;
};

}  // namespace tovra::test
