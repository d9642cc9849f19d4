#pragma once
// The window's side of the purchase-order import and the lookups: the provider combo's focus
// leaving and double click, and the source-order box's items and drop-down. Bindings only; what
// they run is the bill's logic.
class QWidget;

namespace tovra {

namespace bill {
class BillForm;
}
class DbComboBox;
class DbLookupCombo;

void bindOrderImport(bill::BillForm& form, QWidget* window, DbLookupCombo* provider, DbComboBox* source);

}  // namespace tovra
