/*
 * Loads test libraries through callSiblingModule and checks what it called, what it returned and
 * that the library is gone afterwards. The fixture names a log file in an environment variable;
 * the libraries write their calls there, so a test can compare that record with the result's own
 * list. A call runs the window export first and then, if one is named, the export that returns
 * text. Failures arrive as exceptions: one type for a library that cannot be loaded, the module's
 * own error otherwise.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/files/big5.h"
#include "platform/os/sibling_module.h"

namespace tovra {
namespace {

class SiblingModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("calls.log"));
        qputenv("TOVRA_SIBLING_LOG", QFile::encodeName(m_log));
    }
    void TearDown() override { qunsetenv("TOVRA_SIBLING_LOG"); }

    QStringList calls() const
    {
        QFile f(m_log);
        // No file means that no module has written a call, which counts as an empty list.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool stillLoaded(const QString& path)
    {
        // RTLD_NOLOAD loads nothing and gives a handle just if the library is already in the
        // process. That handle adds a reference, so it is closed again; otherwise the check itself
        // would keep the library loaded.
        void* h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
        if (h)
            dlclose(h);
        return h != nullptr;
    }

    QTemporaryDir m_dir;
    QString m_log;
};

const SiblingCall kProductModule{{QStringLiteral("ShowForm2")}, QStringLiteral("GetNewID")};

TEST_F(SiblingModuleTest, ProductModuleShowsItsWindowThenHandsBackTheNewCodeAndIsUnloaded)
{
    const QString path = siblingModulePath(QStringLiteral(SIBLING_FULL_DIR), QStringLiteral("Mirelo"));
    const SiblingResult r = callSiblingModule(path, kProductModule);
    EXPECT_EQ(r.called, (QStringList{QStringLiteral("ShowForm2"), QStringLiteral("GetNewID")}));
    ASSERT_TRUE(r.text.has_value());
    // The bytes were copied before the unload: reading them afterwards is safe and exact.
    EXPECT_EQ(files::fromBig5(*r.text), QStringLiteral("新品001"));
    EXPECT_FALSE(stillLoaded(path));
    EXPECT_EQ(calls(), r.called);
}

TEST_F(SiblingModuleTest, WithoutItsWindowExportNothingIsCalledAndNoTextComesBack)
{
    const QString path = siblingModulePath(QStringLiteral(SIBLING_NO_WINDOW_DIR), QStringLiteral("Mirelo"));
    const SiblingResult r = callSiblingModule(path, kProductModule);
    EXPECT_TRUE(r.called.isEmpty());
    EXPECT_FALSE(r.text.has_value());  // the caller keeps the code of the previous creation
    EXPECT_TRUE(calls().isEmpty());
    EXPECT_FALSE(stillLoaded(path));
}

TEST_F(SiblingModuleTest, TwoCallsLoadAndUnloadTwice)
{
    const QString path = siblingModulePath(QStringLiteral(SIBLING_FULL_DIR), QStringLiteral("Mirelo"));
    callSiblingModule(path, kProductModule);
    EXPECT_FALSE(stillLoaded(path));
    callSiblingModule(path, kProductModule);
    EXPECT_FALSE(stillLoaded(path));
    // Two exports per call, and the log keeps growing across loads: 2 x 2 = 4.
    EXPECT_EQ(calls().size(), 4);
}

TEST_F(SiblingModuleTest, AnErrorInsideTheModuleReachesTheCallerAfterTheUnload)
{
    const QString path = siblingModulePath(QStringLiteral(SIBLING_FULL_DIR), QStringLiteral("Mirelo"));
    try {
        callSiblingModule(path, SiblingCall{{QStringLiteral("ShowDlg")}, {}});
        FAIL() << "no error";
    } catch (const EDLLLoadError&) {
        // This clause stands first so that a load error cannot be taken by the wider runtime_error
        // clause below.
        FAIL() << "reported as a load failure";
    } catch (const std::runtime_error& e) {
        // The module is unloaded by now, so the message must not lie in its memory.
        EXPECT_STREQ(e.what(), "讀取失敗");
    }
    EXPECT_FALSE(stillLoaded(path));
}

TEST_F(SiblingModuleTest, ALibraryThatCannotBeLoadedIsUnableToLoadDll)
{
    QFile broken(m_dir.filePath(QStringLiteral("Dravik.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    struct Case {
        const char* what;
        QString path;
    } cases[] = {
        {"missing", siblingModulePath(m_dir.path(), QStringLiteral("Sorwel"))},
        {"not a library", broken.fileName()},
        // A bare name would go to the loader's search path; it is never looked up there.
        {"relative", QStringLiteral("Mirelo.so")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            callSiblingModule(c.path, SiblingCall{{QStringLiteral("ShowDlg")}, {}});
            // Does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const EDLLLoadError& e) {
            EXPECT_STREQ(e.what(), "Unable to Load DLL");
        }
    }
    EXPECT_TRUE(calls().isEmpty());
}

TEST(SiblingModulePath, IsAFullPathInTheHostFolder)
{
    // With or without the closing slash on the folder, one slash stands before the name.
    EXPECT_EQ(siblingModulePath(QStringLiteral("/opt/erp/"), QStringLiteral("Mirelo")),
              QStringLiteral("/opt/erp/Mirelo.so"));
    EXPECT_EQ(siblingModulePath(QStringLiteral("/opt/erp"), QStringLiteral("Dravik")),
              QStringLiteral("/opt/erp/Dravik.so"));
}

}  // namespace
}  // namespace tovra
