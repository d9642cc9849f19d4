#pragma once
// Calls into a sibling module of the ERP: a shared library in the host folder that shows a window
// of its own and returns when the clerk has closed it. The library is loaded for one call and
// unloaded afterwards, whatever happened, so no sibling code stays mapped between commands.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace tovra {

// The library could not be loaded: the command that asked for it stops with this text.
class EDLLLoadError : public std::runtime_error {
public:
    EDLLLoadError() : std::runtime_error("Unable to Load DLL") { }
};

// The file of a sibling module by its base name ("Mirelo"): always a full path in the host
// folder, never a name handed to the loader's search path, so that a library of the same name
// elsewhere (the current folder, LD_LIBRARY_PATH) is never the one that runs.
QString siblingModulePath(const QString& hostFolder, const QString& baseName);

struct SiblingCall {
    // Exports taking no arguments, called in this order; a missing one is skipped, and so is
    // every one after it (a module without its window has nothing to hand back).
    QStringList exports;
    // An export, called after the others when they all were there, that returns a
    // zero-terminated text owned by the library; it is copied before the library goes.
    QString textExport;
};

struct SiblingResult {
    QStringList called;  // the exports that were called, in order
    std::optional<QByteArray> text;  // what textExport returned (its bytes, as the library wrote them)
};

// Loads the library at path, calls what call names and unloads it. Throws EDLLLoadError when it
// cannot be loaded; an error raised inside an export reaches the caller with its text, after
// the library was unloaded.
SiblingResult callSiblingModule(const QString& path, const SiblingCall& call);

}  // namespace tovra
