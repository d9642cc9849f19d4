#pragma once
// The administrator's record of what the module and the demo's programs did: the settings read
// at start-up, the database they attached to (never a password), every message box the clerk
// saw with the engine's codes behind it, the sibling programs and modules started and how they
// ended, each save and deletion of a bill. The clerk sees nothing of it.
//
// Code writes through Qt's logging categories, named "tovra.<topic>" (tovra.config,
// tovra.startup, tovra.ui, tovra.programs, tovra.bill), with qCInfo and qCWarning as anywhere
// in Qt; installLog() sends those categories to the host folder's Tovra.log, one line a
// message, and leaves every other category to the handler that was there before. The file is
// rotated at a size, a few older files kept (Tovra.log.1 is the newest of them). Several
// programs of one host folder may write it at once: each line is one append.
//
// Diagnostics.ini of the host folder may change where it goes, in section [log]:
//   target=file      Tovra.log in the host folder (the default)
//   target=journal   the system log (syslog), which the system journal keeps
//   max_kib=1024     size at which Tovra.log is rotated
//   keep=3           older files kept beside it
#include <QString>
#include <QStringList>
#include <exception>

namespace tovra::diagnostics {

inline constexpr const char* kLogFileName = "Tovra.log";
inline constexpr const char* kSettingsFileName = "Diagnostics.ini";

struct LogSettings {
    enum class Target { File, Journal };
    Target target = Target::File;
    qint64 maxBytes = qint64(1024) * 1024;
    int keep = 3;
};

// Diagnostics.ini [log] of the host folder; a missing file or key gives the defaults, a value
// that makes no sense (a size under 16 KiB, more than 20 files) the nearest that does.
LogSettings readLogSettings(const QString& hostFolder);

QString logPath(const QString& hostFolder);

// Sends the tovra.* categories of this process to the host folder's log, as its settings say,
// and notes the program, its version and process id there. A second call for the same folder
// does nothing; for another folder, the log moves there. Never throws: a log that cannot be
// written must not keep the window from opening (the messages then go where they went before).
void installLog(const QString& hostFolder);
// Puts back the handler that was there before installLog(). Also done when the library that
// holds this code is unloaded.
void removeLog();

// How the error being handled names its engine codes ("gdsCode 335544665, SQLSTATE 23000"),
// or an empty text when it has none. The database layer's reader is set by the code that
// links it; without one, no codes are written.
using EngineCodesReader = QString (*)(const std::exception_ptr& error);
void setEngineCodesReader(EngineCodesReader reader);
QString engineCodes(const std::exception_ptr& error);

// A message box shown to the clerk: its kind ("warning", "information", "question") and
// text, with the codes of the error being handled while it shows, if any.
void logMessageBox(const char* kind, const QString& text);

// A sibling program started detached (or not): its path, arguments and process id; and its end,
// when the process that started it learns of it (the program is never waited for).
void logProgramStarted(const QString& program, const QStringList& arguments, bool started, qint64 pid);
void logProgramEnded(const QString& program, qint64 pid);
// A sibling module called: its path, the exports that ran and how it went.
void logModuleCalled(const QString& module, const QStringList& called, const QString& failure);
// A program's own end, written by the program itself; returns code, for `return logExit(app.exec());`.
int logExit(int code);

}  // namespace tovra::diagnostics
