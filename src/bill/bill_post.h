#pragma once
// F8: what happens between the clerk's post of a bill and the bill being stored. In one place
// and in this order: the typed dates go to the header and the line being edited is posted; the
// header and every line are checked, and set beside the purchase orders they came from (a bill
// refused here keeps the counter where it was); a new bill is numbered; every line gets the
// header's number, provider and date; the discount and what is left to pay are worked out; the
// bill is written in one transaction on connection 2, tried again while another clerk holds a
// row it needs; and what was saved becomes the lines' new baseline.
//
// It runs as the header's before-post, after the post right was checked. An Abort refuses the
// post: the header stays in its editing or inserting state with everything the clerk typed, and
// a database failure anywhere on the way is told once, as "單據未存檔".
#include "bill/bill_context.h"
#include "bill/data_imports.h"
#include "bill/header_totals.h"
#include "bill/numbering.h"

namespace tovra::bill {

class BillPost {
public:
    // ctx and the peers must outlive this object.
    BillPost(const BillContext& ctx, BillNumbering& numbering, HeaderTotals& totals, DataImports& imports);
    BillPost(const BillPost&) = delete;
    BillPost& operator=(const BillPost&) = delete;

    void CDS_InstorageBeforePost();

private:
    void postEditingLine(bool cancelWithoutCode);
    // The typed dates, the tax kind, the stock location, the change stamp; refuses with Abort.
    void prepareHeader();
    void checkLinesBeforeNumber();
    void stampLines();
    void workOutPayment();
    void save();
    // The date the accounts-date picker shows, from the header's ACC_DATE.
    QString accountsDate() const;
    [[noreturn]] void refuse(const QString& message);

    const BillContext& m_ctx;
    BillNumbering& m_numbering;
    HeaderTotals& m_totals;
    DataImports& m_imports;
};

}  // namespace tovra::bill
