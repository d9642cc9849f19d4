#pragma once

// Readable failure messages for Qt values in GoogleTest.

#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << value.typeName() << ", \"" << value.toString().toStdString() << "\")";
}

#include <optional>
#include <sstream>
#include <string>

// Short text of an optional number for parameter descriptions ("-" = empty).
inline std::string OptText(const std::optional<double>& value)
{
    if (!value)
        return "-";
    std::ostringstream os;
    os << *value;
    return os.str();
}
