#pragma once
// Small makers of the bill window's controls, shared by its panels: captions, icon buttons, menu
// items, widths in characters, and the header's lookup combos.
#include <QIcon>
#include <QString>
#include <QStyle>
#include <QVector>
#include <functional>

#include "platform/widgets/db_controls.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace tovra {

namespace bill {
class BillForm;
}

// What every panel builder is handed.
struct PanelContext {
    bill::BillForm& form;
    // The window's command boundary, for the bound controls.
    CommandRunner run;
    // The window: the owner of the menus and the context of the connections.
    QWidget* window;
};

QLabel* caption(const QString& name, const QString& text, QWidget* parent);
// The style's small picture, not its full icon: the icon decodes every size it has each time it
// is asked for, the picture comes from the process's pixmap cache after the first window.
QIcon smallIcon(const QWidget* w, QStyle::StandardPixmap which);
QToolButton* iconButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent);
QAction* menuItem(QMenu* menu, const QString& name, const QString& text);
// The width of n digits and the control's frame.
int chars(const QWidget* w, int n);

// A line edit bound to a field of the header; a read-only one takes the focus only by a click,
// so that the keyboard passes it by. width in characters, 0 for the default.
DbLineEdit* headerEdit(const PanelContext& ctx, const QString& name, const QString& field, bool readOnly, int width,
                       QWidget* parent);
// A date entry bound to no field (MaskEdit1, MaskEdit2): "YYYY/MM/DD" typed over a mask.
QLineEdit* dateMask(const QString& name, QWidget* parent);

// A header combo looking a code up in one of the form's lists: the list is read when the combo
// first drops down (beforeDropDown), which keeps it out of the window's start-up.
struct LookupComboSetup {
    const char* objectName;
    const char* field;  // the header's field
    RecordSet& list;  // the form's lookup list
    QVector<DbLookupCombo::Column> columns;  // code column first
    void (bill::BillForm::*beforeDropDown)();
    int widthChars;
};
DbLookupCombo* lookupCombo(const PanelContext& ctx, const LookupComboSetup& setup, QWidget* parent);

}  // namespace tovra
