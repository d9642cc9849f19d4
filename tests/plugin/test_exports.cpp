// The host link, driven through the real Tovra.so loaded the way a host ERP loads it.
// CTest runs every case in a process of its own, so each starts with a freshly loaded library.
#include <QApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "support/host_folder.h"

namespace {

using ShowMdiFormFn = void* (*)(void*, const unsigned char*, const unsigned char*, void (*)(int32_t), int32_t, void*,
                                int32_t);
using NoArgFn = int32_t (*)();

std::vector<int32_t> g_notified;
void notify(int32_t tag) { g_notified.push_back(tag); }

class Exports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window opens on the host folder, which is this program's folder. Under CTest
        // the fixture test plugin_host_folder has made its settings files and its embedded
        // database, and CTest lets one case at a time use them; run by hand, the first case
        // makes what is missing.
        const QString folder = QCoreApplication::applicationDirPath();
        if (!hostFolderReady(folder)) {
            ASSERT_TRUE(tovra::test::prepareHostFolder(folder));
        }

        g_notified.clear();
        lib.setFileName(QStringLiteral(TOVRA_PLUGIN_PATH));
        ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
        showMdiForm = reinterpret_cast<ShowMdiFormFn>(lib.resolve("ShowMdiForm"));
        showForm = reinterpret_cast<NoArgFn>(lib.resolve("ShowForm"));
        closeForm = reinterpret_cast<NoArgFn>(lib.resolve("CloseForm"));
        activeForm = reinterpret_cast<NoArgFn>(lib.resolve("ActiveForm"));
        ASSERT_TRUE(showMdiForm && showForm && closeForm && activeForm);
        host.setCentralWidget(area = new QMdiArea);
        host.resize(1024, 768);
        host.show();
    }

    static bool hostFolderReady(const QString& folder)
    {
        for (const char* f : {"Data/POSDATA.GDB", "Power.dat", "Corvane.dat", "Corvane.ini", "Bill.ini"})
            if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(f)))
                return false;
        return true;
    }

    QWidget* open(int32_t tag, void (*proc)(int32_t) = &notify)
    {
        static const unsigned char empty[1] = {0};
        return static_cast<QWidget*>(showMdiForm(qApp, empty, empty, proc, tag, &host, 0));
    }

    // Closes the modal window of ShowForm as soon as its loop runs.
    static void closeModalSoon()
    {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("FormTovraBill") && w->isVisible())
                    w->close();
        });
    }

    QLibrary lib;
    ShowMdiFormFn showMdiForm = nullptr;
    NoArgFn showForm = nullptr, closeForm = nullptr, activeForm = nullptr;
    QMainWindow host;
    QMdiArea* area = nullptr;
};

TEST_F(Exports, ShowMdiFormOpensAChildAtTenTenInFront)
{
    QWidget* form = open(7);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), "FormTovraBill");
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), area);
    EXPECT_EQ(sub->pos(), QPoint(10, 10));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(area->activeSubWindow(), sub);
    EXPECT_EQ(activeForm(), 0);
    EXPECT_TRUE(g_notified.empty());
}

TEST_F(Exports, UserCloseNotifiesOnceWithTheTagAndUntracksTheWindow)
{
    QWidget* form = open(42);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    sub->close();  // the clerk's close box
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(g_notified, std::vector<int32_t>{42});
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(closeForm(), 0);
    EXPECT_EQ(activeForm(), 0);
    EXPECT_EQ(g_notified, std::vector<int32_t>{42});
}

TEST_F(Exports, CloseFormDestroysAtOnceAndNotifiesOnce)
{
    open(-5);
    EXPECT_EQ(closeForm(), 0);
    EXPECT_EQ(g_notified, std::vector<int32_t>{-5});
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(closeForm(), 0);
    EXPECT_EQ(g_notified, std::vector<int32_t>{-5});
}

// Answers every message box that comes up with Enter, keeping its text.
struct BoxAnswerer {
    QStringList texts;
    QTimer timer;
    BoxAnswerer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        timer.start(100);
    }
};

// A bill being edited: the clerk's close box asks, and Enter answers No, keeping the window;
// the host's CloseForm asks nothing, the window goes at once.
TEST_F(Exports, OnlyTheClerksCloseAsksAboutABillBeingEdited)
{
    QWidget* form = open(9);
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_NE(sub, nullptr);
    QApplication::setActiveWindow(&host);
    form->setFocus();
    QTest::keyClick(form, Qt::Key_F5);
    auto* save = form->findChild<QToolButton*>(QStringLiteral("dbSBtnSave"));
    ASSERT_TRUE(save && save->isEnabled()) << "a new bill";

    BoxAnswerer boxes;
    sub->close();  // the clerk's close box
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("單據尚未存檔,關閉視窗將放棄編輯中的資料,確定關閉?")});
    EXPECT_TRUE(form->isVisible()) << "Enter is No: the window stays";
    EXPECT_TRUE(g_notified.empty());

    boxes.texts.clear();
    EXPECT_EQ(closeForm(), 0);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_EQ(g_notified, std::vector<int32_t>{9});
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(Exports, CloseAndActiveWithoutAWindowDoNothing)
{
    EXPECT_EQ(closeForm(), 0);
    EXPECT_EQ(activeForm(), 0);
    EXPECT_TRUE(g_notified.empty());
}

TEST_F(Exports, NullNotifyIsAllowed)
{
    open(3, nullptr);
    EXPECT_EQ(closeForm(), 0);
    EXPECT_TRUE(g_notified.empty());
}

TEST_F(Exports, ShowFormWithoutShowMdiFormNotifiesNobodyAndReturnsZero)
{
    closeModalSoon();
    EXPECT_EQ(showForm(), 0);
    EXPECT_TRUE(g_notified.empty());
}

TEST_F(Exports, ShowFormAfterShowMdiFormCallsTheStoredNotifyWithTheOldTag)
{
    open(11);
    EXPECT_EQ(closeForm(), 0);
    ASSERT_EQ(g_notified, std::vector<int32_t>{11});
    closeModalSoon();
    EXPECT_EQ(showForm(), 0);
    EXPECT_EQ(g_notified, (std::vector<int32_t>{11, 11}));
}

TEST_F(Exports, ModalWindowEndingDoesNotUntrackTheMdiChild)
{
    open(1);
    closeModalSoon();
    EXPECT_EQ(showForm(), 0);
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(closeForm(), 0);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(Exports, TextArgumentsOfAnyLengthAndArgumentSevenHaveNoEffect)
{
    for (int len : {0, 1, 128, 255}) {
        std::vector<unsigned char> text(256, 'x');
        text[0] = static_cast<unsigned char>(len);
        for (int i = 1; i <= len; ++i)
            text[i] = static_cast<unsigned char>(0x80 + i % 0x7f);  // any single-byte characters
        QWidget* form = static_cast<QWidget*>(
            showMdiForm(qApp, text.data(), text.data(), &notify, len, &host, len == 0 ? INT32_MIN : -1));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(closeForm(), 0);
    }
    EXPECT_EQ(g_notified, (std::vector<int32_t>{0, 1, 128, 255}));
}

TEST_F(Exports, ScreenWithoutAnMdiAreaIsAnErrorForTheCaller)
{
    QMainWindow bare;
    static const unsigned char empty[1] = {0};
    EXPECT_ANY_THROW(showMdiForm(qApp, empty, empty, &notify, 1, &bare, 0));
    EXPECT_TRUE(g_notified.empty());
}

}  // namespace
