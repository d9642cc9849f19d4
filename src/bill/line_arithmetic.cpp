#include "bill/line_arithmetic.h"

#include "bill/bill_fields.h"

#include <charconv>
#include <cmath>

namespace tovra::bill {

namespace {

void add(Assignments& list, const QString& field, const std::optional<double>& value)
{
    if (value)
        list.append({field, QVariant(*value)});
}

void add(Assignments& list, const QString& field, const std::optional<QString>& value)
{
    if (value)
        list.append({field, QVariant(*value)});
}

}  // namespace

LookupMode LookupModeFromProdCode(int prodCode)
{
    switch (prodCode) {
    case 0:
        return LookupMode::PackUnit;
    case 1:
        return LookupMode::SalesPackage;
    default:
        return LookupMode::Other;
    }
}

QString PercentText(double wholeNumber)
{
    // Written in one piece: a line's margin text is made two or three times for every line an
    // import fills.
    if (std::trunc(wholeNumber) == wholeNumber && std::fabs(wholeNumber) < 1e15) {
        char text[24];
        const auto end = std::to_chars(text, text + sizeof text - 1, static_cast<long long>(wholeNumber)).ptr;
        *end = '%';
        return QString::fromLatin1(text, end + 1 - text);
    }
    return WholeNumberText(wholeNumber) + QLatin1Char('%');
}

// --- amount ----------------------------------------------------------------

Assignments AmountRuleResult::assignments() const
{
    Assignments list;
    add(list, lf::AMT, amt);
    return list;
}

AmountRuleResult AmountRule(const AmountRuleInput& in)
{
    if (in.mode == LookupMode::Other)
        return {};
    return {in.vQty * in.vPrice};
}

// --- discount --------------------------------------------------------------

Assignments DiscountRuleResult::assignments() const { return {{lf::V_PRICE, QVariant(vPrice)}}; }

DiscountRuleResult DiscountRule(const DiscountRuleInput& in)
{
    const double u = in.uDis.value_or(100.0);
    return {in.bPrice * u / 100.0};
}

// --- unit ------------------------------------------------------------------

std::optional<double> BaseUnitsPerUnit(const QString& vUnit, const LineUnits& units)
{
    // Exact text, base unit first: a product whose pack carries the base
    // unit's name is priced as the base unit.
    if (vUnit == units.unitName)
        return 1.0;
    if (vUnit == units.pack1Name)
        return units.pack1Qty;
    if (vUnit == units.pack2Name)
        return units.pack1Qty * units.pack2Qty;
    return std::nullopt;
}

Assignments UnitRuleResult::assignments() const
{
    Assignments list;
    add(list, lf::B_PRICE, bPrice);
    return list;
}

UnitRuleResult UnitRule(const UnitRuleInput& in)
{
    if (in.mode != LookupMode::PackUnit)
        return {};
    // Same order as BaseUnitsPerUnit, but the cost is multiplied by each
    // factor in turn (STD_COST x PACK1_QTY x PACK2_QTY, left to right).
    const LineUnits& u = in.units;
    if (in.vUnit == u.unitName)
        return {in.stdCost};
    if (in.vUnit == u.pack1Name)
        return {in.stdCost * u.pack1Qty};
    if (in.vUnit == u.pack2Name)
        return {in.stdCost * u.pack1Qty * u.pack2Qty};
    return {};
}

// --- cost ------------------------------------------------------------------

Assignments CostRuleResult::assignments() const
{
    Assignments list;
    add(list, lf::DISCOUNT, discount);
    return list;
}

CostRuleResult CostRule(const CostRuleInput& in)
{
    switch (in.mode) {
    case LookupMode::PackUnit:
        if (in.salePrice != 0)
            return {PercentText(RoundToInt(in.stdCost * 100 / in.salePrice))};
        return {QStringLiteral("100%")};
    case LookupMode::SalesPackage:
        if (in.salePrice != 0 && in.stdCost != 0)
            return {PercentText(RoundToInt((in.salePrice - in.stdCost) * 100 / in.stdCost))};
        return {QStringLiteral("100%")};
    case LookupMode::Other:
        break;
    }
    return {};
}

QString GrossMarginText(double salePrice, double stdCost)
{
    if (salePrice != 0)
        return PercentText(RoundToInt((salePrice - stdCost) * 100 / salePrice));
    return QStringLiteral("100%");
}

// --- posting ---------------------------------------------------------------

Assignments LinePostingResult::assignments() const
{
    Assignments list;
    add(list, lf::AMT, amt);
    add(list, lf::QTY, qty);
    add(list, lf::give_qty, giveQty);
    add(list, lf::STD_COST, stdCost);
    add(list, lf::DISCOUNT, discount);
    list.append({lf::NEW_QTY, QVariant(newQty)});
    add(list, lf::FREE_TAX, freeTax);
    list.append({lf::FREE_AMT, QVariant(freeAmt)});
    return list;
}

LinePostingResult LinePosting(const LinePostingInput& in)
{
    LinePostingResult out;

    // Each step reads what the steps before it stored, so the running values
    // are carried along here.
    double amt = in.amt;
    double qty = in.qty;
    double stdCost = in.stdCost;
    double freeTax = in.freeTax;

    // 1. Amount.
    if (in.totalKind == 0)
        out.amt = in.vQty * in.vPrice;
    else if (in.totalKind == 1)
        out.amt = RoundToInt(in.vQty * in.vPrice);
    if (out.amt)
        amt = *out.amt;

    if (in.mode == LookupMode::PackUnit) {
        // 2. Base quantity and cost per base unit from the unit entered.
        if (const std::optional<double> f = BaseUnitsPerUnit(in.vUnit, in.units)) {
            qty = in.vQty * *f;
            out.qty = qty;
            out.giveQty = in.vGiveQty * *f;
            // A zero base quantity (also from a zero pack size) gives no cost
            // rather than a division by zero.
            stdCost = qty != 0 ? in.vPrice / *f : 0.0;
            out.stdCost = stdCost;
        }
    } else if (in.mode == LookupMode::SalesPackage) {
        // 3. Sales package: cost per base unit from the line amount.
        qty = in.vQty * in.packQty;
        out.qty = qty;
        out.giveQty = in.vGiveQty * in.packQty;
        stdCost = qty != 0 ? amt / qty : 0.0;
        out.stdCost = stdCost;
    }

    // 4. Gross margin, replacing the cost rule's figure.
    if (in.mode != LookupMode::Other)
        out.discount = GrossMarginText(in.salePrice, stdCost);

    // 5. Stock after this receipt.
    out.newQty = qty + in.oldQty;

    // 6./7. A tax-exempt product's whole cost is tax-free.
    if (in.taxKind == kTaxExemptKind) {
        freeTax = stdCost;
        out.freeTax = freeTax;
    }
    out.freeAmt = freeTax * qty;
    return out;
}

// --- edit guard ------------------------------------------------------------

std::optional<Refusal> LineEditGuard(bool headerEditingOrInserting)
{
    if (headerEditingOrInserting)
        return std::nullopt;
    return Refusal{kEnterEditModeFirst};
}

}  // namespace tovra::bill
