#include "plugin/host_link.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <stdexcept>

#include "bill/ui/form_tovra_bill.h"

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

HostLink::HostLink(WindowFactory factory)
    : m_factory(std::move(factory))
    , m_application(QCoreApplication::instance())
    , m_moduleApplication(QCoreApplication::instance())
{
}

HostLink::~HostLink()
{
    restoreModuleObjects();
}

QWidget* HostLink::showMdiForm(QObject* hostApplication, HostCloseProc notify, int32_t tag, QWidget* hostScreen)
{
    m_application = hostApplication;
    m_screen = hostScreen;
    m_notify = notify;
    m_tag = tag;

    QMdiArea* area = mdiAreaOf(hostScreen);
    if (!area)
        throw std::runtime_error("The host's main window has no MDI area to open the window in");

    // The start-up runs here, before the window is shown, so that its errors reach the host's
    // call; a window whose start-up failed is destroyed with them.
    std::unique_ptr<QWidget> created(m_factory(nullptr));
    if (auto* bill = qobject_cast<TFormTovraBill*>(created.get()))
        bill->startUp();
    QWidget* form = created.release();
    m_form = form;
    auto* sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_subWindow = sub;
    sub->move(10, 10);
    sub->show();
    if (m_form) {
        area->setActiveSubWindow(sub);
        sub->raise();
    }
    return m_form.data();
}

bool HostLink::showForm()
{
    std::unique_ptr<QWidget> form(m_factory(nullptr));
    auto* bill = qobject_cast<TFormTovraBill*>(form.get());
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->setWindowModality(Qt::ApplicationModal);
    if (bill)
        bill->startUp();  // errors reach the caller; the window goes with them
    QEventLoop loop;
    QObject::connect(bill, &TFormTovraBill::closed, &loop, &QEventLoop::quit);
    form->show();
    if (form->isVisible())
        loop.exec();
    const bool ok = bill && bill->modalResult() == TFormTovraBill::ModalOk;
    return ok;  // the window is destroyed here, however the loop ended
}

void HostLink::closeForm()
{
    if (!m_form)
        return;
    QPointer<QWidget> form = m_form;
    QPointer<QMdiSubWindow> sub = m_subWindow;
    form->close();  // the close handler stores the window's settings
    if (sub)
        delete sub.data();
    else if (form)
        delete form.data();
    m_form.clear();
}

void HostLink::activeForm()
{
    if (!m_form)
        return;
    QWidget* top = m_subWindow ? static_cast<QWidget*>(m_subWindow.data()) : m_form.data();
    if (m_subWindow && m_subWindow->mdiArea())
        m_subWindow->mdiArea()->setActiveSubWindow(m_subWindow);
    top->raise();
    top->activateWindow();
    m_form->setFocus();
}

void HostLink::windowDestroyed(QWidget* window)
{
    // A modal window of ShowForm is not the tracked child; its end must not untrack that one.
    if (m_form.data() == window)
        m_form.clear();
    if (m_notify)
        m_notify(m_tag);
}

void HostLink::restoreModuleObjects()
{
    m_application = m_moduleApplication;
    m_screen = m_moduleScreen;
}

}  // namespace tovra::plugin
