#pragma once
// The window's side of the side actions and the external programs: the menu items, shortcuts
// and buttons that run them by their component names, the bill copy's enabled state, the
// accounts date as the box shows it, and the companion feed from the mouse. Bindings only; what
// they run is the bill's logic.
#include <QObject>

#include "platform/widgets/db_controls.h"

class QWidget;

namespace tovra {

namespace bill {
class BillForm;
}
class WindowKeys;

// Once the window's controls, menus and key actions exist. form and keys must outlive the
// window's controls.
void bindSideActions(bill::BillForm& form, QWidget* window, WindowKeys& keys);

// The mouse over the top panel bsSkinPanel1 and a press on the close button feed the
// companion program, wherever in the panel the mouse is: it watches the application's mouse.
// The window holds it and lets it go before the logic.
class CompanionFeed : public QObject {
public:
    CompanionFeed(bill::BillForm& form, QWidget* window, CommandRunner run);
    CompanionFeed(const CompanionFeed&) = delete;
    CompanionFeed& operator=(const CompanionFeed&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bill::BillForm& m_form;
    CommandRunner m_run;
    QWidget* m_topPanel;
    QWidget* m_closeButton;
    qint64 m_lastPanelFeed = 0;
};

}  // namespace tovra
