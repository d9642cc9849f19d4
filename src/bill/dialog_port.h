#pragma once
// The dialogs a bill opens, as its logic sees them. The logic prepares a dialog's own logic
// object (dialogs/), hands it here to be shown modally, and reads what the clerk chose from it
// once the call returns. The window shows the dialog's window over that object; tests drive the
// object themselves, as a clerk would through the window.
#include "dialogs/price_reset.h"
#include "dialogs/purchase_history.h"

namespace tovra::dialogs {
class LookupDialog;
class MultiLookupDialog;
}  // namespace tovra::dialogs
namespace tovra::db {
class Connection;
}

namespace tovra::bill {

class DialogPort {
public:
    virtual ~DialogPort() = default;
    // The single-select lookup; true when the clerk confirmed a row.
    virtual bool showLookup(dialogs::LookupDialog& dialog) = 0;
    // The multi-select product picker; true when the clerk confirmed (its collected codes, in
    // the order collected, are then the choice).
    virtual bool showProductPicker(dialogs::MultiLookupDialog& dialog) = 0;

    // The price update of a line's product; its window owns its logic, so the bill hands in
    // what that logic is made of. Returns the price the line's SALE_PRICE takes back (the
    // line's own when nothing was confirmed).
    virtual double showPriceReset(db::Connection& conn, const RightsTable& rights, const QString& formName,
                                  const dialogs::PriceResetLine& line) = 0;
    // The purchase history of a line's code; it only reads, nothing comes back.
    virtual void showPurchaseHistory(db::Connection& conn, const dialogs::PurchaseHistoryRequest& request) = 0;
};

// Where no window is there to show a dialog: nothing is ever chosen.
class NoDialogs : public DialogPort {
public:
    bool showLookup(dialogs::LookupDialog&) override { return false; }
    bool showProductPicker(dialogs::MultiLookupDialog&) override { return false; }
    double showPriceReset(db::Connection&, const RightsTable&, const QString&,
                          const dialogs::PriceResetLine& line) override
    {
        return line.salePrice;
    }
    void showPurchaseHistory(db::Connection&, const dialogs::PurchaseHistoryRequest&) override { }
};

}  // namespace tovra::bill
