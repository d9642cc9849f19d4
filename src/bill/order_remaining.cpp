#include "bill/order_remaining.h"

#include <algorithm>
#include <cmath>

namespace tovra::bill {

namespace {

// Quantities are sums of doubles: a rest below this is what the sums left over, not goods.
constexpr double kNothing = 1e-9;

bool isWhole(double d) { return std::fabs(d - std::round(d)) <= kNothing * std::max(1.0, std::fabs(d)); }

double ownRate(const OrderLineQuantities& l)
{
    if (l.vQty != 0 && l.qty != 0)
        return l.qty / l.vQty;
    if (l.vGiveQty != 0 && l.giveQty != 0)
        return l.giveQty / l.vGiveQty;
    return 1;
}

}  // namespace

std::optional<RemainingLine> RemainingOf(const OrderLineQuantities& l)
{
    if (l.inQty <= kNothing)
        return std::nullopt;
    // 1. and 2.
    const double left = l.qty + l.giveQty - l.inQty;
    if (left <= kNothing)
        return std::nullopt;
    // No more of the gift came than IN_QTY counts at all.
    const double giftIn = std::clamp(l.giftReceived, 0.0, l.inQty);
    const double gift = std::clamp(l.giveQty - giftIn, 0.0, left);
    const double bought = left - gift;

    // 3.
    const double rate = l.unitRate && *l.unitRate > 0 ? *l.unitRate : ownRate(l);
    RemainingLine r;
    r.qty = bought;
    r.giveQty = gift;
    r.vQty = bought / rate;
    r.vGiveQty = gift / rate;
    r.vUnit = l.vUnit;
    r.bPrice = l.bPrice;
    r.vPrice = l.vPrice;

    // 4.
    if (l.baseUnit && rate != 1 && !(isWhole(r.vQty) && isWhole(r.vGiveQty))) {
        r.vQty = bought;
        r.vGiveQty = gift;
        r.vUnit = *l.baseUnit;
        r.bPrice = l.bPrice / rate;
        r.vPrice = l.vPrice / rate;
    }
    r.amt = r.vQty * r.vPrice;
    return r;
}

}  // namespace tovra::bill
