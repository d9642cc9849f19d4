#pragma once

// Header totals of a bill (CDS_Instorage / TOVRA_MASTER) from the running
// sums of its lines, as pure functions. None of the header fields assigned
// here carries a field rule, so only the final values matter to the wiring;
// assignments() still lists them in the order they are made.

#include "bill/line_arithmetic.h"

#include <optional>

namespace tovra::bill {

// The header's TAX_KIND: "0" tax added on top, "1" tax included, "2" tax free;
// anything else counts as no tax kind chosen.
enum class HeaderTaxKind { Added, Included, Free, None };
HeaderTaxKind HeaderTaxKindFromText(const QString& taxKind);

// ---------------------------------------------------------------------------
// RecalcTotals: after a line is stored, after a line is deleted, and on a
// change of tax kind (see TaxKindChangeRecalcs). r = TAX_IN, R = RoundToInt.
//   1. TFREE_AMT := R(SUB_TFree)
//   "0": TOTAL_MONEY := R(SUB_Total); TOTAL_AMT := TOTAL_MONEY - TFREE_AMT;
//        TOTAL_TAX := R(TOTAL_AMT x r);
//        TOTAL_MONEY := TOTAL_AMT + TOTAL_TAX + TFREE_AMT
//   "1": TOTAL_MONEY := R(SUB_Total);
//        TOTAL_AMT := R((TOTAL_MONEY - TFREE_AMT) / (1 + r));
//        TOTAL_TAX := R(TOTAL_AMT x r);
//        TOTAL_AMT := TOTAL_MONEY - TOTAL_TAX - TFREE_AMT
//   "2": TFREE_AMT := R(SUB_Total); TOTAL_MONEY := R(SUB_Total);
//        TOTAL_AMT := 0; TOTAL_TAX := 0
//   none: nothing beyond step 1 (the discount is not touched either).
//   then, after "0", "1" and "2": TOTAL_DISCOUNT (TotalDiscount).
// SURPLUS is not touched: the allowance rule and the header save set it.
//
// The running sums are null when no line has a value, which is the state
// after the last line is deleted: a null sum reads as 0, so the totals of an
// emptied bill are 0 rather than an error.
struct RecalcTotalsInput {
    QString taxKind;  // header TAX_KIND as chosen (during a change, the new kind)
    std::optional<double> subTotal;  // SUB_Total = sum of AMT
    std::optional<double> subTFree;  // SUB_TFree = sum of FREE_AMT
    double taxIn = 0;  // TAX_IN setting; empty is 0
    std::optional<double> iDiscount;  // IDISCOUNT; empty counts as 100
};
struct RecalcTotalsResult {
    double tfreeAmt = 0;  // TFREE_AMT
    std::optional<double> totalMoney;  // TOTAL_MONEY
    std::optional<double> totalAmt;  // TOTAL_AMT
    std::optional<double> totalTax;  // TOTAL_TAX
    std::optional<double> totalDiscount;  // TOTAL_DISCOUNT
    Assignments assignments() const;
};
RecalcTotalsResult RecalcTotals(const RecalcTotalsInput& in);

// TOTAL_DISCOUNT from the percentage of the total that is payable:
// TOTAL_MONEY - R(IDISCOUNT x TOTAL_MONEY / 100), and exactly 0 when IDISCOUNT
// is 100. An empty IDISCOUNT counts as 100: it means "no discount" everywhere
// else, and read as 0 it would discount the whole bill.
// The header save's own discount step (TOTAL_MONEY - R(TOTAL_MONEY x
// IDISCOUNT / 100), after IDISCOUNT was defaulted to 100) is the same figure
// for the whole-number totals RecalcTotals leaves, so it uses this too.
double TotalDiscount(double totalMoney, std::optional<double> iDiscount);

// ---------------------------------------------------------------------------
// Amount still payable. Allowance rule (TOTAL_DISCOUNT2 assigned, the new
// value passed as totalDiscount2) and the header save's last step:
//   SURPLUS := R(TOTAL_MONEY) - TOTAL_DISCOUNT - PAYED_AMT - TOTAL_DISCOUNT2,
// each subtracted value 0 when it is empty or not a number (NumberOrZero).
struct SurplusInput {
    double totalMoney = 0;  // TOTAL_MONEY
    double totalDiscount = 0;  // TOTAL_DISCOUNT
    double payedAmt = 0;  // PAYED_AMT
    double totalDiscount2 = 0;  // TOTAL_DISCOUNT2 (new value)
};
double Surplus(const SurplusInput& in);

// ---------------------------------------------------------------------------
// Change of the header's tax kind: the totals follow only when the bill list
// has been opened, the header is being edited or inserted, and the bill has
// at least one line. Otherwise (in particular on a bill without lines) the
// totals stay as they are.
bool TaxKindChangeRecalcs(bool billListOpened, bool headerEditingOrInserting, int lineCount);

// ---------------------------------------------------------------------------
// Net cost of a line, filled by the header save just before it posts the
// line again (per base unit, without tax), by the header's tax kind:
//   "0", "2": net_cost := STD_COST
//   "1":      net_cost := FREE_TAX + (STD_COST - FREE_TAX) / (1 + r), unrounded
//   other:    net_cost kept.
// Then, when the line's TAX_KIND is "免稅": FREE_TAX := net_cost;
// and FREE_AMT := FREE_TAX x QTY.
// None of these fields has a rule. The line posting that follows
// (LinePosting) sets FREE_TAX and FREE_AMT once more for a tax-exempt product,
// which then ends with FREE_TAX = STD_COST whatever was set here.
struct NetCostInput {
    QString headerTaxKind;  // header TAX_KIND
    double taxIn = 0;  // TAX_IN setting
    double stdCost = 0;  // STD_COST
    double freeTax = 0;  // FREE_TAX as stored
    double netCost = 0;  // net_cost as stored
    double qty = 0;  // QTY
    QString lineTaxKind;  // the line's TAX_KIND
};
struct NetCostResult {
    std::optional<double> netCost;  // net_cost
    std::optional<double> freeTax;  // FREE_TAX
    double freeAmt = 0;  // FREE_AMT
    Assignments assignments() const;
};
NetCostResult NetCost(const NetCostInput& in);

}  // namespace tovra::bill
