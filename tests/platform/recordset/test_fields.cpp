// Field values: Big5 sizes, null and empty, conversions, lookup by name, display formats.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/recordset/display_format.h"
#include "platform/recordset/record_set.h"

using namespace tovra;

namespace {

// Checks how a field takes a value in and gives it back: byte sizes, null, conversions, lookup by
// name, computed fields and display formats. The setup opens an empty set and appends one record,
// since values can be assigned only while a record is edited or inserted. The table tests on this
// fixture reuse that single record, so a value left by one case is still there for the next. A
// refused value is neither shortened nor stored; the error carries the message and, for a text
// that does not fit, the place of the fault.
struct Line : ::testing::Test {
    RecordSet rs{"CDS_InstorageSub"};
    void SetUp() override
    {
        rs.addTextField("PROD_ID", 20, "商品編號");
        rs.addTextField("BILL_KIND", 4);
        rs.addRealField("QTY", "數量");
        rs.addIntegerField("S_EDIT");
        rs.addTextField("DISCOUNT", 10);
        rs.addCalculatedField(
            "RECID", FieldType::Integer, [](const RecordSet&, int row) { return row + 1; }, "序");
        rs.open();
        rs.append();
    }
};

// The part beyond the size is counted in characters, not bytes. In AB寄賣 the size of 4 is used up
// by A, B and 寄, so that part starts at 3 and is 1 long, though it takes 2 bytes.
struct SizeCase {
    const char* field;
    const char* text;
    const char* refusal;  // "" when it fits
    int from, length;  // the part beyond the size
};

TEST_F(Line, TextIsCountedInBig5BytesAndAnOverlongValueIsRefusedNamingTheField)
{
    const SizeCase cases[] = {
        {"BILL_KIND", "寄賣", "", 0, 0},  // two characters, four bytes
        {"BILL_KIND", "寄賣X", "「BILL_KIND」最多 4 個位元組（中文字一字 2 個），輸入的有 5 個，請修改。", 2, 1},
        {"BILL_KIND", "ABCD", "", 0, 0},
        {"BILL_KIND", "ABCDE", "「BILL_KIND」最多 4 個位元組（中文字一字 2 個），輸入的有 5 個，請修改。", 4, 1},
        {"BILL_KIND", "AB寄賣", "「BILL_KIND」最多 4 個位元組（中文字一字 2 個），輸入的有 6 個，請修改。", 3, 1},
        {"PROD_ID", "12345678901234567890", "", 0, 0},
        {"PROD_ID", "123456789012345678901",
         "「商品編號」最多 20 個位元組（中文字一字 2 個），輸入的有 21 個，請修改。", 20, 1},
        {"PROD_ID", "一二三四五六七八九十", "", 0, 0},  // 20 bytes
        {"PROD_ID", "一二三四五六七八九十AB",
         "「商品編號」最多 20 個位元組（中文字一字 2 個），輸入的有 22 個，請修改。", 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The cases share one record and a refused value leaves the old one in place, so without
        // this the null check below would find the text of an earlier case.
        rs.field(c.field).clear();
        const QString text = QString::fromUtf8(c.text);
        if (!*c.refusal) {
            rs.setValue(c.field, text);
            EXPECT_EQ(rs.value(c.field).toString(), text);
        } else {
            try {
                rs.setValue(c.field, text);
                FAIL() << "accepted";
            } catch (const TextRefused& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
                EXPECT_EQ(e.from(), c.from);
                EXPECT_EQ(e.length(), c.length);
            }
            EXPECT_TRUE(rs.field(c.field).isNull()) << "never cut";
        }
    }
}

TEST_F(Line, TextWithNoBig5FormIsRefusedNamingTheCharacter)
{
    // The emoji takes two QChars, a surrogate pair, so its length is 2. Where a character occurs
    // twice, as in ①①, the first one is reported.
    const struct {
        const char* text;
        const char* refusal;
        int from, length;  // the character, in QChars
    } cases[] = {
        {"A😀", "「商品編號」含有 Big5 無法儲存的字元「😀」，請修改。", 1, 2},
        {"蘋果①號", "「商品編號」含有 Big5 無法儲存的字元「①」，請修改。", 2, 1},
        {"①①", "「商品編號」含有 Big5 無法儲存的字元「①」，請修改。", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            rs.setValue("PROD_ID", QString::fromUtf8(c.text));
            FAIL();
        } catch (const TextRefused& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
            EXPECT_EQ(e.from(), c.from);
            EXPECT_EQ(e.length(), c.length);
        }
    }
}

TEST_F(Line, NullIsDistinctFromEmpty)
{
    Field& id = rs.field("PROD_ID");
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(id.asString(), "");
    id.setValue("");
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(id.asString(), "");
    id.clear();
    EXPECT_TRUE(id.isNull());

    // An empty text assigned to a number field makes it null.
    Field& qty = rs.field("QTY");
    // A number goes in first, so that the null is the work of the empty text and not the field's
    // starting state.
    qty.setValue(3.0);
    qty.setValue("");
    EXPECT_TRUE(qty.isNull());
    EXPECT_EQ(qty.asFloat(), 0.0);
    EXPECT_EQ(qty.asString(), "");
}

struct ReadCase {
    const char* field;
    QVariant stored;
    double asFloat;  // NAN: a conversion error
    const char* asString;
};

TEST_F(Line, ReadsConvertOrRefuseWithTheValueAndTheField)
{
    // A text field keeps what was assigned and converts only when read: 12.5 with blanks round it
    // reads as 12.5 but keeps its blanks, and 25% can be stored though it does not read as a
    // number. The sum 0.1 + 0.2 is slightly above 0.3 in binary, yet its text is 0.3.
    const ReadCase cases[] = {
        {"DISCOUNT", QVariant(), 0, ""},
        {"DISCOUNT", QString(""), 0, ""},
        {"DISCOUNT", QString(" 12.5 "), 12.5, " 12.5 "},
        {"DISCOUNT", QString("-3"), -3, "-3"},
        {"DISCOUNT", QString("25%"), NAN, "25%"},
        {"DISCOUNT", QString("abc"), NAN, "abc"},
        {"QTY", 2.5, 2.5, "2.5"},
        {"QTY", QString("7"), 7, "7"},
        {"QTY", 0.1 + 0.2, 0.1 + 0.2, "0.3"},
        {"QTY", 100000000.0, 1e8, "100000000"},
        {"S_EDIT", 1, 1, "1"},
        {"S_EDIT", QString("2"), 2, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored.toString().toStdString());
        rs.setValue(c.field, c.stored);
        Field& f = rs.field(c.field);
        EXPECT_EQ(f.asString(), QString(c.asString));
        // NAN marks the cases that must refuse. It has to be tested with isnan, because it does
        // not compare equal even to itself.
        if (std::isnan(c.asFloat)) {
            try {
                f.asFloat();
                FAIL();
            } catch (const ConversionError& e) {
                EXPECT_EQ(e.message(),
                          QString("'%1' is not a valid floating point value for field '%2'")
                              .arg(c.stored.toString(), c.field));
            }
        } else {
            EXPECT_DOUBLE_EQ(f.asFloat(), c.asFloat);
        }
    }
}

TEST_F(Line, AssignmentsConvertToTheFieldType)
{
    rs.setValue("QTY", QString("12.5"));
    EXPECT_EQ(rs.value("QTY").typeId(), QMetaType::Double);
    EXPECT_THROW(rs.setValue("QTY", "1,5"), ConversionError);
    EXPECT_EQ(rs.value("QTY"), QVariant(12.5));  // a refused value leaves the old one

    rs.setValue("S_EDIT", 2.5);  // a real to an integer field: halves to even
    EXPECT_EQ(rs.value("S_EDIT"), QVariant(2));
    EXPECT_THROW(rs.setValue("S_EDIT", 3e10), ConversionError);
    // Rounding applies to a real number, as with 2.5 above; a text with a fraction is refused for
    // an integer field.
    EXPECT_THROW(rs.setValue("S_EDIT", "1.5"), ConversionError);

    rs.setValue("DISCOUNT", 33.5);  // a number to a text field: its plain text
    EXPECT_EQ(rs.value("DISCOUNT"), QVariant("33.5"));
    EXPECT_THROW(rs.field("DISCOUNT").asInteger(), ConversionError);
    rs.setValue("QTY", 2.5);
    EXPECT_EQ(rs.field("QTY").asInteger(), 2);
}

TEST_F(Line, FieldsAreFoundWithoutRegardToCaseAndTheFirstDuplicateWins)
{
    EXPECT_EQ(&rs.field("prod_id"), &rs.field("PROD_ID"));
    EXPECT_EQ(rs.findField("nope"), nullptr);
    try {
        // For an unknown name findField answers null, while this call throws.
        rs.fieldByName("S_BROWSE");
        FAIL();
    } catch (const FieldNotFound& e) {
        EXPECT_EQ(e.message(), QString("Field 'S_BROWSE' not found"));
    }

    RecordSet dup;
    dup.addTextField("CODE", 5);
    dup.addTextField("code", 9);
    EXPECT_EQ(dup.field("Code").index(), 0);
}

TEST_F(Line, CalculatedFieldsAreComputedOnReadAndCannotBeAssigned)
{
    rs.post();
    rs.append();
    EXPECT_EQ(rs.value("RECID"), QVariant(2));
    rs.post();
    rs.first();
    // The numbers come from the row's position and are not stored: with the new line at index 0,
    // the last of the three is at index 2 and reads 3.
    rs.insert();  // a line before the first shifts every number
    EXPECT_EQ(rs.valueAt(2, rs.fieldIndex("RECID")), QVariant(3));
    EXPECT_EQ(rs.field("RECID").displayLabel(), "序");
    // The record is being inserted at this point, so the refusal is due to the field and not to
    // the state.
    EXPECT_THROW(rs.setValue("RECID", 5), RecordSetError);
}

struct FormatCase {
    const char* format;
    double value;
    const char* text;
};

TEST(DisplayFormat, PictureSubset)
{
    // Halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3. A value that rounds to
    // zero loses its minus sign, as -0.4 does. Semicolons part the formats for positive, negative
    // and zero, and the negative one brings its own sign or brackets.
    const FormatCase cases[] = {
        {"#,#0.00", 1234.5, "1,234.50"},
        {"#,#0.00", 0, "0.00"},
        {"#,#0.00", -1234567.891, "-1,234,567.89"},
        {"#,#0.00", 999999.999, "1,000,000.00"},
        {"#,#0", 1234.5, "1,235"},
        {"#,#0", -0.4, "0"},
        {"#,##0", 123, "123"},
        {"0.00", 0.5, "0.50"},
        {"0.00", 2.675, "2.68"},  // the decimal the clerk typed, not the binary below it
        {"0.00", 1.005, "1.01"},
        {"0.00", -0.001, "0.00"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"#.##", 0.5, ".5"},
        {"0.0#", 1.25, "1.25"},
        {"0.0#", 1.2, "1.2"},
        {"000", 7, "007"},
        {"#,#0.00", 1e12, "1,000,000,000,000.00"},
        {"#,#0.00;(#,#0.00)", -5, "(5.00)"},
        {"0.00;-0.00;'zero'", 0, "zero"},
        {"0%", 25, "25%"},
        {"$#,#0", 1500, "$1,500"},
        {"", 12.5, "12.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.text))
            << c.format << " " << c.value;
}

TEST_F(Line, DisplayTextUsesTheFieldsFormat)
{
    Field& qty = rs.field("QTY");
    qty.setDisplayFormat("#,#0.00");
    EXPECT_EQ(qty.displayText(), "");  // null
    qty.setValue(1234.5);
    EXPECT_EQ(qty.displayText(), "1,234.50");
    // The format shapes displayText; asString stays plain, without grouping or padding.
    EXPECT_EQ(qty.asString(), "1234.5");
}

}  // namespace
