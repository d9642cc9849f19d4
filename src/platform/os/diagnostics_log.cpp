/*
 * Takes the "tovra." messages out of Qt's process-wide message stream and writes them to a rotated
 * file or to syslog, while other categories go on to the earlier handler. installLog() reads the
 * settings, opens the target and hooks handler(); the log functions further down reach it simply
 * by writing through qCInfo and qCWarning. All share one State, whose mutex is held while a line
 * is written, so code that runs under that mutex must not log through these categories itself.
 * removeLog() undoes the hook, also at unload.
 */
#include "platform/os/diagnostics_log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include "platform/files/errors.h"
#include "platform/files/ini_file.h"
#include "tovra_version.h"

namespace tovra::diagnostics {

namespace {

Q_LOGGING_CATEGORY(lcLog, "tovra.log")
Q_LOGGING_CATEGORY(lcUi, "tovra.ui")
Q_LOGGING_CATEGORY(lcPrograms, "tovra.programs")

constexpr qint64 kMinBytes = qint64(16) * 1024;
// Each rotation renames up to this many files while holding the lock, so the setting is capped.
constexpr int kMaxKeep = 20;

bool ours(const QMessageLogContext& context)
{
    // The dot belongs to the prefix: "tovra.ui" matches, "tovra" or "tovrax.ui" does not. A
    // message may carry no category at all, hence the null test first.
    return context.category && std::strncmp(context.category, "tovra.", 6) == 0;
}

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "info";
}

// Qt's critical becomes LOG_ERR, one step below syslog's own "critical", which is kept for Qt's
// fatal messages.
int syslogPriority(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return LOG_DEBUG;
    case QtInfoMsg:
        return LOG_INFO;
    case QtWarningMsg:
        return LOG_WARNING;
    case QtCriticalMsg:
        return LOG_ERR;
    case QtFatalMsg:
        return LOG_CRIT;
    }
    return LOG_INFO;
}

QString programName()
{
    QString name = QCoreApplication::applicationName();
    if (!name.isEmpty())
        return name;
    // Without an application name, the name comes from the running executable, found through
    // Linux's /proc link.
    const QByteArray exe = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    return QFileInfo(QFile::decodeName(exe)).fileName();
}

// One message, one line: a line break inside it would make the next line look like a message
// of its own.
QString oneLine(QString text)
{
    // The pair goes first; otherwise "a\r\nb" would get two separators instead of giving "a | b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" | "));
    text.replace(QLatin1Char('\n'), QLatin1String(" | "));
    text.replace(QLatin1Char('\r'), QLatin1String(" | "));
    return text;
}

// Arguments as they were passed, each in quotes: one that holds blanks stays one.
QString quoted(const QStringList& arguments)
{
    QStringList out;
    for (const QString& a : arguments)
        out << QLatin1Char('"') + a + QLatin1Char('"');
    // "(none)" stands for an empty list, so it can be told from one empty argument, which shows as
    // a bare pair of quotes.
    return out.isEmpty() ? QStringLiteral("(none)") : out.join(QLatin1Char(' '));
}

// The file, appended to by each process of the host folder. Rotation is done under an
// exclusive lock of the file being rotated; a process that finds its file renamed by another
// opens the new one.
class LogFile {
public:
    // Closing first lets the log move to another folder without leaking the old descriptor. A
    // failed open is not reported here; isOpen() tells.
    void open(const QString& path, const LogSettings& settings)
    {
        close();
        m_path = path;
        m_native = QFile::encodeName(path);
        m_settings = settings;
        reopen();
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    void append(const QByteArray& line)
    {
        if (m_fd < 0)
            return;
        struct stat mine { };
        if (::fstat(m_fd, &mine) == 0 && mine.st_size + line.size() > m_settings.maxBytes)
            rotate();
        // rotate() replaces the descriptor, and the new open may have failed.
        if (m_fd < 0)
            return;
        qsizetype done = 0;
        while (done < line.size()) {
            // O_APPEND puts each write at the file's current end, whichever process wrote last. A
            // short write goes on from where it stopped.
            const ssize_t n = ::write(m_fd, line.constData() + done, size_t(line.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // An error such as a full disk drops the rest of the line rather than looping here
            // with the mutex held.
            if (n <= 0)
                return;
            done += n;
        }
    }

private:
    void reopen()
    {
        // 0600: the log names clerks, bills and the database; it is the administrator's.
        m_fd = ::open(m_native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }

    QByteArray numbered(int n) const { return m_native + '.' + QByteArray::number(n); }

    void rotate()
    {
        ::flock(m_fd, LOCK_EX);
        struct stat mine { };
        struct stat named { };
        // Inode and device together identify a file, so this is false once another process has
        // renamed the one behind m_fd. Rotating then would push the fresh log aside; reopening is
        // enough.
        const bool same = ::fstat(m_fd, &mine) == 0 && ::stat(m_native.constData(), &named) == 0 &&
            mine.st_ino == named.st_ino && mine.st_dev == named.st_dev;
        // The size is checked again under the lock, because with keep=0 another process may have
        // emptied this same file while this one waited. Half the limit tells the cases apart: at
        // 1048576 bytes, a file of 200 bytes is left alone and one of 1048500 is rotated.
        if (same && named.st_size >= m_settings.maxBytes / 2) {
            if (m_settings.keep <= 0) {
                // The file stays the same one, so other processes' descriptors remain valid, and
                // O_APPEND makes their next write start at the new end.
                [[maybe_unused]] const int cut = ::ftruncate(m_fd, 0);
            } else {
                ::unlink(numbered(m_settings.keep).constData());
                // Works from the oldest down so that no rename overwrites a file not yet moved.
                // With keep=3, .3 is deleted, .2 becomes .3, .1 becomes .2, and then the log
                // itself becomes .1.
                for (int i = m_settings.keep - 1; i >= 1; --i)
                    ::rename(numbered(i).constData(), numbered(i + 1).constData());
                ::rename(m_native.constData(), numbered(1).constData());
            }
        }
        // Either this process rotated, or another did since this one opened the file.
        const int old = m_fd;
        // Overwrites m_fd, which is why the old descriptor was saved: the lock belongs to it and
        // is released only after the new file is open.
        reopen();
        ::flock(old, LOCK_UN);
        ::close(old);
    }

    QString m_path;
    QByteArray m_native;
    LogSettings m_settings;
    // Negative while closed and also after a failed open.
    int m_fd = -1;
};

struct State {
    std::mutex mutex;
    bool installed = false;
    QtMessageHandler previous = nullptr;
    QString hostFolder;
    LogSettings settings;
    LogFile file;
    QByteArray program;
    // Atomic because it is set and read without taking the mutex.
    std::atomic<EngineCodesReader> reader{nullptr};
};

State& state()
{
    static State s;
    return s;
}

// Call this without the mutex held: the earlier handler is foreign code that may take its time or
// log again.
void passOn(State& s, QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (s.previous)
        s.previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    State& s = state();
    if (!ours(context)) {
        passOn(s, type, context, message);
        return;
    }
    const QString text = oneLine(message);
    // A unique_lock, so that it can be released before passOn() on the path without a file.
    std::unique_lock<std::mutex> lock(s.mutex);
    const bool journal = s.settings.target == LogSettings::Target::Journal;
    if (!journal && !s.file.isOpen()) {
        // No log to be had (a folder that cannot be written): as if there were none.
        lock.unlock();
        passOn(s, type, context, message);
        return;
    }
    if (journal) {
        // syslog adds the time, the "tovra" name and the process id itself, so only category and
        // text are sent. The text goes in as an argument, never as the format, since it may hold
        // percent signs.
        const QByteArray line = QByteArray(context.category) + ": " + text.toUtf8();
        ::syslog(syslogPriority(type), "%s", line.constData());
        return;
    }
    // After the local time, a line reads like: host[4711] warning tovra.ui: some text.
    const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' + s.program + '[' +
        QByteArray::number(QCoreApplication::applicationPid()) + "] " + levelName(type) + ' ' + context.category +
        ": " + text.toUtf8() + '\n';
    s.file.append(line);
}

// Put back at unload: a handler left pointing into an unloaded library would crash the host
// at its next message.
// The state is made first, so that it is still there when this goes.
struct Uninstall {
    Uninstall() { state(); }
    ~Uninstall() { removeLog(); }
    Uninstall(const Uninstall&) = delete;
    Uninstall& operator=(const Uninstall&) = delete;
} g_uninstall;

}  // namespace

LogSettings readLogSettings(const QString& hostFolder)
{
    LogSettings s;
    files::IniFile ini;
    try {
        ini.load(QDir(hostFolder).filePath(QString::fromLatin1(kSettingsFileName)));
        const QString section = QStringLiteral("log");
        if (ini.value(section, QStringLiteral("target")).compare(QLatin1String("journal"), Qt::CaseInsensitive) == 0)
            s.target = LogSettings::Target::Journal;
        // Widened to 64 bits before multiplying, since max_kib=3000000 would overflow an int.
        // max_kib=4 gives 4096 bytes and is raised to 16384.
        s.maxBytes = std::max(kMinBytes, qint64(ini.intValue(section, QStringLiteral("max_kib"), 1024)) * 1024);
        // keep=50 becomes 20 and keep=-1 becomes 0, which means the log is emptied in place
        // instead of renamed.
        s.keep = std::clamp(ini.intValue(section, QStringLiteral("keep"), 3), 0, kMaxKeep);
    } catch (const files::Error&) {
        // An unreadable settings file leaves the log where it is by default.
    }
    return s;
}

QString logPath(const QString& hostFolder) { return QDir(hostFolder).filePath(QString::fromLatin1(kLogFileName)); }

void installLog(const QString& hostFolder)
{
    State& s = state();
    // Made absolute so that a relative and a full spelling of one folder compare equal, and a
    // later change of the current folder does not matter.
    const QString folder = QDir(hostFolder).absolutePath();
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (s.installed && s.hostFolder == folder)
            return;
        s.hostFolder = folder;
        s.settings = readLogSettings(folder);
        s.program = programName().toUtf8();
        if (s.settings.target == LogSettings::Target::Journal) {
            s.file.close();
            ::openlog("tovra", LOG_PID, LOG_USER);
        } else {
            s.file.open(logPath(folder), s.settings);
        }
        // Hooked only once: on a move to another folder, Qt would hand back handler() itself as
        // the previous one, and passOn() would call it without end.
        if (!s.installed) {
            s.previous = qInstallMessageHandler(handler);
            s.installed = true;
        }
    }
    // Outside the locked block, because this message comes back through handler(), which takes the
    // same non-recursive mutex and would deadlock.
    qCInfo(lcLog).noquote() << QStringLiteral("log of %1 version %2 in %3%4")
                                   .arg(QString::fromUtf8(s.program), QStringLiteral(TOVRA_VERSION),
                                        QDir::toNativeSeparators(folder),
                                        s.settings.target == LogSettings::Target::Journal
                                            ? QStringLiteral(" (to the system journal)")
                                            : QString());
}

void removeLog()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.installed)
        return;
    // Installing is how Qt reveals the current handler, so the earlier one is put in first and the
    // result checked afterwards.
    const QtMessageHandler current = qInstallMessageHandler(s.previous);
    if (current != handler)
        qInstallMessageHandler(current);  // someone came after us: theirs stays
    s.installed = false;
    s.hostFolder.clear();
    s.file.close();
}

void setEngineCodesReader(EngineCodesReader reader) { state().reader = reader; }

QString engineCodes(const std::exception_ptr& error)
{
    // Read once, so that the pointer tested is the one called even if another thread changes it.
    const EngineCodesReader reader = state().reader;
    if (!error || !reader)
        return {};
    return reader(error);
}

void logMessageBox(const char* kind, const QString& text)
{
    // Null unless called while an exception is being handled, so a box shown outside a catch block
    // is logged without codes.
    const QString codes = engineCodes(std::current_exception());
    // Both values go into one arg() call, so a "%2" inside the text is not taken for a
    // placeholder.
    const QString line = QStringLiteral("message box (%1): %2").arg(QString::fromLatin1(kind), text);
    if (codes.isEmpty())
        qCInfo(lcUi).noquote() << line;
    else
        qCInfo(lcUi).noquote() << line << QStringLiteral("[%1]").arg(codes);
}

void logProgramStarted(const QString& program, const QStringList& arguments, bool started, qint64 pid)
{
    const QString shown = QDir::toNativeSeparators(program);
    if (!started) {
        // noquote() matters here: QDebug would otherwise add its own quotes and escape those from
        // quoted().
        qCWarning(lcPrograms).noquote() << shown << "could not be started, arguments" << quoted(arguments);
        return;
    }
    qCInfo(lcPrograms).noquote() << shown << "started, pid" << pid << "arguments" << quoted(arguments);
}

void logProgramEnded(const QString& program, qint64 pid)
{
    qCInfo(lcPrograms).noquote() << QDir::toNativeSeparators(program) << "pid" << pid << "has ended";
}

void logModuleCalled(const QString& module, const QStringList& called, const QString& failure)
{
    const QString shown = QDir::toNativeSeparators(module);
    // An empty failure text is what counts as success, so a failing caller must pass some text.
    if (failure.isEmpty())
        qCInfo(lcPrograms).noquote() << shown << "called:" << called.join(QStringLiteral(", ")) << "- returned";
    else
        qCWarning(lcPrograms).noquote() << shown << "called:" << called.join(QStringLiteral(", "))
                                        << "- failed:" << failure;
}

int logExit(int code)
{
    // Asks programName() directly, so the name is there even if installLog() never ran.
    qCInfo(lcPrograms).noquote() << programName() << "ends with exit code" << code;
    return code;
}

}  // namespace tovra::diagnostics
