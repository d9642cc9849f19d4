// A bill window whose start-up fails, opened through the real Tovra.so: the error reaches the
// host's call, and nothing of that window is tied to the host. It is not shown, not tracked,
// and its end is no close the host hears of. This program has a host folder of its own (its
// own folder, apart from the other plugin tests'), so it can break the settings there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/files/ini_file.h"
#include "support/host_folder.h"

namespace {

using ShowMdiFormFn = void* (*)(void*, const unsigned char*, const unsigned char*, void (*)(int32_t), int32_t, void*,
                                int32_t);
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
    ASSERT_TRUE(tovra::test::prepareHostFolder(folder));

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

// The demo host stopped by a signal ends as when the clerk quits it: its windows close (the
// bill window writes its settings) and it exits normally; also while a box of the bill window
// is open, its signal handling then running inside the box's loop (a clerk without the right
// to view the window is told so in a box a second after it opened).
TEST(DemoHost, TermAndIntCloseTheWindowsAndQuit)
{
    const struct {
        const char* name;
        bool boxOpen;
    } cases[] = {{"no box", false}, {"a box open", true}};
    for (const auto& c : cases)
        for (const int sig : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(std::string(c.name) + (sig == SIGTERM ? ", SIGTERM" : ", SIGINT"));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString folder = dir.path() + QLatin1Char('/');
            // The host loads the module from its own folder: both go into the host folder.
            ASSERT_TRUE(QFile::copy(QStringLiteral(TOVRA_HOST_PATH), folder + "tovra-host"));
            ASSERT_TRUE(QFile::copy(QStringLiteral(TOVRA_PLUGIN_PATH), folder + "Tovra.so"));
            ASSERT_TRUE(tovra::test::prepareHostFolder(folder));
            ASSERT_TRUE(QFile::remove(folder + "Bill.ini"));
            if (c.boxOpen) {
                QProcess admin;
                admin.start(QStringLiteral(TOVRA_ADMIN_PATH),
                            {"cds", "set", folder + "Power.dat", "0", "S_BROWSE", "0"});
                ASSERT_TRUE(admin.waitForFinished(30000));
                ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
            }

            QProcess host;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            host.setProcessEnvironment(env);
            host.start(folder + "tovra-host");
            ASSERT_TRUE(host.waitForStarted());
            QByteArray out;
            while (!out.contains("bill window open") && host.waitForReadyRead(60000))
                out += host.readAllStandardOutput();
            ASSERT_TRUE(out.contains("bill window open")) << host.readAllStandardError().toStdString();
            if (c.boxOpen) {
                // The box is written to the log just before it shows; the signal is read only
                // once an event loop runs, that is in the box's.
                QElapsedTimer waited;
                waited.start();
                auto logged = [&] {
                    QFile log(folder + "Tovra.log");
                    return log.open(QIODevice::ReadOnly) &&
                        QString::fromUtf8(log.readAll()).contains(QStringLiteral("權限不足"));
                };
                while (!logged() && waited.elapsed() < 20000)
                    QThread::msleep(50);
                ASSERT_TRUE(logged()) << "the box did not come up";
                QThread::msleep(200);
            }

            ::kill(pid_t(host.processId()), sig);
            ASSERT_TRUE(host.waitForFinished(30000)) << "still running after the signal";
            EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
            EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
            ASSERT_TRUE(QFile::exists(folder + "Bill.ini")) << "the bill window's close handler did not run";
            tovra::files::IniFile ini;
            ini.load(folder + "Bill.ini");
            EXPECT_FALSE(ini.value("FormTovraBill", "PID_CLASS").isEmpty());
        }
}

}  // namespace
