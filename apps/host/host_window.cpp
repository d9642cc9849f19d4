#include "host_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <exception>

HostWindow* HostWindow::s_host = nullptr;

namespace {

// The size the demo opens at where the screen has room, and what a window manager's frame
// takes around it at most: a title bar above, borders around.
constexpr QSize kRoomy(1280, 800);
constexpr QMargins kFrame(8, 32, 8, 8);

}  // namespace

HostWindow::HostWindow(QWidget* parent) : QMainWindow(parent)
{
    s_host = this;
    setWindowTitle(QStringLiteral("零售 ERP 示範主程式"));
    m_area = new QMdiArea(this);
    setCentralWidget(m_area);

    auto* menu = menuBar()->addMenu(QStringLiteral("作業(&W)"));
    // No shortcut of the host's own: the bill window's keys (Ctrl+R is its cost recomputation)
    // are the clerk's while it is open, and a key two windows claim does nothing in either.
    auto* open = menu->addAction(QStringLiteral("進貨作業(&R)"));
    connect(open, &QAction::triggered, this, [this] { openBillWindow(); });
    auto* close = menu->addAction(QStringLiteral("關閉進貨作業"));
    connect(close, &QAction::triggered, this, [this] {
        if (m_closeForm)
            m_closeForm();
    });
    menu->addSeparator();
    auto* quit = menu->addAction(QStringLiteral("結束(&X)"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    statusBar()->showMessage(QStringLiteral("就緒"));
    resize(kRoomy);
}

void HostWindow::showOnScreen()
{
    const QRect free = screen()->availableGeometry();
    const QRect room = free.marginsRemoved(kFrame);
    if (room.width() >= kRoomy.width() && room.height() >= kRoomy.height()) {
        setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, kRoomy, room));
        show();
        return;
    }
    setGeometry(free);
    showMaximized();
}

HostWindow::~HostWindow()
{
    // Close the module's window while the module is still loaded.
    if (m_closeForm)
        m_closeForm();
    s_host = nullptr;
}

void HostWindow::closeAllAndQuit()
{
    if (m_closeForm)
        m_closeForm();
    m_area->closeAllSubWindows();
    m_quitting = true;
    close();
    QCoreApplication::quit();
}

void HostWindow::closeEvent(QCloseEvent* event)
{
    if (!m_quitting) {
        m_area->closeAllSubWindows();
        // A closed window may wait for its deletion in the list; one still shown refused.
        const QList<QMdiSubWindow*> left = m_area->subWindowList();
        if (std::any_of(left.begin(), left.end(), [](QMdiSubWindow* w) { return w->isVisible(); })) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

void HostWindow::hostCloseNotify(int32_t tag)
{
    if (!s_host)
        return;
    ++s_host->m_closeNotifications;
    s_host->statusBar()->showMessage(QStringLiteral("進貨作業視窗已關閉（標記 %1）").arg(tag));
}

bool HostWindow::loadModule()
{
    if (m_module.isLoaded())
        return true;
    // By full path from the host's own folder, never through a library search path.
    const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("Tovra.so");
    m_module.setFileName(path);
    if (!m_module.load()) {
        QMessageBox::critical(this, windowTitle(),
                              QStringLiteral("無法載入模組 %1\n%2").arg(path, m_module.errorString()));
        return false;
    }
    m_showMdiForm = reinterpret_cast<ShowMdiFormFn>(m_module.resolve("ShowMdiForm"));
    m_closeForm = reinterpret_cast<NoArgFn>(m_module.resolve("CloseForm"));
    m_activeForm = reinterpret_cast<NoArgFn>(m_module.resolve("ActiveForm"));
    if (!m_showMdiForm || !m_closeForm || !m_activeForm) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("模組 %1 缺少必要的匯出函式").arg(path));
        m_module.unload();
        m_showMdiForm = nullptr;
        m_closeForm = m_activeForm = nullptr;
        return false;
    }
    return true;
}

bool HostWindow::openBillWindow()
{
    if (!loadModule())
        return false;
    // The host tracks one window of the module; asking again brings it to the front.
    for (auto* sub : m_area->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == QLatin1String("FormTovraBill")) {
            m_activeForm();
            return true;
        }
    }
    static const unsigned char emptyShortString[1] = {0};
    const int32_t tag = m_nextTag++;
    try {
        m_showMdiForm(qApp, emptyShortString, emptyShortString, &HostWindow::hostCloseNotify, tag, this, 0);
        statusBar()->showMessage(QStringLiteral("已開啟進貨作業（標記 %1）").arg(tag));
        // For scripts driving the demo: the window is open and takes keys from now on.
        std::printf("tovra-host: bill window open\n");
        std::fflush(stdout);
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(this, windowTitle(), QStringLiteral("開啟進貨作業時發生未知錯誤"));
    }
    return false;
}
