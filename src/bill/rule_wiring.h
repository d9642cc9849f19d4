#pragma once
// Which field rule and which record event of the bill runs which part's handler: declared in
// one place (rule_wiring.cpp), as tables, instead of in the parts' constructors. A part holds its
// handlers; what sets them off is read here.
//
// Two scoped guards keep "rules off for a moment" from being done by hand: OrderImportScope,
// under which the product rules of a line stand down while a purchase order is imported, and
// RuleSuspended, under which one field takes a value without its rule.
#include "bill/bill_records.h"
#include "bill/bill_state.h"
#include "bill/header_totals.h"
#include "bill/line_rules.h"
#include "bill/product_index.h"

namespace tovra::bill {

// The arithmetic of a line and the header's totals that follow it: the line's quantity, price,
// discount, unit and cost rules, the header's tax-kind and allowance rules, and the line events
// that keep the repeated-product index and the totals current. The window wires these with the
// rest; tests of the arithmetic wire these alone.
void wireLineArithmetic(BillRecords& records, LineRules& rules, ProductIndex& index, HeaderTotals& totals);

// ImportingOrder for the length of one import, however it ends.
class OrderImportScope {
public:
    explicit OrderImportScope(BillState& state) : m_state(state) { m_state.ImportingOrder = true; }
    ~OrderImportScope() { m_state.ImportingOrder = false; }
    OrderImportScope(const OrderImportScope&) = delete;
    OrderImportScope& operator=(const OrderImportScope&) = delete;

private:
    BillState& m_state;
};

// One field without its rule for the length of the scope; the rule is back however it ends.
class RuleSuspended {
public:
    explicit RuleSuspended(Field& field) : m_field(field), m_rule(field.onValidate()) { m_field.setOnValidate({}); }
    ~RuleSuspended() { m_field.setOnValidate(std::move(m_rule)); }
    RuleSuspended(const RuleSuspended&) = delete;
    RuleSuspended& operator=(const RuleSuspended&) = delete;

private:
    Field& m_field;
    FieldRule m_rule;
};

}  // namespace tovra::bill
