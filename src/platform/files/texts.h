#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace tovra::files {

// The text forms the bill keeps its dates, times and numbers in. Dates and months are
// compared as text, so every form is fixed width and zero-padded.

QString formatDate(const QDate& date);  // "YYYY/MM/DD"
QString formatMonth(const QDate& date);  // "YYYY/MM"
QString formatTime(const QTime& time);  // "hh:nn:ss", 24-hour

// A real's text form: at most 15 significant digits, no trailing zeros, fixed notation
// unless the number is very large or very small ("0.3", "1E20", "1.5E-7").
QString floatToStr(double value);
// Same layout with the shortest digits that read back as the same double (for files).
QString floatToStrExact(double value);

// Whole number from text: optional blanks in front, a sign, decimal digits or $/0x hex,
// within 32 bits; anything else gives the default.
int strToIntDef(const QString& text, int defaultValue);

// Whether a stored flag says `word`. The ERP's programs write such columns padded (a CHAR
// column, or an IIF of texts of different lengths gives "True "), so blanks at either end do
// not count.
bool flagIs(const QString& stored, QLatin1String word, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// As strToIntDef, but a text that is not a whole number throws
// ConvertError "'abc' is not a valid integer value".
int strToInt(const QString& text);
// A real in decimal or exponent form ('.' as separator); otherwise ConvertError
// "'abc' is not a valid floating point value". Surrounding blanks are allowed.
double strToFloat(const QString& text);
// Reads "YYYY/MM/DD" strictly; otherwise ConvertError "'...' is not a valid date".
QDate strToDate(const QString& text);

// Reads the text of a date entry typed through the mask "!0000/99/99" (blanks shown as
// ' ' or '_'). The four year digits are required; month and day may have one or two
// digits, padded with blanks. A month or day left entirely blank, an impossible date,
// or an entry left blank altogether throws ConvertError "'2006/13/01' is not a valid date".
QDate readMaskedDate(const QString& entryText);

}  // namespace tovra::files
