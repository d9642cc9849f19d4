#pragma once
// The bill window's keyboard and focus: the function keys and the shortcuts Ctrl+P … Ctrl+F1
// (ActionNew … ActionPrint, Action1 … Action5), Enter and Tab along the line grid, Ctrl+Enter
// for the button of its cell, Enter and
// Esc through the header's and the footer's boxes, the bill-date entry's leaving, the typing
// handed over before a command, and the keyboard kept in the window. What a key does is the
// logic's (the command table, bill::GridKeys); this only sees where it starts and where the
// focus goes next.
#include <QElapsedTimer>
#include <QObject>

#include "forms/base/toolbar.h"
#include "platform/widgets/db_controls.h"
#include "platform/widgets/scan_burst.h"

class QKeyEvent;
class QLineEdit;
class QTimer;
class QWidget;

namespace tovra {

namespace bill {
class BillForm;
}
class DbGrid;
class DbMemo;

class WindowKeys : public QObject {
public:
    // The controls whose keys have their own rules; all are the window's.
    struct Controls {
        DbGrid* bsSkinDBGrid1 = nullptr;
        DbMemo* bsSkinDBMemo1 = nullptr;
        QLineEdit* MaskEdit1 = nullptr;
    };

    // Adds the key actions to window and watches the application's keys and focus for it;
    // form and window must outlive this object.
    WindowKeys(QWidget* window, bill::BillForm& form, CommandRunner run, const Controls& controls);
    ~WindowKeys() override;
    WindowKeys(const WindowKeys&) = delete;
    WindowKeys& operator=(const WindowKeys&) = delete;

    // Hands over what the clerk typed into the focused control before a command that finishes
    // the record; false when that was refused.
    bool commitPending();
    // The same before a toolbar command: only those that finish the record take the typing
    // along. False when the command must not run.
    bool readyFor(ToolButton button);
    // A program the bill started has ended: its window took the keyboard, and without a window
    // manager no one hands it back.
    void programEnded() { modalWindowClosed(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    // Inside a host's MDI area the sub-window's own menu binds keys of this window's commands
    // (Ctrl+W closes it there): the window's commands keep those keys, and closing stays on the
    // sub-window's close box and the toolbar's 關閉.
    void takeKeysFromSubWindow();
    // A modal window of this process closed (a dialog of the bill, a sibling module's form):
    // the keyboard comes back here, where it was before, when the window system hands it to
    // nobody (as it does without a window manager) and this window is the host's current child.
    void modalWindowClosed();
    void pressKey(int functionKey);
    bool inGrid(const QWidget* w) const;
    // The next (or, backwards, the previous) control in tab order that takes the keyboard.
    bool moveFocusOnEnter(QWidget* from, bool forward = true);

    // Ctrl+Enter in the line grid: the button of the current cell, when it has one (the code's
    // menu, the unit menu, the price update, the barcode update); true when it had.
    bool pressCellButton();
    // Enter, Tab or a typed key in the line grid; true when the key was used up.
    bool bsSkinDBGrid1KeyPress(QKeyEvent* event);
    // Enter and Esc in the header's and the footer's boxes; true when the key was used up.
    bool headerKeyPress(QWidget* w, QKeyEvent* event);
    // A key in the line grid outside the code cell, read as part of a possible scan: true when
    // it was used up (held back, or the Enter that ended a scan).
    bool burstKey(QKeyEvent* event);
    // Characters held back that were typing after all go on where the keyboard is now.
    void replayTyping(const QString& text);
    // A scan outside the code cell: it starts the next line, or fills the code of a line
    // without a product, as if typed into the code cell.
    void scanIntoCode(const QString& code);
    // Ctrl+F1: the product module from the lines, the provider module from a header lookup
    // combo; elsewhere nothing.
    void Action5Execute();
    // Focus left the bill-date entry; a refusal brings it back.
    void MaskEdit1Exit();

    QWidget* m_window;
    bill::BillForm& m_form;
    CommandRunner m_run;
    Controls m_controls;
    bool m_leavingMaskEdit1 = false;
    ScanBurst m_burst;
    QElapsedTimer m_burstClock;
    QTimer* m_burstTimer = nullptr;  // hands on what was held once no key follows in time
    bool m_replaying = false;  // keys this object sends itself skip the burst reading
};

}  // namespace tovra
