#pragma once
// What the two bound combos (DbComboBox, DbLookupCombo) share: the box the clerk types into and
// the titled table their lists drop down in.
class QComboBox;
class QString;
class QTableView;
class QWidget;

namespace tovra {

// Makes the combo one the clerk types into. What is typed stays a value of the field: it never
// becomes a new item, and no completion jumps it to an item of the list.
void letClerkType(QComboBox& combo);

// Shows a stored text: its item picked, or none for a value outside the list; an editable box
// shows the text itself either way.
void showComboText(QComboBox& combo, const QString& text);

// The table a list drops down in, whole rows picked, with column titles and no grid.
QTableView* makeListView(QWidget* owner);

}  // namespace tovra
