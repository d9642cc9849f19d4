#pragma once
// The demo host: an MDI main window that loads the module as a host ERP does.
#include <QLibrary>
#include <QMainWindow>
#include <cstdint>

class QMdiArea;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(QWidget* parent = nullptr);
    ~HostWindow() override;

    // Shows the main window on the screen it opens on: 1280x800 where the screen's free area
    // holds that with a window frame around it, else the whole free area, maximized, so that
    // a window manager keeps the frame on the screen too.
    void showOnScreen();
    // Loads the module from the host's own folder (once) and opens the bill window in the MDI area.
    bool openBillWindow();
    QMdiArea* mdiArea() const { return m_area; }
    // Stopped from outside: closes the bill window as a host does (CloseForm: no question, its
    // close handler writes Bill.ini), every other MDI window, then the main window, and ends
    // the event loop.
    void closeAllAndQuit();
    int closeNotifications() const { return m_closeNotifications; }

protected:
    // The clerk quits: each MDI window is closed as the clerk would close it, and the host stays
    // when one of them stays (the bill window asks while a bill is being edited).
    void closeEvent(QCloseEvent* event) override;

private:
    static void hostCloseNotify(int32_t tag);
    bool loadModule();

    using ShowMdiFormFn = void* (*)(void*, const unsigned char*, const unsigned char*, void (*)(int32_t), int32_t,
                                    void*, int32_t);
    using NoArgFn = int32_t (*)();

    QMdiArea* m_area = nullptr;
    QLibrary m_module;
    ShowMdiFormFn m_showMdiForm = nullptr;
    NoArgFn m_closeForm = nullptr;
    NoArgFn m_activeForm = nullptr;
    int m_closeNotifications = 0;
    bool m_quitting = false;
    int32_t m_nextTag = 1;
    static HostWindow* s_host;
};
