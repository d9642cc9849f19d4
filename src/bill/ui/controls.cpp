/*
 * Builds the small controls that the bill window's panels share. Each maker creates a widget or
 * action under the given parent or menu, which owns it from then on, and gives it an object name.
 * Entries and combos for header fields are bound to the CDS_Instorage record set and receive the
 * window's command runner, while widths are computed from each control's own font.
 */
#include "bill/ui/controls.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "bill/bill_form.h"
#include "platform/widgets/qt_ui.h"

namespace tovra {

QLabel* caption(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QIcon smallIcon(const QWidget* w, QStyle::StandardPixmap which)
{
    const QPixmap picture = w->style()->standardPixmap(which, nullptr, w);
    // A style may have no pixmap for this picture, in which case its icon is used instead of
    // showing an empty button.
    return picture.isNull() ? w->style()->standardIcon(which, nullptr, w) : QIcon(picture);
}

QToolButton* iconButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    // The picture comes from the parent's style, so parent must not be null.
    b->setIcon(smallIcon(parent, icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Speed buttons take no focus: the keyboard goes from entry to entry.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction* menuItem(QMenu* menu, const QString& name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

// The digit 0 stands for every character, so wider letters or Chinese text fit fewer than n. With
// digits 8 pixels wide, n = 10 gives 96.
int chars(const QWidget* w, int n) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * n + 16; }

DbLineEdit* headerEdit(const PanelContext& ctx, const QString& name, const QString& field, bool readOnly, int width,
                       QWidget* parent)
{
    auto* e = new DbLineEdit(ctx.form.records().CDS_Instorage, field, ctx.run, parent);
    e->setObjectName(name);
    e->setFieldReadOnly(readOnly);
    if (readOnly)
        e->setFocusPolicy(Qt::ClickFocus);
    // A width of 0 leaves the control's own size hint in force.
    if (width > 0)
        e->setMinimumWidth(chars(e, width));
    return e;
}

QLineEdit* dateMask(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setInputMask(qtInputMask(QStringLiteral("!0000/99/99;1;_")));
    e->setMaxLength(10);
    // Ten characters are four digits, two digits and two digits with the two slashes.
    e->setFixedWidth(chars(e, 10));
    return e;
}

DbLookupCombo* lookupCombo(const PanelContext& ctx, const LookupComboSetup& setup, QWidget* parent)
{
    bill::BillForm& form = ctx.form;
    auto* combo = new DbLookupCombo(form.records().CDS_Instorage, QString::fromLatin1(setup.field), setup.list,
                                    setup.columns, ctx.run, parent);
    combo->setObjectName(QString::fromLatin1(setup.objectName));
    // The member pointer is copied, so setup may be a temporary, but the form is captured by
    // reference and must outlive any drop-down of this combo.
    combo->setBeforeDropDown([&form, step = setup.beforeDropDown] { (form.*step)(); });
    combo->setMinimumWidth(chars(combo, setup.widthChars));
    return combo;
}

}  // namespace tovra
