#include "support/firebird_server.h"

#include <QCoreApplication>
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
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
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

// Whether process `pid` exists and has not ended (a zombie has ended; a server started
// detached is not our child, so nobody here reaps it).
bool alive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line[close + 2] != 'Z' && line[close + 2] != 'X';
}

// Whether `pid` is the server program running on the root `root`: a process id written down
// by an earlier run may by now belong to someone else's process, which must not be killed.
bool isOurServer(qint64 pid, const QString& root)
{
    if (!alive(pid))
        return false;
    if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() != QLatin1String(kServerProgram))
        return false;
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    const QByteArray want = "FIREBIRD=" + QFile::encodeName(root);
    for (const QByteArray& var : environ.readAll().split('\0'))
        if (var == want)
            return true;
    return false;
}

// Whether `pid` itself holds the listening socket of 127.0.0.1:port: the port answering is
// not enough, as another program may have taken it first.
bool listensOn(qint64 pid, int port)
{
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    QByteArray inode;
    tcp.readLine();  // the column titles
    while (!tcp.atEnd()) {
        const QList<QByteArray> f = tcp.readLine().simplified().split(' ');
        if (f.size() > 9 && f[1] == local && f[3] == "0A") {  // 0A: listening
            inode = f[9];
            break;
        }
    }
    if (inode.isEmpty())
        return false;
    const QByteArray socket = "socket:[" + inode + "]";
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (n > 0 && QByteArray(target, int(n)) == socket)
            return true;
    }
    return false;
}

// Stops the server `pid` of root `root` (SIGTERM, then SIGKILL when it lingers) and waits
// until it has ended. A process id that is not such a server is left alone.
void stopServer(qint64 pid, const QString& root, QProcess* child)
{
    if (!isOurServer(pid, root))
        return;
    ::kill(pid_t(pid), SIGTERM);
    // A test server holds nothing worth a long shutdown; it sometimes lingers on SIGTERM.
    QDeadlineTimer grace(2000);
    while (alive(pid) && !grace.hasExpired())
        QThread::msleep(10);
    if (alive(pid))
        ::kill(pid_t(pid), SIGKILL);
    QDeadlineTimer gone(5000);
    while (alive(pid) && !gone.hasExpired())
        QThread::msleep(10);
    if (child)
        child->waitForFinished(1000);
}

QString makePassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString pw;
    for (int i = 0; i < 20; ++i)
        pw += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return pw;
}

bool writeConf(const QString& root, int port)
{
    QFile conf(root + QStringLiteral("/firebird.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    conf.write(QStringLiteral("RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\n"
                              "ServerMode = Super\n"
                              "AuthServer = Srp\n"
                              "UserManager = Srp\n")
                   .arg(port)
                   .arg(root + QStringLiteral("/security3.fdb"))
                   .toUtf8());
    return true;
}

// The engine's private root under `folder` with a fresh security database whose SYSDBA has
// `password`, and the environment the server runs in.
bool prepareRoot(const QString& folder, const QString& password, QString* root, QProcessEnvironment* penv, QString& why)
{
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("data")));
    // The engine's private root (intl, messages, SuperClassic conf) is the embedded layout;
    // the server then gets its own conf on top, per port.
    db::EmbeddedEnvironment env;
    try {
        env = db::prepareEmbeddedEnvironment(folder);
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
        return false;
    }
    *root = env.firebirdRoot;
    *penv = QProcessEnvironment::systemEnvironment();
    env.applyTo(*penv);
    penv->insert(QStringLiteral("FIREBIRD_TMP"), env.lockFolder);
    penv->remove(QStringLiteral("ISC_USER"));
    penv->remove(QStringLiteral("ISC_PASSWORD"));

    // isql makes the user with the server's user manager, which the conf names; the port is
    // written again for each start.
    if (!writeConf(*root, 0)) {
        why = QStringLiteral("cannot write the server's firebird.conf");
        return false;
    }
    // The password travels on isql's standard input, never on a command line.
    const QString security = *root + QStringLiteral("/security3.fdb");
    const QString isql = QString::fromLatin1(kIsql);
    if (!run(isql, {QStringLiteral("-q")}, QStringLiteral("create database '%1';\n").arg(security).toUtf8(), *penv,
             60000) ||
        !run(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
             QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp;\ncommit;\n")
                 .arg(password)
                 .toUtf8(),
             *penv, 60000)) {
        why = QStringLiteral("cannot initialise the server's security database with isql-fb");
        return false;
    }
    return true;
}

enum class Mode { Child, Detached };

// Starts the server program on `root` until it listens on a port of its own. The port is
// picked by binding port 0 and closing it, which leaves a moment in which another process
// (another test run's server, or anything else on this machine) can take it first. Holding the
// port reserved would not help, as the server cannot take over our socket; instead the server
// is checked to hold the listening socket itself, and on failure is stopped and started again
// on another port.
bool launch(Mode mode, const QString& folder, const QString& root, const QProcessEnvironment& penv, QProcess* child,
            int* port, qint64* pid, QString& why)
{
    const QString log = QDir(folder).filePath(QStringLiteral("server.log"));
    for (int attempt = 0; attempt < 5; ++attempt) {
        *port = freeLoopbackPort();
        if (*port == 0) {
            why = QStringLiteral("no free loopback port");
            return false;
        }
        if (!writeConf(root, *port)) {
            why = QStringLiteral("cannot write the server's firebird.conf");
            return false;
        }
        QProcess detached;
        QProcess& p = mode == Mode::Child ? *child : detached;
        p.setProgram(QString::fromLatin1(kServerProgram));
        p.setProcessEnvironment(penv);
        p.setStandardOutputFile(log, QIODevice::Append);
        p.setStandardErrorFile(log, QIODevice::Append);
        if (mode == Mode::Child) {
            // The server must not outlive a test process that crashed.
            p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
            p.start();
            if (!p.waitForStarted(10000)) {
                why = QStringLiteral("cannot start %1").arg(QString::fromLatin1(kServerProgram));
                return false;
            }
            *pid = p.processId();
        } else if (!p.startDetached(pid)) {
            why = QStringLiteral("cannot start %1").arg(QString::fromLatin1(kServerProgram));
            return false;
        }
        QDeadlineTimer deadline(30000);
        // Ends when ours listens, when it has ended (its bind failed), or when someone else
        // answers on the port while ours does not listen: ours lost the race for it.
        while (!listensOn(*pid, *port) && alive(*pid) && !(answers(*port) && !listensOn(*pid, *port))) {
            if (deadline.hasExpired()) {
                stopServer(*pid, root, mode == Mode::Child ? child : nullptr);
                why = QStringLiteral("the Firebird server did not come up on port %1").arg(*port);
                return false;
            }
            QThread::msleep(20);
        }
        if (listensOn(*pid, *port))
            return true;
        stopServer(*pid, root, mode == Mode::Child ? child : nullptr);
        if (mode == Mode::Child)
            child->waitForFinished(1000);
    }
    why = QStringLiteral("the Firebird server found no free port (see %1)").arg(log);
    return false;
}

struct RunEntry {
    int port = 0;
    qint64 pid = 0;
    QString folder, password;
};

RunEntry readRunFile(const QString& file)
{
    RunEntry e;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return e;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("port"))
            e.port = value.toInt();
        else if (key == QLatin1String("pid"))
            e.pid = value.toLongLong();
        else if (key == QLatin1String("folder"))
            e.folder = value;
        else if (key == QLatin1String("password"))
            e.password = value;
    }
    return e;
}

QString rootOf(const QString& folder) { return QDir(folder).filePath(QStringLiteral("firebird")); }

}  // namespace

std::unique_ptr<FirebirdServer> FirebirdServer::start(QString* whyNot)
{
    QString dummy;
    QString& why = whyNot ? *whyNot : dummy;
    if (!ensureInstalled(&why))
        return nullptr;
    std::unique_ptr<FirebirdServer> srv(new FirebirdServer);
    srv->m_ownDir = std::make_unique<QTemporaryDir>();
    if (!srv->m_ownDir->isValid()) {
        why = QStringLiteral("cannot create a temporary folder for the server");
        return nullptr;
    }
    srv->m_folder = srv->m_ownDir->path();
    srv->m_password = makePassword();
    QString root;
    QProcessEnvironment penv;
    if (!prepareRoot(srv->m_folder, srv->m_password, &root, &penv, why))
        return nullptr;
    srv->m_process = std::make_unique<QProcess>();
    if (!launch(Mode::Child, srv->m_folder, root, penv, srv->m_process.get(), &srv->m_port, &srv->m_pid, why))
        return nullptr;
    srv->m_env = penv;
    return srv;
}

bool FirebirdServer::stop(QString* whyNot)
{
    if (!m_process) {
        if (whyNot)
            *whyNot = QStringLiteral("only a server of this process can be stopped");
        return false;
    }
    stopServer(m_pid, rootOf(m_folder), m_process.get());
    if (alive(m_pid)) {
        if (whyNot)
            *whyNot = QStringLiteral("the Firebird server %1 does not stop").arg(m_pid);
        return false;
    }
    return true;
}

bool FirebirdServer::startAgain(QString* whyNot)
{
    QString dummy;
    QString& why = whyNot ? *whyNot : dummy;
    if (!m_process || m_process->state() != QProcess::NotRunning) {
        why = QStringLiteral("only a stopped server of this process can be started again");
        return false;
    }
    const QString root = rootOf(m_folder);
    if (!writeConf(root, m_port)) {
        why = QStringLiteral("cannot write the server's firebird.conf");
        return false;
    }
    m_process->setProcessEnvironment(m_env);
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        why = QStringLiteral("cannot start %1").arg(QString::fromLatin1(kServerProgram));
        return false;
    }
    m_pid = m_process->processId();
    QDeadlineTimer deadline(30000);
    while (!listensOn(m_pid, m_port) && alive(m_pid)) {
        if (deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    if (listensOn(m_pid, m_port))
        return true;
    stopServer(m_pid, root, m_process.get());
    why = QStringLiteral("the Firebird server did not come back on port %1").arg(m_port);
    return false;
}

QString FirebirdServer::runFile()
{
    const QByteArray bin = qgetenv("TOVRA_BINARY_DIR");
    if (bin.isEmpty())
        return {};
    return QDir(QString::fromLocal8Bit(bin)).filePath(QStringLiteral("test-firebird-server.txt"));
}

std::unique_ptr<FirebirdServer> FirebirdServer::forRun(QString* whyNot)
{
    const QString file = runFile();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        const RunEntry e = readRunFile(file);
        if (e.port > 0 && isOurServer(e.pid, rootOf(e.folder)) && listensOn(e.pid, e.port)) {
            std::unique_ptr<FirebirdServer> srv(new FirebirdServer);
            srv->m_folder = e.folder;
            srv->m_port = e.port;
            srv->m_pid = e.pid;
            srv->m_password = e.password;
            return srv;
        }
    }
    return start(whyNot);
}

bool FirebirdServer::startForRun(const QString& file, QString* whyNot)
{
    QString dummy;
    QString& why = whyNot ? *whyNot : dummy;
    if (!stopForRun(file, &why))
        return false;
    if (!ensureInstalled(&why))
        return false;
    // The folder outlives this process (the server runs on after it); stopForRun removes it.
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("tovra-test-server-XXXXXX")));
    if (!dir.isValid()) {
        why = QStringLiteral("cannot create a temporary folder for the server");
        return false;
    }
    dir.setAutoRemove(false);
    const QString folder = dir.path();
    const QString password = makePassword();
    QString root;
    QProcessEnvironment penv;
    int port = 0;
    qint64 pid = 0;
    if (!prepareRoot(folder, password, &root, &penv, why) ||
        !launch(Mode::Detached, folder, root, penv, nullptr, &port, &pid, why)) {
        QDir(folder).removeRecursively();
        return false;
    }
    // The password is the run's own and only this user's: the file is the owner's alone, made
    // so before anything is written into it, and renamed into place whole.
    const QString building = file + QStringLiteral(".new");
    QFile f(building);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
        f.write(QStringLiteral("port=%1\npid=%2\nfolder=%3\npassword=%4\n")
                    .arg(port)
                    .arg(pid)
                    .arg(folder, password)
                    .toUtf8()) < 0 ||
        !f.flush()) {
        stopServer(pid, root, nullptr);
        QDir(folder).removeRecursively();
        why = QStringLiteral("cannot write %1").arg(building);
        return false;
    }
    f.close();
    if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(file).constData()) != 0) {
        stopServer(pid, root, nullptr);
        QDir(folder).removeRecursively();
        why = QStringLiteral("cannot write %1").arg(file);
        return false;
    }
    return true;
}

bool FirebirdServer::stopForRun(const QString& file, QString* whyNot)
{
    if (!QFileInfo::exists(file))
        return true;
    const RunEntry e = readRunFile(file);
    if (e.pid > 0 && !e.folder.isEmpty()) {
        stopServer(e.pid, rootOf(e.folder), nullptr);
        if (isOurServer(e.pid, rootOf(e.folder))) {
            if (whyNot)
                *whyNot = QStringLiteral("the Firebird server %1 does not stop").arg(e.pid);
            return false;
        }
        // Only a folder this helper made: the file could have been edited by hand.
        if (QFileInfo(e.folder).fileName().startsWith(QLatin1String("tovra-test-server-")))
            QDir(e.folder).removeRecursively();
    }
    QFile::remove(file);
    return true;
}

FirebirdServer::~FirebirdServer()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    stopServer(m_pid, rootOf(m_folder), m_process.get());
}

bool FirebirdServer::installed() { return QFileInfo(QString::fromLatin1(kServerProgram)).isExecutable(); }

QString FirebirdServer::dataFolder() const { return QDir(m_folder).filePath(QStringLiteral("data")); }

QString FirebirdServer::uniqueFileName(const QString& stem) const
{
    // The process id keeps apart the test processes running at the same time; the counter the
    // databases of one process.
    static int counter = 0;
    return QStringLiteral("%1-%2-%3.fdb").arg(stem).arg(QCoreApplication::applicationPid()).arg(++counter);
}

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

void FirebirdServer::removeDatabase(const QString& fileName) const
{
    QFile::remove(QDir(dataFolder()).filePath(fileName));
}

}  // namespace tovra::test
