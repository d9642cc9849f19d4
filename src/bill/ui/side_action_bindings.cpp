#include "bill/ui/side_action_bindings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

#include "bill/bill_form.h"
#include "bill/ui/window_keys.h"
#include "forms/base/toolbar.h"

namespace tovra {

void bindSideActions(bill::BillForm& form, QWidget* window, WindowKeys& keys)
{
    // Each runs its command of the table by the component name it is known by.
    const auto command = [&form](const QString& name) { return [&form, name] { form.command(name); }; };
    for (const char* name : {"Action1", "Action2", "N9", "MenuItem3"})
        if (auto* a = window->findChild<QAction*>(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, window, command(QString::fromLatin1(name)));
    for (const char* name : {"SpeedButton4", "bsSkinButton1"})
        if (auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            QObject::connect(b, &QAbstractButton::clicked, window, command(QString::fromLatin1(name)));

    // The side actions: the code and line menus, the top panel's menu, Ctrl+W, the project
    // pick, the accounts-date change and the bill copy. What is being typed into the grid or
    // a box is handed over first, as a record command does.
    const auto committed = [&form, &keys](const QString& name) {
        return [&form, &keys, name] {
            if (keys.commitPending())
                form.command(name);
        };
    };
    for (const char* name : {"MenuItem1", "MenuItem2", "N1", "N10", "Action4", "bsSkinDBButtonEdit1Button"})
        if (auto* a = window->findChild<QAction*>(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, window, committed(QString::fromLatin1(name)));
    // Deleting and cancelling drop what is being typed.
    for (const char* name : {"N2", "N3"})
        if (auto* a = window->findChild<QAction*>(QString::fromLatin1(name)))
            QObject::connect(a, &QAction::triggered, window, command(QString::fromLatin1(name)));
    // The bill copy copies the bill as shown; the accounts-date change reads the box's text
    // itself, since handing it to the field would start editing the bill.
    for (const char* name : {"bsSkinButton2", "SpeedButton5"})
        if (auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            QObject::connect(b, &QAbstractButton::clicked, window, command(QString::fromLatin1(name)));
    if (auto* accDate = window->findChild<QLineEdit*>(QStringLiteral("bsSkinDBDateEdit2")))
        form.headerActions().setShownAccountsDate([accDate] { return accDate->text(); });
    if (auto* copy = window->findChild<QAbstractButton*>(QStringLiteral("bsSkinButton2"))) {
        const auto follow = [&form, copy] {
            copy->setEnabled(form.commands().enabled(QStringLiteral("bsSkinButton2")));
        };
        QObject::connect(&form, &bill::BillForm::modelChanged, copy, follow);
        follow();
    }
}

CompanionFeed::CompanionFeed(bill::BillForm& form, QWidget* window, CommandRunner run)
    : m_form(form)
    , m_run(std::move(run))
    , m_topPanel(window->findChild<QWidget*>(QStringLiteral("bsSkinPanel1")))
    , m_closeButton(window->findChild<QWidget*>(QString::fromLatin1(toolButton(ToolButton::Close).objectName)))
{
    if (m_topPanel)
        m_topPanel->setMouseTracking(true);
    qApp->installEventFilter(this);
}

bool CompanionFeed::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::Enter && type != QEvent::MouseButtonPress)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    bill::ExternalPrograms& programs = m_form.externalPrograms();
    if (type == QEvent::MouseButtonPress) {
        if (w == m_closeButton)
            m_run([&programs] { programs.SpeedButtonNMouseDown(); });
        return false;
    }
    if (!m_topPanel || (w != m_topPanel && !m_topPanel->isAncestorOf(w)))
        return false;
    // Every move would rewrite the clipboard for each pixel; a few times a second is as good.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (type == QEvent::MouseMove && now - m_lastPanelFeed < 250)
        return false;
    m_lastPanelFeed = now;
    m_run([&programs] { programs.bsSkinPanel1MouseMove(); });
    return false;
}

}  // namespace tovra
