#pragma once
// Dialogs for tests: each call runs the test's script on the dialog's logic object, as a clerk
// would through its window, and answers what the script returns. A dialog with no script is a
// fault of the scenario.
#include <functional>
#include <stdexcept>

#include "bill/dialog_port.h"

namespace tovra::test {

class ScriptedDialogs : public bill::DialogPort {
public:
    std::function<bool(dialogs::LookupDialog&)> lookup;
    std::function<bool(dialogs::MultiLookupDialog&)> productPicker;
    int lookups = 0;
    int pickers = 0;
    // The price update: answers the price the line takes back; the request is kept to check.
    std::function<double(const dialogs::PriceResetLine&)> priceReset;
    dialogs::PriceResetLine priceResetLine;
    int priceResets = 0;
    // The purchase history: the request the bill made, and how often.
    dialogs::PurchaseHistoryRequest historyRequest;
    int histories = 0;

    bool showLookup(dialogs::LookupDialog& dialog) override
    {
        ++lookups;
        if (!lookup)
            throw std::logic_error("a lookup dialog the scenario did not expect");
        return lookup(dialog);
    }
    bool showProductPicker(dialogs::MultiLookupDialog& dialog) override
    {
        ++pickers;
        if (!productPicker)
            throw std::logic_error("a product picker the scenario did not expect");
        return productPicker(dialog);
    }
    double showPriceReset(db::Connection&, const RightsTable&, const QString&,
                          const dialogs::PriceResetLine& line) override
    {
        ++priceResets;
        priceResetLine = line;
        if (!priceReset)
            throw std::logic_error("a price update the scenario did not expect");
        return priceReset(line);
    }
    void showPurchaseHistory(db::Connection&, const dialogs::PurchaseHistoryRequest& request) override
    {
        ++histories;
        historyRequest = request;
    }
};

}  // namespace tovra::test
