// Dravik.so: the demo's data-terminal reader. The bill window loads it from the host folder,
// calls ShowDlg() and, once it returns, imports temppdt.dat from that folder.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <dlfcn.h>
#include <memory>

#include "demo/common/library_folder.h"
#include "demo/terminal/terminal_dialog.h"

extern "C" __attribute__((visibility("default"))) void ShowDlg();

namespace {

// The folder this library was loaded from: the host folder, where temppdt.dat belongs.
QString libraryFolder() { return tovra::demo::libraryFolderOf(reinterpret_cast<const void*>(&ShowDlg)); }

}  // namespace

void ShowDlg()
{
    // Inside a Qt host the host's application object serves; a host without one gets one for
    // the length of the call, and one with only a non-GUI core application cannot show windows.
    std::unique_ptr<QApplication> own;
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "Dravik";
        static char* argv[] = {name, nullptr};
        own = std::make_unique<QApplication>(argc, argv);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "Dravik: the host has no QApplication; the reader cannot show its window\n");
        return;
    }
    const QString folder = libraryFolder();
    if (folder.isEmpty()) {
        std::fprintf(stderr, "Dravik: cannot tell which folder the library was loaded from\n");
        return;
    }
    tovra::demo::TerminalDialog dialog(folder, QApplication::activeWindow());
    dialog.exec();
}
