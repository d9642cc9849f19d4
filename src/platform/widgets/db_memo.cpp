/*
 * Carries a memo's typing to its field: a change by the clerk marks the binding dirty, and leaving
 * the box commits the whole text.
 */
#include "platform/widgets/db_memo.h"

#include <QFocusEvent>
#include <QTextCursor>
#include <utility>

namespace tovra {

DbMemo::DbMemo(RecordSet& rs, const QString& fieldName, CommandRunner run, QWidget* parent)
    : QPlainTextEdit(parent)
    , FieldBinding(rs, fieldName, std::move(run))
{
    setTabChangesFocus(true);
    // textChanged fires for setPlainText too, so text shown by code must be told apart from
    // typing.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!isShowing())
            clerkTyped();
    });
    redraw(true);
}

void DbMemo::showStored() { setPlainText(storedText()); }

QVariant DbMemo::typedValue() const { return toPlainText(); }

void DbMemo::applyReadOnly(bool readOnly) { setReadOnly(readOnly); }

bool DbMemo::keepRefusedText(int from, int length)
{
    setFocus(Qt::OtherFocusReason);
    QTextCursor c = textCursor();
    // This call moves the anchor as well; from 3 with length 2 selects characters 3 and 4.
    c.setPosition(from);
    c.setPosition(from + length, QTextCursor::KeepAnchor);
    setTextCursor(c);
    return true;
}

void DbMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Only leaving hands a memo over: its Enter is a new line.
    if (handsOver(event))
        commit();
}

}  // namespace tovra
