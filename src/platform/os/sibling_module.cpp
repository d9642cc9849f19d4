#include "platform/os/sibling_module.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "platform/os/diagnostics_log.h"

namespace tovra {

namespace {

using NoArgExport = void (*)();
using TextExport = const char* (*)();

// QLibrary::unload only drops the handle this object holds; one object per call makes that the
// library's last reference (unless the host itself linked it).
class LoadedLibrary {
public:
    explicit LoadedLibrary(const QString& path) : m_lib(path)
    {
        // Resolve every symbol at load, so that a broken library fails here and not half-way.
        m_lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!m_lib.load()) {
            diagnostics::logModuleCalled(path, {}, m_lib.errorString());
            throw EDLLLoadError();
        }
    }
    ~LoadedLibrary() { m_lib.unload(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    QFunctionPointer resolve(const QString& name) { return m_lib.resolve(name.toLatin1().constData()); }

private:
    QLibrary m_lib;
};

}  // namespace

QString siblingModulePath(const QString& hostFolder, const QString& baseName)
{
#if defined(Q_OS_WIN)
    const QString suffix = QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    const QString suffix = QStringLiteral(".dylib");
#else
    const QString suffix = QStringLiteral(".so");
#endif
    return QDir(hostFolder).absoluteFilePath(baseName + suffix);
}

SiblingResult callSiblingModule(const QString& path, const SiblingCall& call)
{
    SiblingResult result;
    // A file that is not there is not looked for elsewhere: QLibrary would try other names.
    if (!QFileInfo(path).isAbsolute() || !QFileInfo::exists(path)) {
        diagnostics::logModuleCalled(path, {}, QStringLiteral("not found"));
        throw EDLLLoadError();
    }
    std::string failure;
    {
        LoadedLibrary lib(path);
        try {
            bool all = true;
            for (const QString& name : call.exports) {
                auto fn = reinterpret_cast<NoArgExport>(lib.resolve(name));
                if (!fn) {
                    all = false;
                    break;
                }
                fn();
                result.called.append(name);
            }
            if (all && !call.textExport.isEmpty()) {
                if (auto fn = reinterpret_cast<TextExport>(lib.resolve(call.textExport))) {
                    const char* text = fn();
                    result.called.append(call.textExport);
                    // Copied now: the text belongs to the library, which is about to go.
                    result.text = text ? QByteArray(text) : QByteArray();
                }
            }
        } catch (const std::exception& e) {
            // Keep only the text: the exception object may come from code that is unloaded next.
            failure = e.what();
        } catch (...) {
            failure = "Unknown error in " + path.toStdString();
        }
    }
    diagnostics::logModuleCalled(path, result.called, QString::fromStdString(failure));
    if (!failure.empty())
        throw std::runtime_error(failure);
    return result;
}

}  // namespace tovra
