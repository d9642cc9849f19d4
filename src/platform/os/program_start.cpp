#include "platform/os/program_start.h"

#include "platform/os/diagnostics_log.h"
#include "platform/os/process_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

namespace tovra {

QString executableSuffix()
{
#ifdef Q_OS_WIN
    return QStringLiteral(".exe");
#else
    return QString();
#endif
}

ProgramLaunch siblingProgram(const QString& hostFolder, const QString& baseName, const QStringList& arguments)
{
    const QString folder = QDir(hostFolder).absolutePath();
    return ProgramLaunch{QDir(folder).filePath(baseName + executableSuffix()), arguments, folder};
}

bool DetachedProgramStarter::start(const ProgramLaunch& launch)
{
    // A relative path would be looked up in PATH (or the current folder): refuse it rather
    // than start whatever that finds.
    if (!QFileInfo(launch.program).isAbsolute())
        return false;
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    process.setWorkingDirectory(launch.workingFolder);
    // Qt reports an exec failure of the detached child (missing file, no execute right, no
    // such working folder) through a pipe, so false here means the program never ran.
    qint64 pid = 0;
    const bool started = process.startDetached(&pid);
    diagnostics::logProgramStarted(launch.program, launch.arguments, started, pid);
    // One watch of the end: the log notes it whatever became of whoever started it; the one
    // waiting for it is told while it lives.
    if (started)
        whenProcessEnds(pid, QCoreApplication::instance(),
                        [launch, pid, then = m_whenEnded, context = QPointer<QObject>(m_context)] {
                            diagnostics::logProgramEnded(launch.program, pid);
                            if (then && context)
                                then(launch);
                        });
    return started;
}

}  // namespace tovra
