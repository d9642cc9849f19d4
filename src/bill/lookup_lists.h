#pragma once
// The lookup lists of the header's combos (providers, purchasers, accounting departments) and of
// the project pick. Each is read when first needed, which keeps them out of the window's start-up.
#include "platform/db/connection.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

struct LookupLists {
    RecordSet CDS_Provider{QStringLiteral("CDS_Provider")};
    RecordSet CDS_Employee{QStringLiteral("CDS_Employee")};
    RecordSet CDS_PROJ{QStringLiteral("CDS_PROJ")};
    RecordSet CDS_AccDep{QStringLiteral("CDS_AccDep")};

    // Opens `list`, one of the four above, from connection 1 unless it is open already.
    static void open(RecordSet& list, db::Connection& conn1);
};

}  // namespace tovra::bill
