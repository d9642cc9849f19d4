#pragma once
// The state one open bill window shares between its parts: flags and values that one part sets
// and another reads. One object per window, owned by BillForm and handed to each part that reads
// it, so that two windows open side by side never see each other's.
#include <QString>

namespace tovra::bill {

struct BillState {
    // The bill list has been opened: false when the window is created and while a month query
    // reloads the list. The tax-kind change recalculates the totals only once it is set.
    bool BillListOpened = false;
    // Set while a purchase order is being imported into the lines; the product rules of a line
    // stand down meanwhile. Cleared by every new bill.
    bool ImportingOrder = false;
    // The unit of the last code match of the pack-unit lookup: the product's base unit, or the
    // pack unit whose barcode matched.
    QString MatchedUnit;
    // The id the product module returned for the product it created last; cleared before each
    // call, so that a module that creates nothing never hands back an older product.
    QString NewProductId;
    // A purchase promotion priced the current line: the product rule then leaves the market
    // price alone. Cleared by the sales-promotion source and by each new line.
    bool PromotionApplied = false;
    // A product was just created from a typed code and the deferred code assignment (Timer2)
    // is due. Cleared by each new line and by that assignment.
    bool NewProductPending = false;

    // The number of the bill whose deletion passed the closing checks last; the cost
    // recomputation started after the deletion is for it. Empty before the first.
    QString DeletedBillId;

    // The day of the month on which the header's provider closes its account (Label2); 31 when
    // the provider gives no usable day.
    int ProviderCloseDay = 31;
};

}  // namespace tovra::bill
