/*
 * Expands the field tables of the header file into lists built on the first call and then kept, so
 * a field's stored name, kind, size and label cannot drift from its hf or lf name.
 */
#include "bill/bill_fields.h"

namespace tovra {

// #name makes the identifier itself the stored name.
#define TOVRA_FIELD_DEF(name, kind, size, label) {#name, BillFieldKind::kind, size, label},

const std::vector<BillFieldDef>& headerFields()
{
    static const std::vector<BillFieldDef> fields{TOVRA_HEADER_FIELDS(TOVRA_FIELD_DEF)};
    return fields;
}

const std::vector<BillFieldDef>& lineFields()
{
    static const std::vector<BillFieldDef> fields{TOVRA_LINE_FIELDS(TOVRA_FIELD_DEF)};
    return fields;
}

#undef TOVRA_FIELD_DEF

const std::vector<const char*>& lineGridColumns()
{
    static const std::vector<const char*> columns{
        "RECID", "TEMPPRODID", "PROD_NAME",  "V_QTY",    "V_UNIT",   "B_PRICE",    "U_DIS",        "V_PRICE",
        "AMT",   "V_GIVE_QTY", "SALE_PRICE", "STOCK_ID", "DISCOUNT", "PROD_SCALE", "PROD_BARCODE", "REMARK",
    };
    return columns;
}

}  // namespace tovra
