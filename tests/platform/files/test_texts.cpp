/*
 * Pins down the exact text forms of dates, times and numbers, and which texts are taken back as
 * values. Formatting is checked against literal strings, and the exact real form also by reading
 * it back. The parsers are given good and bad input: refusals either give the caller's default or
 * raise a ConvertError, whose message for reals and masked dates quotes the text as it was
 * entered.
 */
#include "platform/files/errors.h"
#include "platform/files/texts.h"

#include <gtest/gtest.h>

using namespace tovra::files;

TEST(Texts, DateMonthAndTimeForms)
{
    EXPECT_EQ(formatDate(QDate(2006, 3, 5)), QStringLiteral("2006/03/05"));
    EXPECT_EQ(formatDate(QDate(987, 12, 31)), QStringLiteral("0987/12/31"));
    EXPECT_EQ(formatMonth(QDate(2006, 11, 30)), QStringLiteral("2006/11"));
    EXPECT_EQ(formatTime(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
    // A null date gives empty text, not an error or a row of zeros.
    EXPECT_EQ(formatDate(QDate()), QString());
}

TEST(Texts, RealTextHasFifteenSignificantDigits)
{
    // The sum 0.1 + 0.2 is really 0.30000000000000004; cut to 15 digits it becomes 0.3. Plain
    // notation holds up to 15 digits before the point, so 999999999999999 stays as it is while
    // 1e15 turns into 1E15. On the small side 0.0001 is still plain and 0.00001 is not.
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {0.1 + 0.2, "0.3"},
        {1e20, "1E20"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {-1.5, "-1.5"},
        {100.0, "100"},
        {0.0, "0"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {0.05, "0.05"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {1234.5678 * 3, "3703.7034"},
        {9.9999999999999999e14, "1E15"},  // rounding to 15 digits carries into a new digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(floatToStr(c.value), QLatin1String(c.expected)) << c.expected;
}

TEST(Texts, ExactRealTextReadsBackTheSameDouble)
{
    // The values include the smallest and the largest double. EXPECT_EQ compares them exactly, so
    // even an error in the last bit fails.
    for (double v : {0.1 + 0.2, 1.0 / 3.0, 1e20, 5e-324, 1.7976931348623157e308, -2.5, 105.0})
        EXPECT_EQ(strToFloat(floatToStrExact(v)), v) << qPrintable(floatToStrExact(v));
    EXPECT_EQ(floatToStrExact(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}

TEST(Texts, WholeNumberWithDefault)
{
    // Blanks are allowed before the number but not after it. $ and 0x both mark hexadecimal, so
    // $1F is 1 * 16 + 15 = 31. One past the int range, 2147483648, gives the default and doesn't
    // wrap round.
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},
        {"  7", 7},
        {"-3", -3},
        {"+4", 4},
        {"$1F", 31},
        {"0x10", 16},
        {"", -1},
        {"abc", -1},
        {"12a", -1},
        {"1.5", -1},
        {"7 ", -1},
        {"-", -1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(strToIntDef(QLatin1String(c.text), -1), c.expected) << c.text;
    EXPECT_EQ(strToInt(QStringLiteral("0")), 0);
    EXPECT_THROW(strToInt(QStringLiteral("x1")), ConvertError);
}

TEST(Texts, RealFromText)
{
    EXPECT_DOUBLE_EQ(strToFloat(QStringLiteral("0.05")), 0.05);
    // Blanks on both sides are accepted here, whereas strToIntDef refuses "7 ".
    EXPECT_DOUBLE_EQ(strToFloat(QStringLiteral(" 1E20 ")), 1e20);
    EXPECT_DOUBLE_EQ(strToFloat(QStringLiteral("-2.5")), -2.5);
    for (const char* bad : {"", "abc", "1,5", "inf", "nan", "0x10", "1e"}) {
        try {
            strToFloat(QLatin1String(bad));
            ADD_FAILURE() << bad;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1String(bad)));
        }
    }
}

TEST(Texts, MaskedDateEntry)
{
    struct Case {
        const char* entry;
        QDate expected;  // invalid: the entry is refused
    } cases[] = {
        {"2006/11/05", QDate(2006, 11, 5)},
        {"2024/02/29", QDate(2024, 2, 29)},
        {"2006/1 /5 ", QDate(2006, 1, 5)},  // single digits padded by blanks
        {"2006/ 1/_5", QDate(2006, 1, 5)},  // blanks shown as the mask's '_'
        {"2006/11/  ", QDate()},  // day left blank
        {"2006/  /05", QDate()},  // month left blank
        {"    /  /  ", QDate()},  // nothing typed
        {"____/__/__", QDate()},
        {"06  /11/05", QDate()},  // the year needs four digits
        {"2006/13/01", QDate()},
        {"2023/02/29", QDate()},
        {"2006/11/31", QDate()},
        {"0000/01/01", QDate()},
        {"2006/1 1/01", QDate()},
        {"2006-11-05", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        const QString entry = QLatin1String(c.entry);
        if (c.expected.isValid()) {
            EXPECT_EQ(readMaskedDate(entry), c.expected) << c.entry;
            continue;
        }
        try {
            readMaskedDate(entry);
            ADD_FAILURE() << "accepted '" << c.entry << "'";
        } catch (const ConvertError& e) {
            // The entry is quoted unchanged, with its blanks and '_' signs, not in a tidied form.
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid date").arg(entry));
        }
    }
}

TEST(Texts, StrictDateText)
{
    // Unlike readMaskedDate, which takes "2006/1 /5 ", this form insists on two digits for the
    // month.
    EXPECT_EQ(strToDate(QStringLiteral("2024/01/31")), QDate(2024, 1, 31));
    EXPECT_THROW(strToDate(QStringLiteral("2024/1/31")), ConvertError);
    EXPECT_THROW(strToDate(QStringLiteral("2024/02/30")), ConvertError);
}
