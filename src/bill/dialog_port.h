#pragma once
// The dialogs a bill opens, as its logic sees them. The logic prepares a dialog's own logic
// object (dialogs/), hands it here to be shown modally, and reads what the clerk chose from it
// once the call returns. The window shows the dialog's window over that object; tests drive the
// object themselves, as a clerk would through the window.
namespace tovra::dialogs {
class LookupDialog;
class MultiLookupDialog;
}  // namespace tovra::dialogs

namespace tovra::bill {

class DialogPort {
public:
    virtual ~DialogPort() = default;
    // The single-select lookup; true when the clerk confirmed a row.
    virtual bool showLookup(dialogs::LookupDialog& dialog) = 0;
    // The multi-select product picker; true when the clerk confirmed (its collected codes, in
    // the order collected, are then the choice).
    virtual bool showProductPicker(dialogs::MultiLookupDialog& dialog) = 0;
};

// Where no window is there to show a dialog: nothing is ever chosen.
class NoDialogs : public DialogPort {
public:
    bool showLookup(dialogs::LookupDialog&) override { return false; }
    bool showProductPicker(dialogs::MultiLookupDialog&) override { return false; }
};

}  // namespace tovra::bill
