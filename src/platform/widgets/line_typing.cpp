/*
 * Adjusts a line edit in place, for upper case and refused text.
 */
#include "platform/widgets/line_typing.h"

#include <QLineEdit>

namespace tovra {

void upperCaseTyped(QLineEdit& edit, const QString& typed)
{
    if (typed == typed.toUpper())
        return;
    // setText moves the cursor to the end, so its position is saved first.
    const int cursor = edit.cursorPosition();
    edit.setText(typed.toUpper());
    edit.setCursorPosition(cursor);
}

bool selectRefusedText(QLineEdit& edit, int from, int length)
{
    edit.setFocus(Qt::OtherFocusReason);
    edit.setSelection(from, length);
    return true;
}

}  // namespace tovra
