#include "support/firebird_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/db/embedded_env.h"

namespace tovra::test {

namespace {

const char* const kServerProgram = "/usr/sbin/firebird";
const char* const kIsql = "/usr/bin/isql-fb";

bool run(const QString& program, const QStringList& args, const QByteArray& input = {},
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 600000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ensureInstalled(QString* whyNot)
{
    if (QFileInfo(QString::fromLatin1(kServerProgram)).isExecutable())
        return true;
    // Several test processes may get here at once; one installs, the others wait for it.
    const int lock = ::open("/tmp/tovra-firebird-install.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock >= 0)
        ::flock(lock, LOCK_EX);
    bool ok = QFileInfo(QString::fromLatin1(kServerProgram)).isExecutable();
    if (!ok) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
        const QString apt = QStringLiteral("apt-get");
        QStringList prefix;
        if (::geteuid() != 0)
            prefix = {QStringLiteral("sudo"), QStringLiteral("-n"), QStringLiteral("env"),
                      QStringLiteral("DEBIAN_FRONTEND=noninteractive"), apt};
        auto aptRun = [&](const QStringList& args) {
            return prefix.isEmpty() ? run(apt, args, {}, env) : run(prefix[0], prefix.mid(1) + args, {}, env);
        };
        const QStringList install = {QStringLiteral("install"), QStringLiteral("-y"), QStringLiteral("-qq"),
                                     QStringLiteral("--no-install-recommends"), QStringLiteral("firebird3.0-server")};
        ok = aptRun(install) || (aptRun({QStringLiteral("update"), QStringLiteral("-qq")}) && aptRun(install));
        ok = ok && QFileInfo(QString::fromLatin1(kServerProgram)).isExecutable();
        if (!ok && whyNot)
            *whyNot = QStringLiteral("the Firebird server package firebird3.0-server could not be installed");
    }
    if (lock >= 0) {
        ::flock(lock, LOCK_UN);
        ::close(lock);
    }
    return ok;
}

int freeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool answers(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

QString makePassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString pw;
    for (int i = 0; i < 20; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return pw;
}

}  // namespace

std::unique_ptr<FirebirdServer> FirebirdServer::start(QString* whyNot)
{
    QString dummy;
    QString& why = whyNot ? *whyNot : dummy;
    if (!ensureInstalled(&why))
        return nullptr;
    std::unique_ptr<FirebirdServer> srv(new FirebirdServer);
    if (!srv->m_dir.isValid()) {
        why = QStringLiteral("cannot create a temporary folder for the server");
        return nullptr;
    }
    const QDir dir(srv->m_dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    // The engine's private root (intl, messages, SuperClassic conf) is the embedded layout;
    // the server then gets its own conf on top.
    db::EmbeddedEnvironment env;
    try {
        env = db::prepareEmbeddedEnvironment(srv->m_dir.path());
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
        return nullptr;
    }
    const QString root = env.firebirdRoot;
    const QString security = root + QStringLiteral("/security3.fdb");
    srv->m_port = freeLoopbackPort();
    if (srv->m_port == 0) {
        why = QStringLiteral("no free loopback port");
        return nullptr;
    }
    {
        QFile conf(root + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            why = QStringLiteral("cannot write the server's firebird.conf");
            return nullptr;
        }
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\n"
                                  "ServerMode = Super\n"
                                  "AuthServer = Srp\n"
                                  "UserManager = Srp\n")
                       .arg(srv->m_port)
                       .arg(security)
                       .toUtf8());
    }
    QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
    env.applyTo(penv);
    penv.insert(QStringLiteral("FIREBIRD_TMP"), env.lockFolder);
    penv.remove(QStringLiteral("ISC_USER"));
    penv.remove(QStringLiteral("ISC_PASSWORD"));

    // A fresh security database whose SYSDBA has this run's password. The password travels on
    // isql's standard input, never on a command line.
    srv->m_password = makePassword();
    const QString isql = QString::fromLatin1(kIsql);
    if (!run(isql, {QStringLiteral("-q")},
             QStringLiteral("create database '%1';\n").arg(security).toUtf8(), penv, 60000)
        || !run(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp;\ncommit;\n")
                    .arg(srv->m_password)
                    .toUtf8(),
                penv, 60000)) {
        why = QStringLiteral("cannot initialise the server's security database with isql-fb");
        return nullptr;
    }

    srv->m_process.setProcessEnvironment(penv);
    srv->m_process.setProcessChannelMode(QProcess::MergedChannels);
    srv->m_process.setStandardOutputFile(dir.filePath(QStringLiteral("server.log")));
    // The server must not outlive a test process that crashed.
    srv->m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    srv->m_process.start(QString::fromLatin1(kServerProgram), {});
    if (!srv->m_process.waitForStarted(10000)) {
        why = QStringLiteral("cannot start %1").arg(QString::fromLatin1(kServerProgram));
        return nullptr;
    }
    QDeadlineTimer deadline(30000);
    while (!answers(srv->m_port)) {
        if (srv->m_process.state() != QProcess::Running || deadline.hasExpired()) {
            why = QStringLiteral("the Firebird server did not come up on port %1").arg(srv->m_port);
            return nullptr;
        }
        QThread::msleep(20);
    }
    return srv;
}

FirebirdServer::~FirebirdServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = m_process.processId();
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    // A test server holds nothing worth a long shutdown; it sometimes lingers on SIGTERM.
    if (!m_process.waitForFinished(2000)) {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
        m_process.waitForFinished(5000);
    }
}

bool FirebirdServer::installed() { return QFileInfo(QString::fromLatin1(kServerProgram)).isExecutable(); }

qint64 FirebirdServer::processId() const { return m_process.processId(); }

QString FirebirdServer::dataFolder() const { return QDir(m_dir.path()).filePath(QStringLiteral("data")); }

db::ConnectionParams FirebirdServer::paramsFor(const QString& fileName) const
{
    return {QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(QDir(dataFolder()).filePath(fileName)),
            QStringLiteral("SYSDBA"), m_password};
}

db::ConnectionParams FirebirdServer::databaseFrom(const QString& sourceFile, const QString& fileName) const
{
    const QString target = QDir(dataFolder()).filePath(fileName);
    QFile::remove(target);
    QFile::copy(sourceFile, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return paramsFor(fileName);
}

}  // namespace tovra::test
