#pragma once
// The fields of the two bill records, in their order: the header (TOVRA_MASTER) and its lines
// (TOVRA_SUB). Sizes are Big5 bytes; labels are the grid titles and the names in messages.
#include <vector>

namespace tovra {

enum class BillFieldKind { Text, Real, Integer, Calculated };

struct BillFieldDef {
    const char* name;
    BillFieldKind kind;
    int size;  // text fields only
    const char* label;  // UTF-8; empty when the field has none
};

const std::vector<BillFieldDef>& headerFields();
const std::vector<BillFieldDef>& lineFields();

// The line grid's sixteen columns, in order.
const std::vector<const char*>& lineGridColumns();

}  // namespace tovra
