#pragma once
// The folder of the sibling module a symbol lies in: the host folder, where the module finds the
// connection and settings files the host's other programs read. Empty when the loader cannot
// tell.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <dlfcn.h>

namespace tovra::demo {

inline QString libraryFolderOf(const void* symbol)
{
    Dl_info info{};
    if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

}  // namespace tovra::demo
