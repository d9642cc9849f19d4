#include "platform/recordset/display_format.h"

#include <QStringList>
#include <cmath>
#include <string>

namespace tovra {

namespace {

struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0;  // 0s before the point
    int minDec = 0;  // 0s after the point
    int maxDec = 0;  // 0s and #s after the point
    bool thousands = false;
    bool hasDigits = false;
};

bool isPatternChar(QChar c) { return c == u'0' || c == u'#' || c == u'.' || c == u','; }

// Splits on ';' outside quotes.
QStringList splitSections(const QString& format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// One character of the digit pattern (0, #, the point or a comma) into the section.
void takePatternChar(Section& s, QChar c, bool& afterPoint)
{
    if (c == u'.') {
        afterPoint = true;
    } else if (c == u',') {
        if (!afterPoint)
            s.thousands = true;
    } else {
        s.hasDigits = true;
        if (afterPoint) {
            ++s.maxDec;
            if (c == u'0')
                s.minDec = s.maxDec;
        } else if (c == u'0' || s.minInt > 0) {
            // A # after the first 0 still asks for a digit there ("0#" is two digits).
            ++s.minInt;
        }
    }
}

Section parseSection(const QString& text)
{
    Section s;
    QString* literal = &s.prefix;
    bool inPattern = false, afterPattern = false, afterPoint = false;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                *literal += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            if (inPattern) {
                inPattern = false;
                afterPattern = true;
                literal = &s.suffix;
            }
            continue;
        }
        if (isPatternChar(c) && !afterPattern) {
            inPattern = true;
            takePatternChar(s, c, afterPoint);
            continue;
        }
        if (inPattern) {
            inPattern = false;
            afterPattern = true;
            literal = &s.suffix;
        }
        *literal += c;
    }
    return s;
}

// Decimal digits of |value| rounded half away from zero at maxDec decimals, taken from the
// 15-significant-digit form. Returns integer and fraction digit strings.
void roundedDigits(double value, int maxDec, std::string& intPart, std::string& frac)
{
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 14);  // d.ddddddddddddddde+XX
    std::string digits;
    digits += e[0];
    const int ePos = e.indexOf('e');
    for (int i = 2; i < ePos; ++i)
        digits += e[i];
    int intLen = e.mid(ePos + 1).toInt() + 1;
    if (intLen <= 0) {
        digits.insert(0, std::string(size_t(1 - intLen), '0'));
        intLen = 1;
    }
    const size_t need = size_t(intLen) + size_t(maxDec);
    if (digits.size() < need)
        digits.append(need - digits.size(), '0');
    if (digits.size() > need) {
        const bool up = digits[need] >= '5';
        digits.resize(need);
        if (up) {
            int i = int(need) - 1;
            while (i >= 0 && digits[size_t(i)] == '9')
                digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(0, "1");
                ++intLen;
            }
        }
    }
    intPart = digits.substr(0, size_t(intLen));
    frac = digits.substr(size_t(intLen));
}

QString formatSection(double value, const Section& s)
{
    if (!s.hasDigits)
        return s.prefix + s.suffix;
    std::string intPart, frac;
    roundedDigits(value, s.maxDec, intPart, frac);
    size_t lead = 0;
    while (lead < intPart.size() && intPart[lead] == '0')
        ++lead;
    intPart.erase(0, lead);
    if (int(intPart.size()) < s.minInt)
        intPart.insert(0, std::string(size_t(s.minInt) - intPart.size(), '0'));
    while (int(frac.size()) > s.minDec && frac.back() == '0')
        frac.pop_back();

    QString out;
    const int n = int(intPart.size());
    for (int i = 0; i < n; ++i) {
        if (s.thousands && i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += QChar(intPart[size_t(i)]);
    }
    if (!frac.empty())
        out += u'.' + QString::fromLatin1(frac.data(), int(frac.size()));
    return s.prefix + out + s.suffix;
}

bool roundsToZero(double value, int maxDec)
{
    std::string i, f;
    roundedDigits(value, maxDec, i, f);
    return (i + f).find_first_not_of('0') == std::string::npos;
}

}  // namespace

QString formatFloat(double value, const QString& format)
{
    if (format.isEmpty() || !std::isfinite(value))
        return floatToText(value);
    const QStringList parts = splitSections(format);
    const Section positive = parseSection(parts.value(0));
    if (parts.size() >= 3 && !parts[2].isEmpty() && roundsToZero(value, positive.maxDec))
        return formatSection(0.0, parseSection(parts[2]));
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return formatSection(value, parseSection(parts[1]));
    QString text = formatSection(value, positive);
    // No "-0.00": a negative that rounds to zero shows as zero.
    if (value < 0 && !roundsToZero(value, positive.maxDec))
        text.prepend(u'-');
    return text;
}

QString floatToText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

}  // namespace tovra
