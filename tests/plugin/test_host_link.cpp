// A bill window whose start-up fails, opened through the real Tovra.so: the error reaches the
// host's call, and nothing of that window is tied to the host. It is not shown, not tracked,
// and its end is no close the host hears of. This program has a host folder of its own (its
// own folder, apart from the other plugin tests'), so it can break the settings there.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>

namespace {

using ShowMdiFormFn = void* (*)(void*, const unsigned char*, const unsigned char*, void (*)(int32_t), int32_t, void*, int32_t);
using NoArgFn = int32_t (*)();

std::vector<int32_t> g_notified;
void notify(int32_t tag) { g_notified.push_back(tag); }

bool billWindowLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("FormTovraBill"))
            return true;
    return false;
}

TEST(HostLink, AWindowWhoseStartUpFailedIsNeitherShownNorTrackedNorNotified)
{
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    QProcess prepare;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    prepare.setProcessEnvironment(env);
    prepare.start(qEnvironmentVariable("TOVRA_SOURCE_DIR") + QStringLiteral("/scripts/prepare-host-folder"),
                  {folder, qEnvironmentVariable("TOVRA_BINARY_DIR") + QStringLiteral("/apps/admin/tovra-admin")});
    ASSERT_TRUE(prepare.waitForFinished(120000));
    ASSERT_EQ(prepare.exitCode(), 0) << prepare.readAllStandardError().toStdString();

    QLibrary lib(QStringLiteral(TOVRA_PLUGIN_PATH));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto showMdiForm = reinterpret_cast<ShowMdiFormFn>(lib.resolve("ShowMdiForm"));
    auto showForm = reinterpret_cast<NoArgFn>(lib.resolve("ShowForm"));
    auto closeForm = reinterpret_cast<NoArgFn>(lib.resolve("CloseForm"));
    auto activeForm = reinterpret_cast<NoArgFn>(lib.resolve("ActiveForm"));
    ASSERT_TRUE(showMdiForm && showForm && closeForm && activeForm);
    QMainWindow host;
    auto* area = new QMdiArea;
    host.setCentralWidget(area);
    host.show();
    static const unsigned char empty[1] = {0};

    // A window that starts up is tied to the host: its end is told with the tag.
    ASSERT_NE(showMdiForm(qApp, empty, empty, &notify, 7, &host, 0), nullptr);
    closeForm();
    ASSERT_EQ(g_notified, std::vector<int32_t>{7});

    // Without Corvane.dat the start-up stops with an error.
    ASSERT_TRUE(QFile::rename(folder + "Corvane.dat", folder + "Corvane.dat.away"));
    struct PutBack {
        QString folder;
        ~PutBack() { QFile::rename(folder + "Corvane.dat.away", folder + "Corvane.dat"); }
    } putBack{folder};

    {
        SCOPED_TRACE("ShowForm");
        EXPECT_ANY_THROW(showForm());
        EXPECT_FALSE(billWindowLeft());
        EXPECT_EQ(g_notified, std::vector<int32_t>{7}) << "the host heard of a window it never had";
    }
    {
        SCOPED_TRACE("ShowMdiForm");
        EXPECT_ANY_THROW(showMdiForm(qApp, empty, empty, &notify, 8, &host, 0));
        EXPECT_FALSE(billWindowLeft());
        EXPECT_TRUE(area->subWindowList().isEmpty());
        EXPECT_EQ(g_notified, std::vector<int32_t>{7});
        EXPECT_EQ(activeForm(), 0);
        EXPECT_EQ(closeForm(), 0);
        EXPECT_EQ(g_notified, std::vector<int32_t>{7}) << "nothing is tracked";
    }
}

}  // namespace
