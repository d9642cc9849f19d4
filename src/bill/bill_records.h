#pragma once
// The in-memory records of one bill window: the bill list (CDS_Instorage) and the lines of the
// current bill (CDS_InstorageSub). The repeated-product check keeps an index of the lines
// (ProductIndex) instead of a copy of them.
#include "bill/bill_fields.h"
#include "bill/bill_settings.h"
#include "bill/line_arithmetic.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

struct BillRecords {
    BillRecords();

    RecordSet CDS_Instorage{QStringLiteral("CDS_Instorage")};
    RecordSet CDS_InstorageSub{QStringLiteral("CDS_InstorageSub")};

    // The display formats of the quantity, price, total and tax fields by their decimals.
    void setDisplayFormats(const BillSettings& settings);

    // The running sums of the lines: sum(AMT) and sum(FREE_AMT); null when no line has one.
    QVariant SUB_Total() const { return CDS_InstorageSub.aggregateValue(QStringLiteral("SUB_Total")); }
    QVariant SUB_TFree() const { return CDS_InstorageSub.aggregateValue(QStringLiteral("SUB_TFree")); }
};

// Defines the fields of a header or line record set from their tables, labels included.
void defineHeaderFields(RecordSet& rs);
void defineLineFields(RecordSet& rs);

// Makes a rule's assignments, in their order, on the current record of rs: an assignment to a
// field with a rule of its own sets off that rule (depth first), as a clerk's typing would.
void applyAssignments(RecordSet& rs, const Assignments& list);

// The current line into editing, a new one on a bill without lines; the lines' edit guard
// speaks while the bill is only viewed.
void editCurrentLine(RecordSet& lines);

}  // namespace tovra::bill
