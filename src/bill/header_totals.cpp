/*
 * Feeds values from the header, the lines and the settings to the arithmetic of totals.h and
 * writes the results back through the record sets. Totals are written only while the header is
 * edited or inserted. During a long run of posts a OnceAtEnd scope turns the plain RecalcTotals
 * into a note, which catchUp settles when the outermost scope ends or the allowance rule needs the
 * figures.
 */
#include "bill/header_totals.h"

#include "bill/bill_fields.h"
#include "bill/totals.h"

#include <exception>
#include <utility>

namespace tovra::bill {

HeaderTotals::HeaderTotals(BillRecords& records, const BillSettings& settings, const BillState& state)
    : m_records(records)
    , m_header(records.CDS_Instorage)
    , m_lines(records.CDS_InstorageSub)
    , m_settings(settings)
    , m_state(state)
{
    // Fields are looked up by name once and their addresses kept, so both record sets must already
    // have them and keep them in place.
    auto header = [this](const QString& name) { return &m_header.field(name); };
    m_h = HeaderFields{header(hf::TAX_KIND), header(hf::IDISCOUNT), header(hf::TOTAL_MONEY), header(hf::TOTAL_DISCOUNT),
                       header(hf::PAYED_AMT)};
    auto line = [this](const QString& name) { return &m_lines.field(name); };
    m_f = LineFields{line(lf::STD_COST), line(lf::FREE_TAX), line(lf::net_cost), line(lf::QTY), line(lf::TAX_KIND)};
}

void HeaderTotals::RecalcTotals()
{
    // Tested before the editing state, which is looked at only when the held call is made.
    if (m_holding > 0) {
        m_heldBack = true;
        return;
    }
    if (!headerEditing())
        return;
    RecalcTotals(m_h.TAX_KIND->asString());
}

void HeaderTotals::catchUp()
{
    if (!m_heldBack)
        return;
    m_heldBack = false;
    // With the count at zero RecalcTotals works instead of noting itself again; it is restored on
    // both paths because the open scopes still count it down.
    const int holding = std::exchange(m_holding, 0);
    try {
        RecalcTotals();
    } catch (...) {
        m_holding = holding;
        throw;
    }
    m_holding = holding;
}

HeaderTotals::OnceAtEnd::OnceAtEnd(HeaderTotals& totals) : m_totals(totals), m_errors(std::uncaught_exceptions())
{
    ++m_totals.m_holding;
}

HeaderTotals::OnceAtEnd::~OnceAtEnd()
{
    if (--m_totals.m_holding > 0)
        return;
    // Compared with the count at the start, not with zero, so a scope opened while another
    // exception is already unwinding still ends normally.
    if (std::uncaught_exceptions() > m_errors) {
        m_totals.m_heldBack = false;
        return;
    }
    try {
        m_totals.catchUp();
    } catch (...) {
        // Only numbers are written into fields without rules; nothing is left to refuse them.
    }
}

// Does not look at m_holding: a change of tax kind is worked out at once, even inside a OnceAtEnd.
void HeaderTotals::RecalcTotals(const QString& taxKind)
{
    if (!headerEditing())
        return;
    RecalcTotalsInput in;
    in.taxKind = taxKind;
    in.subTotal = OptionalNumber(m_records.SUB_Total());
    in.subTFree = OptionalNumber(m_records.SUB_TFree());
    in.taxIn = m_settings.TAX_IN;
    in.iDiscount = OptionalNumber(m_h.IDISCOUNT->value());
    applyAssignments(m_header, bill::RecalcTotals(in).assignments());
}

void HeaderTotals::bsSkinDBRadioGroup2Change(const QString& newTaxKind)
{
    const int lines = m_lines.isActive() ? m_lines.recordCount() : 0;
    if (TaxKindChangeRecalcs(m_state.BillListOpened, headerEditing(), lines))
        RecalcTotals(newTaxKind);
}

void HeaderTotals::CDS_InstorageTOTAL_DISCOUNT2Validate(Field& field)
{
    // TOTAL_MONEY may be out of date during a run, and SURPLUS would be figured from it.
    catchUp();
    SurplusInput in;
    in.totalMoney = NumberOrZero(m_h.TOTAL_MONEY->value());
    in.totalDiscount = NumberOrZero(m_h.TOTAL_DISCOUNT->value());
    in.payedAmt = NumberOrZero(m_h.PAYED_AMT->value());
    in.totalDiscount2 = NumberOrZero(field.value());
    m_header.setValue(hf::SURPLUS, Surplus(in));
}

void HeaderTotals::applyNetCost()
{
    NetCostInput in;
    in.headerTaxKind = m_h.TAX_KIND->asString();
    in.taxIn = m_settings.TAX_IN;
    in.stdCost = NumberOrZero(m_f.STD_COST->value());
    in.freeTax = NumberOrZero(m_f.FREE_TAX->value());
    in.netCost = NumberOrZero(m_f.net_cost->value());
    in.qty = NumberOrZero(m_f.QTY->value());
    in.lineTaxKind = m_f.TAX_KIND->asString();
    applyAssignments(m_lines, NetCost(in).assignments());
}

}  // namespace tovra::bill
