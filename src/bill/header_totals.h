#pragma once
// The header totals that follow the lines: RecalcTotals from the lines' running sums by the
// header's tax kind, the recalculation on a change of tax kind, the allowance rule, and the net
// cost the header save gives a line by the header's tax kind. The arithmetic is totals.h's; here
// it reads the record sets and makes its assignments through them.
#include <QString>

#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/bill_state.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class HeaderTotals {
public:
    // The handlers of the header's TAX_KIND and TOTAL_DISCOUNT2 rules (wired in rule_wiring).
    // records, settings and state must outlive this object; settings and state are read each time.
    HeaderTotals(BillRecords& records, const BillSettings& settings, const BillState& state);
    HeaderTotals(const HeaderTotals&) = delete;
    HeaderTotals& operator=(const HeaderTotals&) = delete;

    // From the running sums by the header's TAX_KIND. Writes only while the header is being
    // edited or inserted: a bill that is only viewed keeps the totals it was saved with.
    // While a OnceAtEnd is in force it is only noted, and made when that ends.
    void RecalcTotals();
    // The same with the tax kind just chosen (the radio group shows it before the field has it).
    void RecalcTotals(const QString& taxKind);
    // The header's tax kind changed to newTaxKind: the totals follow only once the bill list has
    // been opened, while the header is edited or inserted, on a bill with at least one line.
    // The radio group bsSkinDBRadioGroup2 is bound to TAX_KIND, so this runs as the field's rule,
    // by the clerk's choice or by code.
    void bsSkinDBRadioGroup2Change(const QString& newTaxKind);
    // Allowance rule: SURPLUS follows TOTAL_DISCOUNT2.
    void CDS_InstorageTOTAL_DISCOUNT2Validate(Field& field);
    // The header save's net cost of the current line (being edited): net_cost, and for a
    // tax-exempt product FREE_TAX and FREE_AMT; posting the line afterwards sets those again.
    void applyNetCost();

    // For the length of a long run of line posts (an order import), the RecalcTotals of each
    // post is held back and made once when the run ends: the totals of the lines as then
    // stored, which are those the last post would have left, since the posts in between change
    // nothing else they are figured from. Nothing the run sets off reads the totals; one that
    // does (the allowance rule) has them made first. A run that ends in an error leaves them
    // held back: a refused import puts the header back as it was, totals included. Scopes nest;
    // the outermost one makes the totals.
    class OnceAtEnd {
    public:
        explicit OnceAtEnd(HeaderTotals& totals);
        ~OnceAtEnd();
        OnceAtEnd(const OnceAtEnd&) = delete;
        OnceAtEnd& operator=(const OnceAtEnd&) = delete;

    private:
        HeaderTotals& m_totals;
        int m_errors;  // exceptions in flight when the scope began
    };

private:
    bool headerEditing() const { return m_header.isEditing(); }
    // Makes the totals now when a RecalcTotals is being held back.
    void catchUp();

    BillRecords& m_records;
    RecordSet& m_header;
    RecordSet& m_lines;
    const BillSettings& m_settings;
    const BillState& m_state;
    int m_holding = 0;  // OnceAtEnd scopes in force
    bool m_heldBack = false;  // a RecalcTotals came while holding

    struct HeaderFields {
        Field *TAX_KIND, *IDISCOUNT, *TOTAL_MONEY, *TOTAL_DISCOUNT, *PAYED_AMT;
    } m_h;
    // The line fields of the net cost.
    struct LineFields {
        Field *STD_COST, *FREE_TAX, *net_cost, *QTY, *TAX_KIND;
    } m_f;
};

}  // namespace tovra::bill
