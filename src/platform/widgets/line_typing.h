#pragma once
// What the controls the clerk types a line into share, whether the line is the control itself
// (DbLineEdit) or a combo's edit line (DbComboBox, DbLookupCombo).
class QLineEdit;
class QString;

namespace tovra {

// Turns what the clerk has just typed into upper case, the cursor staying where it was.
void upperCaseTyped(QLineEdit& edit, const QString& typed);

// Takes the focus back to a text the field refused and selects the refused part (from, length
// in characters); true, for FieldBinding::keepRefusedText.
bool selectRefusedText(QLineEdit& edit, int from, int length);

}  // namespace tovra
