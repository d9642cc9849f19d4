#include "platform/widgets/keyboard_focus.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace tovra {

namespace {

const char* const kKeeperName = "tovraKeyboardFocusKeeper";

class FocusKeeper : public QObject {
public:
    explicit FocusKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(QString::fromLatin1(kKeeperName));
        window->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now != m_window && m_window->isAncestorOf(now))
                m_last = now;
        });
    }

    // The window is where the keys should go: it is visible, and no other MDI child of its
    // area is the active one.
    bool isCurrent() const
    {
        if (!m_window->isVisible())
            return false;
        auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
        return !sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
    }

    void putFocusInside()
    {
        const QWidget* focus = m_window->window()->focusWidget();
        if (focus == m_window.data() || (focus && m_window->isAncestorOf(focus) && focus->isVisible()))
            return;
        if (m_last && m_last->isVisible() && m_last->isEnabled() && m_last->window() == m_window->window())
            m_last->setFocus(Qt::ActiveWindowFocusReason);
        else
            m_window->setFocus(Qt::ActiveWindowFocusReason);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Sent to every widget of a top-level as it becomes active; the application gives the
        // focus to the top-level's focus widget right after, which is then the one set here.
        if (watched == m_window && event->type() == QEvent::WindowActivate && isCurrent())
            putFocusInside();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_last;
};

FocusKeeper* keeperOf(QWidget* window)
{
    return window->findChild<FocusKeeper*>(QString::fromLatin1(kKeeperName), Qt::FindDirectChildrenOnly);
}

}  // namespace

void holdKeyboardFocus(QWidget* window)
{
    if (window && !keeperOf(window))
        new FocusKeeper(window);
}

void takeKeyboardFocus(QWidget* window)
{
    if (!window || !window->isVisible())
        return;
    QWidget* top = window->window();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    if (FocusKeeper* keeper = keeperOf(window))
        keeper->putFocusInside();
    else if (!window->isAncestorOf(top->focusWidget()) && top->focusWidget() != window)
        window->setFocus(Qt::ActiveWindowFocusReason);
    top->activateWindow();
}

}  // namespace tovra
