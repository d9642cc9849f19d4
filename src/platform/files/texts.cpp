/*
 * Converts dates, times, reals and integers to and from their text forms, and compares padded flag
 * texts. Both real formatters go through realText, which takes rounded digits and an exponent from
 * std::to_chars and hands them to layoutReal for the final notation. In the other direction the
 * strict readers throw ConvertError quoting the text, while strToIntDef reports failure only
 * through the caller's default; strToInt, and IniFile's integer and boolean readers, build on
 * that. The functions share no state, so they can be called in any order.
 */
#include "platform/files/texts.h"

#include "platform/files/errors.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tovra::files {
namespace {

QString pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Lays out decimal digits d1 d2 ... with the value d1.d2... x 10^exp the way the platform
// writes reals: fixed notation while the integer part has at most 15 digits and the value
// is not below 0.0001, else "d.dddE[-]x".
QString layoutReal(bool negative, std::string digits, int exp)
{
    // Zeros at the end carry no value here because exp alone places the point; the fixed branch
    // below puts back those the integer part needs. One digit is kept, as digits[0] is read later.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out;
    if (negative)
        out += '-';
    if (exp >= 15 || exp < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exp);
    } else if (exp >= 0) {
        // With digits "15", exp 3 gives four integer digits and so "1500", while exp 0 gives
        // "1.5".
        const size_t intDigits = size_t(exp) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
        } else {
            out.append(digits, 0, intDigits);
            out += '.';
            out.append(digits, intDigits);
        }
    } else {
        out += "0.";
        // For exp -4 and digits "15" this adds three zeros, giving "0.00015".
        out.append(size_t(-exp - 1), '0');
        out += digits;
    }
    return QString::fromStdString(out);
}

QString realText(double value, int precision)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Negative zero compares equal to 0 too, so it also comes out without a sign.
    if (value == 0)
        return QStringLiteral("0");
    char buf[64];
    // A precision counts significant digits, hence one less after the point; 0 asks for the
    // shortest digits that read back as the same double. The sum 0.1 + 0.2 gives "0.3" at 15
    // digits but "0.30000000000000004" in the shortest form. Rounding happens here, before the
    // exponent is read, so a carry such as 9.99... to 10 is already in it.
    const auto res = precision > 0
        ? std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1)
        : std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string sci(buf, res.ptr);  // "d.ddde+XX" or "de+XX"
    const size_t e = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (sci[i] != '.')
            digits += sci[i];
    const int exp = std::atoi(sci.c_str() + e + 1);
    return layoutReal(value < 0, digits, exp);
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('_'); }

}  // namespace

QString formatDate(const QDate& date)
{
    // An invalid date gives an empty text, not an error; formatMonth and formatTime do the same.
    if (!date.isValid())
        return QString();
    return pad(date.year(), 4) + QLatin1Char('/') + pad(date.month(), 2) + QLatin1Char('/') + pad(date.day(), 2);
}

QString formatMonth(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return pad(date.year(), 4) + QLatin1Char('/') + pad(date.month(), 2);
}

QString formatTime(const QTime& time)
{
    if (!time.isValid())
        return QString();
    return pad(time.hour(), 2) + QLatin1Char(':') + pad(time.minute(), 2) + QLatin1Char(':') + pad(time.second(), 2);
}

QString floatToStr(double value) { return realText(value, 15); }

QString floatToStrExact(double value) { return realText(value, 0); }

bool flagIs(const QString& stored, QLatin1String word, Qt::CaseSensitivity cs)
{
    // Only the stored text is trimmed, so a word passed with blanks at its ends cannot match.
    return QStringView(stored).trimmed().compare(word, cs) == 0;
}

int strToIntDef(const QString& text, int defaultValue)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A text that ends after its blanks, sign or hex prefix, such as "-" or "$", has no digits and
    // is no number.
    if (i >= n)
        return defaultValue;
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        // The limit to ASCII matters because isDigit also accepts the decimal digits of other
        // scripts, for which subtracting '0' would give a wrong value. Blanks after the number end
        // up here as well, so "12 " gives the default.
        const int digit = QChar::isDigit(text.at(i).unicode()) && text.at(i).unicode() < 128
            ? text.at(i).unicode() - '0'
            : (base == 16 && text.at(i).toLower() >= QLatin1Char('a') && text.at(i).toLower() <= QLatin1Char('f'))
            ? text.at(i).toLower().unicode() - 'a' + 10
            : -1;
        if (digit < 0)
            return defaultValue;
        magnitude = magnitude * quint64(base) + quint64(digit);
        // Checked after each digit, so magnitude is below 2^32 before the next multiplication and
        // cannot overflow 64 bits, however long the text is.
        if (magnitude > 0xFFFFFFFFull)
            return defaultValue;
    }
    if (base == 16) {  // hex spells the 32 bits, as the platform reads it
        // "$FFFFFFFF" therefore reads as -1, and "-$FFFFFFFF" as 1, whereas decimal 4294967295
        // gives the default.
        const qint32 bits = qint32(quint32(magnitude));
        return negative ? int(-qint64(bits)) : bits;
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (negative)
        return magnitude <= 2147483648ull ? int(-qint64(magnitude)) : defaultValue;
    return magnitude <= 2147483647ull ? int(magnitude) : defaultValue;
}

int strToInt(const QString& text)
{
    const int a = strToIntDef(text, 0);
    // A result of 0 may be a real zero or the default, so a second call with another default tells
    // them apart: "0" gives 0 both times, "abc" gives 0 and then 1.
    if (a == 0 && strToIntDef(text, 1) == 1)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return a;
}

double strToFloat(const QString& text)
{
    const QByteArray t = text.trimmed().toLatin1();
    const char* first = t.constData();
    const char* last = first + t.size();
    // std::from_chars does not accept a leading plus sign.
    if (first != last && *first == '+')
        ++first;
    bool plain = first != last;
    for (const char* p = first; p != last; ++p)
        if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == 'e' || *p == 'E' || *p == '-' ||
              *p == '+'))
            plain = false;  // no "inf", "nan" or hex floats
    double value = 0;
    if (plain && !text.contains(QChar(0))) {
        const auto res = std::from_chars(first, last, value, std::chars_format::general);
        // The whole text must be used up: "1.2.3" passes the character check above, but parsing
        // stops at the second point. A value out of range, such as "1e999", sets an error code and
        // throws too.
        if (res.ec == std::errc() && res.ptr == last)
            return value;
    }
    throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

QDate strToDate(const QString& text)
{
    if (text.size() == 10 && text.at(4) == QLatin1Char('/') && text.at(7) == QLatin1Char('/')) {
        bool ok = true;
        // Each position is checked because toInt alone would also take a sign, as in "+206".
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            ok = ok && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9';
        if (ok) {
            const QDate d(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
            // Rejects dates the calendar lacks, such as 2023/02/29.
            if (d.isValid())
                return d;
        }
    }
    throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
}

QDate readMaskedDate(const QString& entryText)
{
    const auto invalid = [&] { return ConvertError(QStringLiteral("'%1' is not a valid date").arg(entryText)); };
    const QStringList parts = entryText.split(QLatin1Char('/'));
    if (parts.size() != 3)
        throw invalid();
    int numbers[3] = {0, 0, 0};
    const int maxDigits[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        const QString& part = parts.at(p);
        // This limit also keeps the number built below to four digits at most.
        if (part.size() > maxDigits[p])
            throw invalid();
        int digits = 0;
        bool seenDigit = false;
        bool blankAfterDigit = false;
        for (QChar c : part) {
            if (c.unicode() >= '0' && c.unicode() <= '9') {
                if (blankAfterDigit)  // "1 2" is no number
                    throw invalid();
                numbers[p] = numbers[p] * 10 + (c.unicode() - '0');
                ++digits;
                seenDigit = true;
            } else if (isBlank(c)) {
                // Blanks before the first digit leave this false, so " 3" and "3_" both read as 3;
                // a digit after a later blank is refused.
                blankAfterDigit = seenDigit;
            } else {
                throw invalid();
            }
        }
        // The mask requires all four year digits; month and day need at least one.
        if (digits == 0 || (p == 0 && digits != 4))
            throw invalid();
    }
    const QDate date(numbers[0], numbers[1], numbers[2]);
    if (!date.isValid())
        throw invalid();
    return date;
}

}  // namespace tovra::files
