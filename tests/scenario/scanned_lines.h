#pragma once
// A line as a clerk scans it: a new line, its code through the code rule (product, unit, cost
// and market price from the product and the price sources), then the base unit chosen, the
// quantity and the unit price (單價) typed, each assignment running its field's rule, and the line stored.
#include "forms/base/command.h"
#include "harness/bill_harness.h"

namespace tovra::test {

inline bool scanLine(BillHarness& h, const QString& code, double qty, double price)
{
    return runCommand(h.ui(), [&] {
        RecordSet& l = h.lines();
        l.append();
        l.setValue("TEMPPRODID", code, ChangeOrigin::User);
        if (l.field("PROD_ID").asString().isEmpty())
            throw std::runtime_error("the code " + code.toStdString() + " resolved to no product");
        // The scenario receives in base units, whatever the product's usual purchase unit is.
        l.setValue("V_UNIT", l.value("UNITNAME"), ChangeOrigin::User);
        l.setValue("V_QTY", qty, ChangeOrigin::User);
        l.setValue("V_PRICE", price, ChangeOrigin::User);  // the unit price after any discount
        l.post();
    });
}

}  // namespace tovra::test
