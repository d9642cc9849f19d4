#pragma once

// Arithmetic of a bill line (CDS_InstorageSub / TOVRA_SUB), as pure functions.
//
// Each field rule of the line is one function here: its input is the few line
// values the rule reads (the assigned field as its new value, every other
// field as stored), its output the values it assigns, in the order it assigns
// them. The record-set wiring makes those assignments in that order through
// the record set, so that an assignment to a field with a rule of its own
// (V_PRICE, B_PRICE, STD_COST ...) sets off that rule, depth first. The
// functions never compute such a follow-on rule themselves: that is the
// cascade's job, and doing it twice would hide an ordering fault.
//
// Numbers are doubles with an empty number read as 0 (NumberOrZero), except
// where a rule tells empty from 0: those inputs are std::optional<double>.

#include "bill/rounding.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tovra::bill {

// One assignment a rule makes: field name as in TOVRA_SUB / TOVRA_MASTER.
struct FieldAssignment {
    QString field;
    QVariant value;
    bool operator==(const FieldAssignment&) const = default;
};
using Assignments = QList<FieldAssignment>;

// A rule that shows a warning and refuses: the text is shown as it stands,
// then the operation in progress is aborted.
struct Refusal {
    QString text;
    bool operator==(const Refusal&) const = default;
};

// The product lookup mode of the settings' PROD_CODE: 0 (also empty) looks up
// base and pack units, 1 sales packages; any other value looks up no product
// and leaves most line arithmetic off.
enum class LookupMode { PackUnit, SalesPackage, Other };
LookupMode LookupModeFromProdCode(int prodCode);

// The line's TAX_KIND text that marks a tax-exempt product.
inline const QString kTaxExemptKind = QStringLiteral("免稅");

// Margin text of DISCOUNT: a whole percentage followed by "%".
QString PercentText(double wholeNumber);

// ---------------------------------------------------------------------------
// Amount rule: V_QTY or V_PRICE assigned.
// Assigns: AMT := V_QTY x V_PRICE, unrounded (AMT has no rule of its own).
// Other lookup mode: assigns nothing.
struct AmountRuleInput {
    LookupMode mode = LookupMode::PackUnit;
    double vQty = 0;  // V_QTY (new value when V_QTY is the field assigned)
    double vPrice = 0;  // V_PRICE (new value when V_PRICE is the field assigned)
};
struct AmountRuleResult {
    std::optional<double> amt;  // AMT
    Assignments assignments() const;
};
AmountRuleResult AmountRule(const AmountRuleInput& in);

// ---------------------------------------------------------------------------
// Discount rule: B_PRICE or U_DIS assigned, in every lookup mode.
// Assigns: V_PRICE := B_PRICE x u / 100, u = U_DIS, 100 when U_DIS is empty
// (0 stays 0: a line whose U_DIS is 0 costs nothing).
// Sets off: the V_PRICE rule (AmountRule).
struct DiscountRuleInput {
    double bPrice = 0;  // B_PRICE
    std::optional<double> uDis;  // U_DIS; empty counts as 100
};
struct DiscountRuleResult {
    double vPrice = 0;  // V_PRICE
    Assignments assignments() const;
};
DiscountRuleResult DiscountRule(const DiscountRuleInput& in);

// ---------------------------------------------------------------------------
// Units of a line, compared as exact text in this order: base unit, pack-1,
// pack-2. PACK1_QTY is base units per pack-1, PACK2_QTY pack-1 units per
// pack-2. An empty name is compared like any other text.
struct LineUnits {
    QString unitName;  // UNITNAME
    QString pack1Name;  // PACK1_NAME
    double pack1Qty = 0;  // PACK1_QTY
    QString pack2Name;  // PACK2_NAME
    double pack2Qty = 0;  // PACK2_QTY
};
// Base units per unit entered for vUnit, or none when vUnit names none of the
// three units.
std::optional<double> BaseUnitsPerUnit(const QString& vUnit, const LineUnits& units);

// Unit rule: V_UNIT assigned; pack-unit lookup only.
// Assigns: B_PRICE := STD_COST x base units of the unit (1, PACK1_QTY or
// PACK1_QTY x PACK2_QTY); nothing when V_UNIT names none of the units, and
// nothing in the other lookup modes (a sales package is priced by the code
// rule).
// Sets off: the B_PRICE rule (DiscountRule), and through it AmountRule.
struct UnitRuleInput {
    LookupMode mode = LookupMode::PackUnit;
    QString vUnit;  // V_UNIT (new value)
    LineUnits units;
    double stdCost = 0;  // STD_COST: cost per base unit
};
struct UnitRuleResult {
    std::optional<double> bPrice;  // B_PRICE
    Assignments assignments() const;
};
UnitRuleResult UnitRule(const UnitRuleInput& in);

// ---------------------------------------------------------------------------
// Cost rule: STD_COST assigned. Shows a margin figure in DISCOUNT while the
// line is edited; posting replaces it by the gross margin.
// Assigns: DISCOUNT :=
//   pack-unit lookup:     R(STD_COST x 100 / SALE_PRICE) "%" when SALE_PRICE
//                         is not 0, else "100%" (cost as a share of the
//                         market price, as the clerk is used to reading it);
//   sales-package lookup: R((SALE_PRICE - STD_COST) x 100 / STD_COST) "%" when
//                         both are not 0, else "100%" (mark-up on cost);
//   other lookup mode:    nothing.
struct CostRuleInput {
    LookupMode mode = LookupMode::PackUnit;
    double stdCost = 0;  // STD_COST (new value)
    double salePrice = 0;  // SALE_PRICE
};
struct CostRuleResult {
    std::optional<QString> discount;  // DISCOUNT
    Assignments assignments() const;
};
CostRuleResult CostRule(const CostRuleInput& in);

// Gross margin text of a posted line: R((SALE_PRICE - STD_COST) x 100 /
// SALE_PRICE) "%", "100%" when SALE_PRICE is 0.
QString GrossMarginText(double salePrice, double stdCost);

// ---------------------------------------------------------------------------
// Line posting: the line is about to be stored (by the clerk leaving the
// line, by the header save posting each line, by an import).
//
// Assigns, in this order (a field is left out when the step keeps it):
//   1. AMT        TOTAL_KIND 0: V_QTY x V_PRICE; 1: R(V_QTY x V_PRICE);
//                 any other value: kept.
//   2. pack-unit lookup, when V_UNIT names a unit with f base units:
//      QTY := V_QTY x f; give_qty := V_GIVE_QTY x f;
//      STD_COST := V_PRICE / f, 0 when QTY is 0. Unknown unit: all three kept.
//   3. sales-package lookup: QTY := V_QTY x PACK_QTY;
//      give_qty := V_GIVE_QTY x PACK_QTY; STD_COST := AMT / QTY, 0 when QTY
//      is 0 (AMT as step 1 left it).
//   4. DISCOUNT   gross margin from SALE_PRICE and STD_COST (as now set).
//      Steps 2 to 4 are skipped in the other lookup mode.
//   5. NEW_QTY    QTY + OLD_QTY.
//   6. FREE_TAX   := STD_COST when the line's TAX_KIND is "免稅"; else kept.
//   7. FREE_AMT   FREE_TAX x QTY.
// Sets off: only STD_COST has a rule (CostRule); its DISCOUNT figure is then
// overwritten by step 4, so the wiring may let the cascade run as it will.
struct LinePostingInput {
    LookupMode mode = LookupMode::PackUnit;
    int totalKind = 0;  // TOTAL_KIND setting
    double vQty = 0;  // V_QTY
    double vPrice = 0;  // V_PRICE
    double amt = 0;  // AMT as stored
    QString vUnit;  // V_UNIT
    LineUnits units;
    double packQty = 0;  // PACK_QTY (sales package)
    double vGiveQty = 0;  // V_GIVE_QTY
    double qty = 0;  // QTY as stored
    double giveQty = 0;  // give_qty as stored
    double stdCost = 0;  // STD_COST as stored
    double salePrice = 0;  // SALE_PRICE
    double oldQty = 0;  // OLD_QTY
    QString taxKind;  // the line's TAX_KIND
    double freeTax = 0;  // FREE_TAX as stored
};
struct LinePostingResult {
    std::optional<double> amt;  // AMT
    std::optional<double> qty;  // QTY
    std::optional<double> giveQty;  // give_qty
    std::optional<double> stdCost;  // STD_COST (sets off CostRule)
    std::optional<QString> discount;  // DISCOUNT
    double newQty = 0;  // NEW_QTY
    std::optional<double> freeTax;  // FREE_TAX
    double freeAmt = 0;  // FREE_AMT
    Assignments assignments() const;
};
LinePostingResult LinePosting(const LinePostingInput& in);

// ---------------------------------------------------------------------------
// Edit guard: a line is about to be added or changed. While the header is
// only viewed (neither edited nor inserted) the change is refused with the
// warning below.
std::optional<Refusal> LineEditGuard(bool headerEditingOrInserting);
inline const QString kEnterEditModeFirst = QStringLiteral("請先進入修改模式...!");

}  // namespace tovra::bill
