/*
 * Shows one field of a record set in a line edit and hands typed text back to it. Typing is
 * reported through clerkTyped(); the text then waits until a focus loss or a key that handsOver()
 * accepts leads to commit(). While nothing typed is pending, gaining or losing the focus redraws
 * the box, which switches it between the plain value and the display text.
 */
#include "platform/widgets/db_line_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <utility>

#include "platform/widgets/line_typing.h"
#include "platform/widgets/qt_ui.h"

namespace tovra {

DbLineEdit::DbLineEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent)
    : QLineEdit(parent)
    , FieldBinding(rs, fieldName, std::move(run))
{
    connect(this, &QLineEdit::textEdited, this, &DbLineEdit::onTextEdited);
    redraw(true);
}

void DbLineEdit::setErpMask(const QString& erpMask)
{
    m_erpMask = erpMask;
    setInputMask(qtInputMask(erpMask));
    redraw(true);
}

void DbLineEdit::onTextEdited(const QString& text)
{
    if (m_upper)
        upperCaseTyped(*this, text);
    clerkTyped();
}

// No field or no record gives an empty box, and a read-only field keeps its display text even with
// the focus.
void DbLineEdit::showStored()
{
    Field* f = field();
    QString text;
    if (f && hasRecord())
        text = hasFocus() && !isFieldReadOnly() ? f->asString() : f->displayText();
    setText(text);
    setModified(false);
    if (!hasFocus())
        setCursorPosition(0);
}

QVariant DbLineEdit::typedValue() const
{
    const QString t = text();
    // A mask leaves its separators when nothing was typed into its blanks: that is no value.
    if (!m_erpMask.isEmpty()) {
        bool any = false;
        for (QChar c : t)
            any = any || c.isLetterOrNumber();
        if (!any)
            return QVariant();
    }
    // A half-filled date such as "2024//" goes on as typed; without a mask an empty box gives an
    // empty string, not the invalid QVariant above.
    return t;
}

void DbLineEdit::applyReadOnly(bool readOnly) { setReadOnly(readOnly); }

bool DbLineEdit::keepRefusedText(int from, int length) { return selectRefusedText(*this, from, length); }

void DbLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!isDirty())
        redraw(true);  // the plain value for editing
}

void DbLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (handsOver(event)) {
        if (isDirty())
            commit();
        else
            redraw(true);  // back to the display text
    }
}

void DbLineEdit::keyPressEvent(QKeyEvent* event)
{
    // This comes before QLineEdit sees the key: on Enter it emits returnPressed(), and a listener
    // then runs after the commit, not before it.
    if (handsOver(event) && isDirty())
        commit();
    else if (event->key() == Qt::Key_Escape && isDirty())
        redraw(true);
    QLineEdit::keyPressEvent(event);
}

DbDateEdit::DbDateEdit(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent)
    : DbLineEdit(rs, fieldName, std::move(run), parent)
{
    setErpMask(QString::fromLatin1(kDateMask));
}

}  // namespace tovra
