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

// The other rounding, for tests of a whole number and never for money: halves go to the even
// neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2). The save asks whether a line's cost rounds to a
// whole number other than 0 before it keeps the cost as the product's latest (so 0.5 leaves the
// product alone, 0.6 does not), and a label count rounds a base quantity the same way. Totals
// would drift by a unit if they went through here, so they never do. A zero result is +0.
double roundHalfEven(double value);

// Whole-number text of a RoundToInt result, without decimals or grouping.
QString WholeNumberText(double wholeNumber);

// An empty number reads as 0; this is that reading for values that cross
// from the record set (null QVariant, empty text or text that is not a
// number all give 0).
double NumberOrZero(const QVariant& value);

// Null stays distinct from 0 where a rule tells them apart (U_DIS, IDISCOUNT,
// the running sums). Text that is not a number reads as null.
std::optional<double> OptionalNumber(const QVariant& value);

}  // namespace tovra::bill
