#pragma once
// The searches the bill opens in a dialog and what it does with the row or codes chosen: the
// header search of "查詢F1" (to the chosen bill of the bill list), the provider search of a
// double click on the provider combo (the chosen provider into the header) and the product
// picker of "單品查詢" (one line per picked code, in the order picked). The dialogs are shown
// through the form's dialog port, so tests drive them with scripts.
#include "dialogs/lookup_dialog.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class BillForm;
class CommandTable;

class BillLookups {
public:
    // form must outlive this object.
    explicit BillLookups(BillForm& form);
    BillLookups(const BillLookups&) = delete;
    BillLookups& operator=(const BillLookups&) = delete;

    // wwDBLookupCombo1DblClick.
    void providerSearch();
    // MenuItem1 "單品查詢".
    void productPicker();

    // wwDBLookupCombo1DblClick and MenuItem1.
    void registerCommands(CommandTable& commands);

    // The providers of the provider search, read when first searched.
    RecordSet CDS_FAC2{QStringLiteral("CDS_FAC2")};

private:
    QString searchIni() const;

    BillForm& m_form;
    // The data source the lookups show their lists through.
    dialogs::ListSource DS_Search;
};

}  // namespace tovra::bill
