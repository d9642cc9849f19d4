#pragma once
// Starting the ERP's sibling programs (Kanto, Pelmar, Ostrel, Valmont): by full path in the
// host folder, with an argument vector, detached. No shell ever sees the arguments, so a bill
// number holding blanks, quotes or shell characters arrives as the one argument it is.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace tovra {

struct ProgramLaunch {
    QString program;  // full path of the executable
    QStringList arguments;  // each passed as one argument, unchanged
    QString workingFolder;

    bool operator==(const ProgramLaunch&) const = default;
};

// The platform's suffix of executables: ".exe" on Windows, none elsewhere.
QString executableSuffix();

// A sibling program of the host folder by its base name ("Kanto"): its full path there and
// the host folder as its working folder. Never a name left to the search path, so that a
// program of the same name elsewhere (the current folder, PATH) is never the one that runs.
ProgramLaunch siblingProgram(const QString& hostFolder, const QString& baseName, const QStringList& arguments = {});

// Starts programs for the logic; tests hand in a fake that records the launches.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts the program and returns at once; false when it could not be started (missing,
    // not executable, no such working folder). Shows nothing and never throws: a program
    // that cannot be started is, for the bill, simply not started.
    virtual bool start(const ProgramLaunch& launch) = 0;
};

// The real one: QProcess::startDetached, so the module never waits for the program and no
// child is left for it to reap. The window of the program is its own; on Windows it opens
// shown normally, as a program started from the desktop does.
class DetachedProgramStarter : public ProgramStarter {
public:
    DetachedProgramStarter() = default;
    // whenEnded runs on the event loop once a program it started has ended, unless context is
    // gone by then: a window that started it can take the keyboard back, which no one gives it
    // without a window manager.
    DetachedProgramStarter(std::function<void(const ProgramLaunch&)> whenEnded, QObject* context)
        : m_whenEnded(std::move(whenEnded))
        , m_context(context)
    {
    }
    bool start(const ProgramLaunch& launch) override;

private:
    std::function<void(const ProgramLaunch&)> m_whenEnded;
    QObject* m_context = nullptr;
};

}  // namespace tovra
