#pragma once
#include <QString>

namespace tovra {

// Number display formats in the platform's picture notation, the subset our windows use:
//   0   a digit, always shown (leading/trailing zeros kept up to the number of 0s)
//   #   a digit, shown only when significant
//   .   the decimal point; 0s after it are fixed decimals, #s optional decimals
//   ,   anywhere before the point: thousands separators in the integer part
//   'x' or "x"  literal text; any other character outside the digit pattern is literal too
//   ;   sections: positive;negative;zero (the negative section gets no minus sign of its own)
// Examples: "#,#0.00" 1234.5 -> "1,234.50"; "#,#0" 1234.5 -> "1,235"; "0.00" -> "0.50".
// The value is first taken to 15 significant digits and then rounded half away from zero at
// the last decimal shown, so 2.675 with "0.00" shows "2.68" as the clerk expects.
// An empty format gives floatToText.
QString formatFloat(double value, const QString& format);

// The plain text of a real: up to 15 significant digits, no exponent for ordinary sizes,
// "." as decimal point ("12.5", "100", "0.1").
QString floatToText(double value);

}  // namespace tovra
