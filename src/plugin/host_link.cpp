#include "plugin/host_link.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <stdexcept>

#include "bill/ui/form_tovra_bill.h"
#include "platform/widgets/keyboard_focus.h"

namespace tovra::plugin {

namespace {

QMdiArea* mdiAreaOf(QWidget* screen)
{
    if (!screen)
        return nullptr;
    if (auto* area = qobject_cast<QMdiArea*>(screen))
        return area;
    if (auto* main = qobject_cast<QMainWindow*>(screen))
        if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget()))
            return area;
    return screen->findChild<QMdiArea*>();
}

}  // namespace

HostLink::HostLink(WindowFactory factory) : m_factory(std::move(factory)) { }

HostLink::~HostLink()
{
    // A window that outlives its link (a test's, or one left at unload) must not call back.
    if (m_form)
        m_form->setDestroyNotify(nullptr);
    if (m_ending && QCoreApplication::instance()) {
        if (auto* form = qobject_cast<TFormTovraBill*>(m_ending.data()))
            form->setDestroyNotify(nullptr);
        else if (auto* inner = m_ending->findChild<TFormTovraBill*>())
            inner->setDestroyNotify(nullptr);
        delete m_ending.data();
    }
}

QWidget* HostLink::formTovraBill() const { return m_form.data(); }

void HostLink::connectWindow(TFormTovraBill& form)
{
    form.setDestroyNotify([this](QWidget* w) { windowDestroyed(w); });
}

QWidget* HostLink::showMdiForm(QObject* /*hostApplication*/, HostCloseProc notify, int32_t tag, QWidget* hostScreen)
{
    m_notify = notify;
    m_tag = tag;

    QMdiArea* area = mdiAreaOf(hostScreen);
    if (!area)
        throw std::runtime_error("The host's main window has no MDI area to open the window in");

    // The start-up runs here, before the window is shown, so that its errors reach the host's
    // call; a window whose start-up failed is destroyed with them.
    std::unique_ptr<TFormTovraBill> created(m_factory(nullptr));
    created->startUp(TFormTovraBill::HeaderDisplay::AfterFirstPaint);
    TFormTovraBill* form = created.release();
    connectWindow(*form);
    m_form = form;
    auto* sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_subWindow = sub;
    sub->move(10, 10);
    // Its function keys work only with the keyboard inside it: at once, and again whenever
    // the host's window comes back to the front with this child active.
    holdKeyboardFocus(form);
    sub->show();
    if (m_form) {
        area->setActiveSubWindow(sub);
        sub->raise();
        takeKeyboardFocus(form);
    }
    return m_form.data();
}

bool HostLink::showForm()
{
    std::unique_ptr<TFormTovraBill> form(m_factory(nullptr));
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setWindowModality(Qt::ApplicationModal);
    // Errors reach the caller; the window goes with them, unconnected.
    form->startUp(TFormTovraBill::HeaderDisplay::AfterFirstPaint);
    connectWindow(*form);
    m_modal = form.get();
    QEventLoop loop;
    QObject::connect(form.get(), &TFormTovraBill::closed, &loop, &QEventLoop::quit);
    holdKeyboardFocus(form.get());
    form->show();
    takeKeyboardFocus(form.get());
    if (form->isVisible())
        loop.exec();
    return form->modalResult() == TFormTovraBill::ModalOk;  // destroyed here, however the loop ended
}

void HostLink::closeForm()
{
    if (m_modal)
        m_modal->closeForHost();  // its loop ends; ShowForm destroys it once back there
    if (!m_form)
        return;
    QPointer<TFormTovraBill> form = m_form;
    QPointer<QWidget> top = m_subWindow ? static_cast<QWidget*>(m_subWindow.data()) : form.data();
    m_form.clear();
    form->closeForHost();  // the close handler stores the window's settings
    if (!top)
        return;
    if (!form || !form->boxesLeaving()) {
        delete top.data();
        return;
    }
    // A command of the window waits in a box whose loop runs below this call, and the box is
    // the window's child: the window goes once that command has unwound. Until then it is
    // hidden, and a close of the host's area only hides it again.
    top->setAttribute(Qt::WA_DeleteOnClose, false);
    top->hide();
    m_ending = top;
    form->whenBoxesGone([top] {
        if (top)
            top->deleteLater();
    });
}

void HostLink::activeForm()
{
    if (!m_form)
        return;
    QWidget* top = m_subWindow ? static_cast<QWidget*>(m_subWindow.data()) : static_cast<QWidget*>(m_form.data());
    if (m_subWindow && m_subWindow->mdiArea())
        m_subWindow->mdiArea()->setActiveSubWindow(m_subWindow);
    top->raise();
    takeKeyboardFocus(m_form);
}

void HostLink::windowDestroyed(QWidget* window)
{
    // A modal window of ShowForm is not the tracked child; its end must not untrack that one.
    if (m_form.data() == window)
        m_form.clear();
    if (m_notify)
        m_notify(m_tag);
}

}  // namespace tovra::plugin
