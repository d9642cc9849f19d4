#pragma once
// The few values that tie the one bill window of this library to the host that opened it: the
// window the host asked for, and the host's close notification with its tag.
//
// The host's application and screen objects are not kept: in one Qt process there is one
// application, the host's, and the MDI area the window opens in is found from the screen at
// the call. Nothing of the library's own needs setting aside or putting back at unload.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QMdiSubWindow;

namespace tovra {
class TFormTovraBill;
}

namespace tovra::plugin {

using HostCloseProc = void (*)(int32_t tag);

class HostLink {
public:
    // Creates the bill window; may throw, and whatever it throws reaches the host's call.
    using WindowFactory = std::function<TFormTovraBill*(QWidget* parent)>;

    explicit HostLink(WindowFactory factory);
    ~HostLink();

    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;

    // The host's application object is accepted for the host's sake and not used (see above).
    // A window whose creation or start-up fails is destroyed with the error, never shown and
    // never tracked, and its end tells the host nothing: the host never had it.
    QWidget* showMdiForm(QObject* hostApplication, HostCloseProc notify, int32_t tag, QWidget* hostScreen);
    bool showForm();  // true when the modal window ended with the modal result OK
    // Closes the tracked child window and destroys it, and ends the modal window of a ShowForm
    // under way (which ShowForm destroys as it returns). Called from inside a box of the
    // window, the child is hidden and untracked at once and destroyed once the command that
    // waited in the box has unwound.
    void closeForm();
    void activeForm();

    QWidget* formTovraBill() const;

private:
    // Ties a window that started up to the link: its destroy handler tells the host.
    void connectWindow(TFormTovraBill& form);
    void windowDestroyed(QWidget* window);

    WindowFactory m_factory;
    QPointer<TFormTovraBill> m_form;
    QPointer<QMdiSubWindow> m_subWindow;
    QPointer<TFormTovraBill> m_modal;  // the window of a ShowForm under way
    // A closed child still waiting for its command to unwind; destroyed with the link at the
    // latest, so that none outlives the library's code.
    QPointer<QWidget> m_ending;
    // Kept until the next ShowMdiForm; a modal window of ShowForm tells the same host.
    HostCloseProc m_notify = nullptr;
    int32_t m_tag = 0;
};

}  // namespace tovra::plugin
