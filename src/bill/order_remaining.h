#pragma once
// What is still to come of a purchase-order line that has been partly received, as the line of
// a receipt should bring it. Pure arithmetic; the import reads the order line and assigns the
// result through the line's fields as it would the order's own values.
//
// The order line holds its quantities twice: QTY and GIVE_QTY in base units, V_QTY and
// V_GIVE_QTY in its unit V_UNIT. IN_QTY, kept by the purchasing side of the ERP, is in base
// units and counts bought and gift goods together. Step order:
//   1. still to come, in base units: QTY + GIVE_QTY - IN_QTY;
//   2. IN_QTY cannot tell bought from free goods: the gift known to have been received
//      (giftReceived, from the stored receipts) is taken off the gift, and the rest of IN_QTY
//      counts against the bought quantity first; so with no gift known the gift is the part
//      still owed last (an order received in full but for its gift brings only the gift);
//   3. the base units are turned into the line's unit at the rate the line will be posted with
//      (unitRate), so that posting the line gives back the base quantities of step 2;
//   4. a quantity that is no whole number of that unit (a carton opened: 30 bottles of
//      24-bottle cartons) is brought in the base unit instead, with its prices per base unit,
//      when the line can be switched to it (baseUnit given); else it stays a fraction.
// The amount is the unit price times the quantity, unrounded, as the line's amount rule has it.
#include <QString>
#include <optional>

namespace tovra::bill {

struct OrderLineQuantities {
    double qty = 0;  // QTY, bought, base units
    double giveQty = 0;  // GIVE_QTY, gift, base units
    double inQty = 0;  // IN_QTY, received so far, base units
    double giftReceived = 0;  // of inQty, what came free on the receipts stored, base units
    double vQty = 0;  // V_QTY, bought, in vUnit
    double vGiveQty = 0;  // V_GIVE_QTY, gift, in vUnit
    QString vUnit;  // V_UNIT
    double bPrice = 0;  // B_PRICE, list price per vUnit
    double vPrice = 0;  // V_PRICE, price per vUnit
    // Base units in one vUnit as the line's posting will count them; none: the order line's own
    // rate (QTY / V_QTY, else GIVE_QTY / V_GIVE_QTY, else 1).
    std::optional<double> unitRate;
    // The base unit's name, when the line may be switched to it; none: it keeps vUnit.
    std::optional<QString> baseUnit;
};

struct RemainingLine {
    double qty = 0;  // QTY
    double giveQty = 0;  // GIVE_QTY
    double vQty = 0;  // V_QTY
    double vGiveQty = 0;  // V_GIVE_QTY
    QString vUnit;  // V_UNIT
    double bPrice = 0;  // B_PRICE
    double vPrice = 0;  // V_PRICE
    double amt = 0;  // AMT
};

// None when nothing has been received (the order line stands as it is) or nothing is left.
std::optional<RemainingLine> RemainingOf(const OrderLineQuantities& line);

}  // namespace tovra::bill
