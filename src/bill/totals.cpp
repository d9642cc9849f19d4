/*
 * Works out a bill header's money figures and a line's net cost from plain values, touching no
 * record set itself. The tax kind text is first turned into an enum, and that choice selects the
 * formula in both calculations. Results hold optionals for figures that may not apply, and
 * assignments() turns the ones present into field and value pairs for the caller to store. Nothing
 * is kept between calls.
 */
#include "bill/totals.h"

#include "bill/bill_fields.h"

namespace tovra::bill {

HeaderTaxKind HeaderTaxKindFromText(const QString& taxKind)
{
    // The match is exact, so an empty text or one with a stray space falls through to None.
    if (taxKind == QLatin1String("0"))
        return HeaderTaxKind::Added;
    if (taxKind == QLatin1String("1"))
        return HeaderTaxKind::Included;
    if (taxKind == QLatin1String("2"))
        return HeaderTaxKind::Free;
    return HeaderTaxKind::None;
}

double TotalDiscount(double totalMoney, std::optional<double> iDiscount)
{
    const double payable = iDiscount.value_or(100.0);
    // Returning early keeps a total with a fraction from leaving a discount: 10.4 less its rounded
    // 10 would give 0.4. At 90 percent, a total of 1050 has 945 payable and a discount of 105.
    if (payable == 100.0)
        return 0.0;
    return totalMoney - RoundToInt(payable * totalMoney / 100.0);
}

Assignments RecalcTotalsResult::assignments() const
{
    Assignments list{{hf::TFREE_AMT, QVariant(tfreeAmt)}};
    auto add = [&list](const QString& field, const std::optional<double>& value) {
        // A figure without a value is left out of the list instead of being sent as null or 0, so
        // the stored field keeps what it had.
        if (value)
            list.append({field, QVariant(*value)});
    };
    add(hf::TOTAL_MONEY, totalMoney);
    add(hf::TOTAL_AMT, totalAmt);
    add(hf::TOTAL_TAX, totalTax);
    add(hf::TOTAL_DISCOUNT, totalDiscount);
    return list;
}

RecalcTotalsResult RecalcTotals(const RecalcTotalsInput& in)
{
    const double r = in.taxIn;
    const double subTotal = in.subTotal.value_or(0.0);
    RecalcTotalsResult out;
    out.tfreeAmt = RoundToInt(in.subTFree.value_or(0.0));

    double money = 0;
    double amt = 0;
    double tax = 0;
    switch (HeaderTaxKindFromText(in.taxKind)) {
    case HeaderTaxKind::Added:
        // Line amounts exclude tax: the tax goes on top of the taxable part.
        money = RoundToInt(subTotal);
        amt = money - out.tfreeAmt;
        tax = RoundToInt(amt * r);
        // With a subtotal of 1000, 200 of it tax free, and a rate of 0.05, the amount is 800, the
        // tax 40 and the total 1040.
        money = amt + tax + out.tfreeAmt;
        break;
    case HeaderTaxKind::Included:
        // Line amounts include tax: back it out of the taxable part, then let
        // the subtotal take the rounding so that the three add up.
        money = RoundToInt(subTotal);
        amt = RoundToInt((money - out.tfreeAmt) / (1 + r));
        tax = RoundToInt(amt * r);
        // For 31 at 0.05 with nothing tax free, 29.52 rounds to 30 and the tax of 1.5 to 2, which
        // add up to 32; taking the amount as the remainder makes it 29.
        amt = money - tax - RoundToInt(out.tfreeAmt);
        break;
    case HeaderTaxKind::Free:
        out.tfreeAmt = RoundToInt(subTotal);
        money = RoundToInt(subTotal);
        amt = 0;
        tax = 0;
        break;
    case HeaderTaxKind::None:
        // The four optionals stay empty, so assignments() yields TFREE_AMT alone.
        return out;
    }
    out.totalMoney = money;
    out.totalAmt = amt;
    out.totalTax = tax;
    out.totalDiscount = TotalDiscount(money, in.iDiscount);
    return out;
}

double Surplus(const SurplusInput& in)
{
    // Only the total is rounded here; fractions in the deductions carry through, and deductions
    // above the total give a negative result.
    return RoundToInt(in.totalMoney) - in.totalDiscount - in.payedAmt - in.totalDiscount2;
}

bool TaxKindChangeRecalcs(bool billListOpened, bool headerEditingOrInserting, int lineCount)
{
    return billListOpened && headerEditingOrInserting && lineCount > 0;
}

Assignments NetCostResult::assignments() const
{
    Assignments list;
    if (netCost)
        list.append({lf::net_cost, QVariant(*netCost)});
    if (freeTax)
        list.append({lf::FREE_TAX, QVariant(*freeTax)});
    list.append({lf::FREE_AMT, QVariant(freeAmt)});
    return list;
}

NetCostResult NetCost(const NetCostInput& in)
{
    NetCostResult out;
    double netCost = in.netCost;
    double freeTax = in.freeTax;
    switch (HeaderTaxKindFromText(in.headerTaxKind)) {
    case HeaderTaxKind::Added:
    case HeaderTaxKind::Free:
        out.netCost = in.stdCost;
        break;
    case HeaderTaxKind::Included:
        // Only the taxable part of the cost carries tax.
        out.netCost = in.freeTax + (in.stdCost - in.freeTax) / (1 + in.taxIn);
        break;
    case HeaderTaxKind::None:
        break;
    }
    // From here the local holds the new cost, or the stored one when no tax kind was chosen, so
    // the exempt step below works in either case.
    if (out.netCost)
        netCost = *out.netCost;
    if (in.lineTaxKind == kTaxExemptKind) {
        freeTax = netCost;
        out.freeTax = freeTax;
    }
    // This must follow the exempt step, which may just have replaced freeTax.
    out.freeAmt = freeTax * in.qty;
    return out;
}

}  // namespace tovra::bill
