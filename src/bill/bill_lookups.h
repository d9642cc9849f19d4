#pragma once
// The provider search of a double click on the provider combo: the chosen provider goes into
// the header through its rule. The dialog is shown through the form's dialog port, so tests
// drive it with a script. (The header search is the browsing part's, the product picker the
// side actions'.)
#include "bill/bill_context.h"
#include "dialogs/lookup_dialog.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class CommandTable;

class BillLookups {
public:
    // ctx must outlive this object.
    explicit BillLookups(const BillContext& ctx);
    BillLookups(const BillLookups&) = delete;
    BillLookups& operator=(const BillLookups&) = delete;

    // wwDBLookupCombo1DblClick.
    void providerSearch();

    void registerCommands(CommandTable& commands);

    // The providers of the provider search, read when first searched.
    RecordSet CDS_FAC2{QStringLiteral("CDS_FAC2")};

private:
    const BillContext& m_ctx;
    // The data source the lookups show their lists through.
    dialogs::ListSource DS_Search;
};

}  // namespace tovra::bill
