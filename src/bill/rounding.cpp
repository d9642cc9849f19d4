#include "bill/rounding.h"

#include <cmath>

namespace tovra::bill {

double RoundToInt(double value)
{
    if (!std::isfinite(value))
        return value;
    // std::round is half away from zero and exact for every double; adding
    // +0.0 turns a -0.0 result (e.g. from -0.4) into +0.0.
    return std::round(value) + 0.0;
}

double roundHalfEven(double value)
{
    const double r = std::nearbyint(value);  // the default rounding mode ties to even
    return r == 0 ? 0 : r;
}

QString WholeNumberText(double wholeNumber)
{
    // A whole number is written as the integer it is: the same digits, without the fixed-point
    // conversion that every line's margin text went through.
    if (std::trunc(wholeNumber) == wholeNumber && std::fabs(wholeNumber) < 1e15)
        return QString::number(qlonglong(wholeNumber));
    return QString::number(wholeNumber + 0.0, 'f', 0);
}

std::optional<double> OptionalNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // What the record set holds in a number field: read as it is, without a conversion.
    if (value.typeId() == QMetaType::Double)
        return *static_cast<const double*>(value.constData());
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? std::optional<double>(number) : std::nullopt;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

double NumberOrZero(const QVariant& value) { return OptionalNumber(value).value_or(0.0); }

}  // namespace tovra::bill
