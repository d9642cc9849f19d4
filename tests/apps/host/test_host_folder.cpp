// The host folder the demo's script prepares: every sibling program the bill window starts and
// every sibling module it loads is there, the modules with the exports the window calls.
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/os/program_start.h"
#include "platform/os/sibling_module.h"
#include "support/host_folder.h"

namespace {

TEST(DemoHostFolder, HoldsEverySiblingProgramAndModuleTheWindowCalls)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(tovra::test::prepareHostFolder(folder));

    // The report (print, F2), the cost recomputation (Ctrl+R, 成本重置, a deletion), the labels
    // (Ctrl+P), the send check (回傳確認) and the companion window the clerk starts beside it.
    for (const char* name : {"Kanto", "Pelmar", "Ostrel", "Valmont", "Brisca"}) {
        const QFileInfo program(tovra::siblingProgram(folder, QString::fromLatin1(name)).program);
        EXPECT_TRUE(program.isFile() && program.isExecutable()) << program.filePath().toStdString();
    }
    // The product module (an unknown code, Ctrl+F1 in the lines), the provider module (Ctrl+F1
    // in a header lookup combo, a double click on 廠商編號), the data-terminal reader
    // (盤點機讀取) and the purchase history (歷史商品).
    const struct {
        const char* name;
        std::vector<const char*> exports;
    } modules[] = {
        {"Mirelo", {"ShowForm2", "GetNewID"}},
        {"Quenda", {"ShowForm2", "GetNewID"}},
        {"Dravik", {"ShowDlg"}},
        {"Sorwel", {"ShowSearch"}},
    };
    for (const auto& m : modules) {
        SCOPED_TRACE(m.name);
        QLibrary library(tovra::siblingModulePath(folder, QString::fromLatin1(m.name)));
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        for (const char* e : m.exports)
            EXPECT_NE(library.resolve(e), nullptr) << e;
    }
}

}  // namespace
