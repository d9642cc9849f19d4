#pragma once
// The few values that tie the one bill window of this library to the host that opened it.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QMdiSubWindow;

namespace tovra::plugin {

using HostCloseProc = void (*)(int32_t tag);

// The library's notion of "the application" and "the screen": the owner of new windows and the
// main window they open inside. At load they are the library's own (whatever the process had);
// ShowMdiForm puts the host's in place; unload puts the library's own back, so that nothing of
// the host's is released by the library's teardown.
class HostLink {
public:
    // Creates the bill window; may throw, and whatever it throws reaches the host's call.
    using WindowFactory = std::function<QWidget*(QWidget* parent)>;

    explicit HostLink(WindowFactory factory);
    ~HostLink();

    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    QWidget* showMdiForm(QObject* hostApplication, HostCloseProc notify, int32_t tag, QWidget* hostScreen);
    bool showForm();  // true when the modal window ended with the modal result OK
    void closeForm();
    void activeForm();

    // Called from the bill window's destroy handler, whichever way it goes.
    void windowDestroyed(QWidget* window);

    // Puts the library's own application and screen back (library unload).
    void restoreModuleObjects();

    QWidget* formTovraBill() const { return m_form.data(); }
    QObject* application() const { return m_application; }
    QWidget* screen() const { return m_screen; }
    HostCloseProc hostCloseNotify() const { return m_notify; }
    int32_t hostTag() const { return m_tag; }

private:
    WindowFactory m_factory;
    QPointer<QWidget> m_form;
    QPointer<QMdiSubWindow> m_subWindow;
    HostCloseProc m_notify = nullptr;
    int32_t m_tag = 0;
    QObject* m_application = nullptr;
    QWidget* m_screen = nullptr;
    QObject* m_moduleApplication = nullptr;
    QWidget* m_moduleScreen = nullptr;
};

}  // namespace tovra::plugin
