#include "platform/files/big5.h"
#include "platform/files/errors.h"

#include <gtest/gtest.h>

using namespace tovra::files;

TEST(Big5, RoundTripOfTraditionalChineseAndAscii)
{
    const QString text = QStringLiteral("寄賣進貨作業 A01 台北總店");
    const QByteArray bytes = toBig5(text);
    EXPECT_EQ(toBig5(QStringLiteral("中文")), QByteArray("\xA4\xA4\xA4\xE5"));
    EXPECT_EQ(fromBig5(bytes), text);
    EXPECT_EQ(big5Length(QStringLiteral("寄賣A")), 5);
    EXPECT_EQ(big5Length(QString()), 0);
}

TEST(Big5, InvalidBytesNameTheirOffset)
{
    struct Case {
        QByteArray bytes;
        const char* expectedPart;
    } cases[] = {
        {QByteArray("\xA4\xA4\xFF\x41"), "byte offset 2"},
        {QByteArray("AB\xA4\x20"), "byte offset 2"},  // lead byte with no valid trail byte
        {QByteArray("\xA4\xA4\xA4"), "byte offset 2"},  // lead byte cut off at the end
    };
    for (const Case& c : cases) {
        try {
            fromBig5(c.bytes);
            ADD_FAILURE() << "accepted " << c.bytes.toHex().constData();
        } catch (const EncodingError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expectedPart))) << qPrintable(e.message());
        }
    }
}

TEST(Big5, CharacterWithoutBig5FormNamesItsIndex)
{
    struct Case {
        QString text;
        const char* expectedPart;
    } cases[] = {
        {QStringLiteral("價é"), "index 1"},
        {QStringLiteral("ab\U0001F600"), "index 2"},
        {QStringLiteral("简体"), "index 0"},  // simplified form has no Big5 code
    };
    for (const Case& c : cases) {
        try {
            toBig5(c.text);
            ADD_FAILURE() << "encoded " << qPrintable(c.text);
        } catch (const EncodingError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expectedPart))) << qPrintable(e.message());
        }
    }
}

TEST(Big5, StrictUtf8ReportsOffset)
{
    EXPECT_EQ(fromUtf8Strict(QStringLiteral("台北").toUtf8()), QStringLiteral("台北"));
    try {
        fromUtf8Strict(QByteArray("ok\xA4\xA4"));
        ADD_FAILURE();
    } catch (const EncodingError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("byte offset 2"))) << qPrintable(e.message());
    }
}
