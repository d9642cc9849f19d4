#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace tovra::bill {

// The one rounding operation of the bill: half away from zero (2.5 -> 3,
// -2.5 -> -3, 0.49 -> 0). Money totals are whole units because every total
// goes through here and nowhere else.
//
// The result is a double holding a whole number rather than a 32-bit
// integer: a total beyond +-2^31 must come out as itself, not wrap or turn
// into 0 and silently drop out of the bill. A zero result is always +0, so
// that its text is "0", never "-0". A non-finite value (only reachable with
// an absurd tax rate of -1) is returned unchanged rather than hidden.
double RoundToInt(double value);

// Whole-number text of a RoundToInt result, without decimals or grouping.
QString WholeNumberText(double wholeNumber);

// An empty number reads as 0; this is that reading for values that cross
// from the record set (null QVariant, empty text or text that is not a
// number all give 0).
double NumberOrZero(const QVariant &value);

// Null stays distinct from 0 where a rule tells them apart (U_DIS, IDISCOUNT,
// the running sums). Text that is not a number reads as null.
std::optional<double> OptionalNumber(const QVariant &value);

} // namespace tovra::bill
