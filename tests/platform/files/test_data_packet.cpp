#include "platform/files/big5.h"
#include "platform/files/data_packet.h"
#include "platform/files/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tovra::files;

namespace {

QString samplePath(const QString& name)
{
    QString top = qEnvironmentVariable("TOVRA_SOURCE_DIR");
    if (top.isEmpty())
        top = QStringLiteral(TOVRA_TEST_SOURCE_DIR);
    return QDir(top).filePath(QStringLiteral("tests/data/samples/") + name);
}

// Runs f and returns the text of the FileError it throws (fails the test when none).
template <typename F> QString fileErrorOf(F&& f)
{
    try {
        f();
    } catch (const FileError& e) {
        return e.message();
    }
    ADD_FAILURE() << "no FileError";
    return QString();
}

DataPacketField field(const char* name, const char* type, int width = 0, int decimals = 0)
{
    DataPacketField f;
    f.name = QLatin1String(name);
    f.type = QLatin1String(type);
    f.width = width;
    f.decimals = decimals;
    return f;
}

DataPacket everyKindPacket()
{
    DataPacket p;
    p.fields = {
        field("PROD_NAME", "string", 40),
        field("WIDE", "string.uni", 40),
        field("QTY", "i4"),
        field("SMALL", "i2"),
        field("PRICE", "r8"),
        field("COST", "fixed", 10, 2),
        field("GIVE", "boolean"),
        field("BILL_DATE", "date"),
        field("CHG_TIME", "dateTime"),
    };
    p.params = {{QStringLiteral("LCID"), QStringLiteral("1028")}};
    p.rows.append({QStringLiteral("礦泉水 600ml & \"冰\" <箱>"), QStringLiteral("烏龍茶禮盒"), 12, -3, 0.1 + 0.2,
                   105.25, true, QDate(2024, 1, 31), QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0, 7))});
    // Nulls stay nulls; an empty text stays an empty text; line breaks survive the attribute.
    p.rows.append({QString(""), QVariant(), QVariant(), 0, QVariant(), QVariant(), false, QVariant(), QVariant()});
    p.rows.append({QStringLiteral("第一行\r\n第二行\t完"), QVariant(), 2147483647, QVariant(), 1e20, -0.5, QVariant(),
                   QDate(1999, 12, 31), QVariant()});
    return p;
}

}  // namespace

TEST(DataPacket, ReadsThePowerSample)
{
    const DataPacket p = readDataPacket(samplePath(QStringLiteral("Power.dat")));
    ASSERT_EQ(p.fields.size(), 7);
    EXPECT_EQ(p.fields[0].name, QStringLiteral("Form_name"));
    EXPECT_EQ(p.fields[0].width, 40);
    EXPECT_EQ(p.fields[1].type, QStringLiteral("i4"));
    ASSERT_EQ(p.rows.size(), 2);
    EXPECT_EQ(p.value(0, QStringLiteral("FORM_NAME")).toString(), QStringLiteral("FormTovraBill"));
    EXPECT_EQ(p.value(0, QStringLiteral("s_browse")).metaType().id(), QMetaType::Int);
    EXPECT_EQ(p.value(0, QStringLiteral("S_PRINT")).toInt(), 1);
    EXPECT_EQ(p.value(1, QStringLiteral("S_EDIT")).toInt(), 0);
    ASSERT_EQ(p.params.size(), 1);
    EXPECT_EQ(p.params[0].second, QStringLiteral("1028"));
    EXPECT_EQ(p.encoding, PacketEncoding::Big5);
}

TEST(DataPacket, ReadsTheCorvaneSampleByNameWithoutRegardToCase)
{
    const DataPacket p = readDataPacket(samplePath(QStringLiteral("Corvane.dat")));
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.value(0, QStringLiteral("STOCK_ID")).toString(), QStringLiteral("A01"));
    EXPECT_EQ(p.value(0, QStringLiteral("DEP_NO")).toString(), QStringLiteral("D01"));
    EXPECT_EQ(p.value(0, QStringLiteral("QTY_DOT")).toString(), QStringLiteral("0"));
    EXPECT_EQ(p.value(0, QStringLiteral("TOTAL_KIND")).toInt(), 1);
    EXPECT_EQ(p.value(0, QStringLiteral("tax_in")).metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(p.value(0, QStringLiteral("TAX_IN")).toDouble(), 0.05);
    EXPECT_EQ(p.value(0, QStringLiteral("INBILL_AUTOSHOW")).toString(), QStringLiteral("False"));
    EXPECT_EQ(p.value(0, QStringLiteral("COMPANY_NAME")).toString(), QStringLiteral("台北總店 & 倉儲"));
}

TEST(DataPacket, ReadsTheDataTerminalAndHistorySamples)
{
    const DataPacket pdt = readDataPacket(samplePath(QStringLiteral("temppdt.dat")));
    ASSERT_EQ(pdt.rows.size(), 3);
    EXPECT_EQ(pdt.value(0, QStringLiteral("TEMPPRODID")).toString(), QStringLiteral("4710088412345"));
    EXPECT_DOUBLE_EQ(pdt.value(2, QStringLiteral("P_QTY")).toDouble(), 0.5);
    EXPECT_EQ(pdt.value(0, QStringLiteral("V_UNIT")).toString(), QStringLiteral("瓶"));
    EXPECT_EQ(pdt.value(2, QStringLiteral("v_unit")).toString(), QStringLiteral("公斤"));

    const DataPacket story = readDataPacket(samplePath(QStringLiteral("STORYIN.CDS")));
    QStringList chk;
    for (int r = 0; r < story.rows.size(); ++r)
        chk << story.value(r, QStringLiteral("CHK")).toString();
    EXPECT_EQ(chk, (QStringList{QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("Y")}));
    EXPECT_EQ(story.value(1, QStringLiteral("PROD_NAME")).toString(), QStringLiteral("高山茶 散裝"));
}

TEST(DataPacket, RoundTripInBothEncodings)
{
    QTemporaryDir dir;
    const DataPacket original = everyKindPacket();
    for (PacketEncoding enc : {PacketEncoding::Big5, PacketEncoding::Utf8}) {
        const QString path = dir.filePath(QStringLiteral("round.dat"));
        writeDataPacket(path, original, enc);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (enc == PacketEncoding::Utf8) {
            EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
            EXPECT_TRUE(bytes.contains(QStringLiteral("烏龍茶禮盒").toUtf8()));
        } else {
            EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" standalone=\"yes\"?>"));
            EXPECT_TRUE(bytes.contains(toBig5(QStringLiteral("烏龍茶禮盒"))));
        }
        EXPECT_TRUE(bytes.contains("BILL_DATE=\"20240131\""));
        EXPECT_TRUE(bytes.contains("CHG_TIME=\"20240131T12:00:00007\""));
        EXPECT_TRUE(bytes.contains("GIVE=\"TRUE\""));

        const DataPacket back = readDataPacket(path);
        EXPECT_EQ(back.encoding, enc);
        ASSERT_EQ(back.fields.size(), original.fields.size());
        for (int i = 0; i < original.fields.size(); ++i) {
            EXPECT_EQ(back.fields[i].name, original.fields[i].name);
            EXPECT_EQ(back.fields[i].type, original.fields[i].type);
            EXPECT_EQ(back.fields[i].width, original.fields[i].width);
            EXPECT_EQ(back.fields[i].decimals, original.fields[i].decimals);
        }
        EXPECT_EQ(back.params, original.params);
        ASSERT_EQ(back.rows.size(), original.rows.size());
        for (int r = 0; r < original.rows.size(); ++r)
            for (int c = 0; c < original.fields.size(); ++c) {
                const QVariant want = original.rows[r][c];
                const QVariant got = back.rows[r][c];
                EXPECT_EQ(got.isValid(), want.isValid()) << "row " << r << " col " << c;
                if (want.isValid()) {
                    EXPECT_EQ(got, want) << "row " << r << " col " << c << ": " << qPrintable(got.toString());
                }
            }
        EXPECT_EQ(back.rows[1][0].metaType().id(), QMetaType::QString);  // empty, not null
    }
}

TEST(DataPacket, MissingAttributeIsNullAndEntitiesAreDecoded)
{
    const QByteArray text = toBig5(QStringLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"A\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"N\" fieldtype=\"i4\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW N=\"5\" RowState=\"4\"/><ROW A=\"&lt;&#x53F0;&amp;&#21271;&gt;\"/>"
        "<ROW a=\"大小寫\" N=\"\"/></ROWDATA></DATAPACKET>"));
    const DataPacket p = parseDataPacket(text, QStringLiteral("x.dat"));
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_FALSE(p.value(0, QStringLiteral("A")).isValid());
    EXPECT_EQ(p.value(0, QStringLiteral("N")).toInt(), 5);
    EXPECT_EQ(p.value(1, QStringLiteral("A")).toString(), QStringLiteral("<台&北>"));
    EXPECT_FALSE(p.value(1, QStringLiteral("N")).isValid());
    EXPECT_EQ(p.value(2, QStringLiteral("A")).toString(), QStringLiteral("大小寫"));
    EXPECT_FALSE(p.value(2, QStringLiteral("N")).isValid());  // an empty number is no number
}

TEST(DataPacket, WhatIsReadCanBeWrittenAndReadAgain)
{
    // A repeated PARAMS and a nested data set's fields: the first PARAMS value wins, the
    // nested fields are no columns of this file.
    const QByteArray text(
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"SUB\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"X\" fieldtype=\"i4\"/></FIELDS>"
        "<PARAMS LCID=\"1\"/></FIELD></FIELDS><PARAMS LCID=\"1028\"/><PARAMS LCID=\"9\" "
        "MD_FIELDLINKS=\"1\"/></METADATA>"
        "<ROWDATA><ROW A=\"1\"><SUB><ROWSUB X=\"2\"/></SUB></ROW></ROWDATA></DATAPACKET>");
    const DataPacket p = parseDataPacket(text, QStringLiteral("n.dat"));
    ASSERT_EQ(p.fields.size(), 2);
    EXPECT_EQ(p.fieldIndex(QStringLiteral("X")), -1);
    const DataPacket back = parseDataPacket(serializeDataPacket(p, PacketEncoding::Utf8), QStringLiteral("n.dat"));
    EXPECT_EQ(back.params, p.params);
    EXPECT_EQ(back.value(0, QStringLiteral("a")), QVariant(1));
}

TEST(DataPacket, DeclaredUtf8IsReadAsUtf8)
{
    const QByteArray text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><DATAPACKET "
                       "Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"V_UNIT\" fieldtype=\"string\" WIDTH=\"10\"/></FIELDS><PARAMS/></METADATA>"
                       "<ROWDATA><ROW V_UNIT=\"公斤\"/></ROWDATA></DATAPACKET>")
            .toUtf8();
    EXPECT_EQ(parseDataPacket(text, QStringLiteral("u.dat")).value(0, QStringLiteral("V_UNIT")).toString(),
              QStringLiteral("公斤"));
    // With a byte-order mark and no declaration it is UTF-8 too.
    QByteArray bom = QByteArray("\xEF\xBB\xBF") + text;
    bom.replace("encoding=\"UTF-8\" ", "");
    EXPECT_EQ(parseDataPacket(bom, QStringLiteral("u.dat")).encoding, PacketEncoding::Utf8);
    // Big5 bytes in a file that says UTF-8: an error with the offset, never mojibake.
    QByteArray wrong = text;
    wrong.replace(QStringLiteral("公斤").toUtf8(), toBig5(QStringLiteral("公斤")));
    const QString msg = fileErrorOf([&] { parseDataPacket(wrong, QStringLiteral("u.dat")); });
    EXPECT_TRUE(msg.contains(QLatin1String("u.dat")) && msg.contains(QLatin1String("byte offset"))) << qPrintable(msg);
}

TEST(DataPacket, BinaryPacketIsRefusedNamingTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Power.dat"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x96\x19\xE0\xBD\x01\x00\x00\x00\x12\x00\x00\x00", 12));
    f.close();
    const QString msg = fileErrorOf([&] { readDataPacket(path); });
    EXPECT_TRUE(msg.contains(QLatin1String("binary data packet"))) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(path)) << qPrintable(msg);

    const QString other = fileErrorOf(
        [] { parseDataPacket(QByteArray("\xEF\xBB\xBF  PK\x03\x04"), QStringLiteral("Corvane.dat")); });
    EXPECT_TRUE(other.contains(QLatin1String("Corvane.dat")) && other.contains(QLatin1String("not an XML data packet")))
        << qPrintable(other);
}

TEST(DataPacket, MalformedFilesGiveTheirPosition)
{
    struct Case {
        QByteArray bytes;
        const char* expectedPart;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<DATAPACKET Version=\"2.0\">\n<METADATA><FIELDS>\n</METADATA>", "line 4"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS></METADATA>"
         "<ROWDATA><ROW A=\"x\" A=\"y\"/></ROWDATA></DATAPACKET>",
         "line 1"},
        {"<DATAPACKET><METADATA>", "line 1"},
        {"<TABLE/>", "not <DATAPACKET>"},
        {"", "empty"},
        {"<?xml version=\"1.0\" encoding=\"KOI8-R\"?><DATAPACKET/>", "unsupported encoding"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>", "no attrname"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"Q\" fieldtype=\"i4\"/></FIELDS></METADATA>"
         "<ROWDATA><ROW/><ROW Q=\"12a\"/></ROWDATA></DATAPACKET>",
         "row 1, column Q"},
        {"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"D\" fieldtype=\"date\"/></FIELDS></METADATA>"
         "<ROWDATA><ROW D=\"20241301\"/></ROWDATA></DATAPACKET>",
         "'20241301' is not a valid date value"},
    };
    for (const Case& c : cases) {
        const QString msg = fileErrorOf([&] { parseDataPacket(c.bytes, QStringLiteral("Corvane.dat")); });
        EXPECT_TRUE(msg.startsWith(QLatin1String("Corvane.dat: "))) << qPrintable(msg);
        EXPECT_TRUE(msg.contains(QLatin1String(c.expectedPart))) << c.expectedPart << " in " << qPrintable(msg);
    }
}

// Rows take their layout from the one field list before them. A packet ordered otherwise
// would give rows shorter than the field list, and reading a row's last field would read
// past the row.
TEST(DataPacket, RowsOutsideTheOneFieldListBeforeThemAreRefusedNamingTheFile)
{
    const QByteArray fields = "<METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>";
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* expectedPart;
    } cases[] = {
        // What the fuzzer found, byte for byte (the stray quote is character data).
        {"rows before fields",
         "<DATAPACKET><ROWDATA><ROW/></ROWDATA>\"<METADATA><FIELDS><FIELD "
         "attrname=\"0\"/></FIELDS></METADATA></DATAPACKET>",
         "come before the field list"},
        {"empty rows before fields", "<DATAPACKET><ROWDATA/>" + fields + "</DATAPACKET>", "come before the field list"},
        {"fields twice in one METADATA",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS>"
         "<FIELDS><FIELD attrname=\"B\" fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW "
         "A=\"1\"/></ROWDATA></DATAPACKET>",
         "appears twice"},
        {"a second METADATA", "<DATAPACKET>" + fields + fields + "<ROWDATA/></DATAPACKET>", "appears twice"},
        {"a second METADATA after the rows",
         "<DATAPACKET>" + fields + "<ROWDATA><ROW A=\"1\"/></ROWDATA>" + fields + "</DATAPACKET>", "appears twice"},
        {"fields nested in fields",
         "<DATAPACKET><METADATA><FIELDS><FIELDS><FIELD attrname=\"A\"/></FIELDS></FIELDS></METADATA></DATAPACKET>",
         "appears twice"},
        {"rows inside the field list, more fields after them",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/><ROWDATA><ROW A=\"1\"/></ROWDATA>"
         "<FIELD attrname=\"B\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>",
         "inside the field list"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Corvane.dat"));
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        const QString msg = fileErrorOf([&] { readDataPacket(path); });
        EXPECT_TRUE(msg.startsWith(path + QLatin1String(": line 1, column "))) << c.what << ": " << qPrintable(msg);
        EXPECT_TRUE(msg.contains(QLatin1String(c.expectedPart))) << c.what << ": " << qPrintable(msg);
    }

    // The usual order still reads, and every row has one value per field.
    const DataPacket p = parseDataPacket(
        "<DATAPACKET>" + fields + "<ROWDATA><ROW/><ROW A=\"2\"/></ROWDATA></DATAPACKET>", QStringLiteral("ok.dat"));
    ASSERT_EQ(p.rows.size(), 2);
    for (const QVariantList& row : p.rows)
        EXPECT_EQ(row.size(), p.fields.size());
    EXPECT_EQ(p.value(1, QStringLiteral("A")), QVariant(2));
}

TEST(DataPacket, MissingFileAndMissingColumnNameFileAndColumn)
{
    const QString missing = QStringLiteral("/nonexistent/host/Corvane.dat");
    EXPECT_TRUE(fileErrorOf([&] { readDataPacket(missing); }).contains(missing));

    const DataPacket p = readDataPacket(samplePath(QStringLiteral("Corvane.dat")));
    const QString msg = fileErrorOf([&] { p.value(0, QStringLiteral("INPDLINE2")); });
    EXPECT_TRUE(msg.contains(QLatin1String("Corvane.dat"))) << qPrintable(msg);
    EXPECT_TRUE(msg.contains(QLatin1String("'INPDLINE2'"))) << qPrintable(msg);
    EXPECT_TRUE(fileErrorOf([&] { p.value(1, QStringLiteral("INPDLINE")); }).contains(QLatin1String("row 1")));
}

TEST(DataPacket, SettingValuesConvertsChecksWidthAndAppends)
{
    DataPacket p = readDataPacket(samplePath(QStringLiteral("Power.dat")));
    p.setValue(1, QStringLiteral("s_edit"), QStringLiteral("1"));
    EXPECT_EQ(p.value(1, QStringLiteral("S_EDIT")), QVariant(1));
    p.setValue(2, QStringLiteral("FORM_NAME"), QStringLiteral("FormPriceUpdate"));  // row == count appends
    ASSERT_EQ(p.rows.size(), 3);
    EXPECT_FALSE(p.value(2, QStringLiteral("S_INSERT")).isValid());
    p.setValue(2, QStringLiteral("S_INSERT"), 1);
    p.setValue(2, QStringLiteral("S_INSERT"), QVariant());
    EXPECT_FALSE(p.value(2, QStringLiteral("S_INSERT")).isValid());

    EXPECT_TRUE(fileErrorOf([&] { p.setValue(4, QStringLiteral("S_EDIT"), 1); }).contains(QLatin1String("row 4")));
    EXPECT_TRUE(fileErrorOf([&] {
                    p.setValue(0, QStringLiteral("S_EDIT"), QStringLiteral("yes"));
                }).contains(QLatin1String("S_EDIT")));

    DataPacket c = readDataPacket(samplePath(QStringLiteral("Corvane.dat")));
    c.setValue(0, QStringLiteral("STOCK_ID"), QStringLiteral("總倉一二"));  // 8 Big5 bytes in a 10-byte field
    const QString tooLong = fileErrorOf(
        [&] { c.setValue(0, QStringLiteral("STOCK_ID"), QStringLiteral("總倉一二三四")); });
    EXPECT_TRUE(tooLong.contains(QLatin1String("12 bytes")) && tooLong.contains(QLatin1String("STOCK_ID")))
        << qPrintable(tooLong);
    EXPECT_EQ(c.value(0, QStringLiteral("STOCK_ID")).toString(), QStringLiteral("總倉一二"));
    c.setValue(0, QStringLiteral("TAX_IN"), QStringLiteral("0.1"));
    EXPECT_DOUBLE_EQ(c.value(0, QStringLiteral("TAX_IN")).toDouble(), 0.1);
}

TEST(DataPacket, TextBig5CannotHoldIsRefusedOnWriteNamingRowAndColumn)
{
    DataPacket p;
    p.fileName = QStringLiteral("STORYIN.CDS");
    p.fields = {field("PROD_NAME", "string", 50)};
    p.rows = {{QStringLiteral("ok")}, {QStringLiteral("咖啡 简3")}};
    try {
        serializeDataPacket(p, PacketEncoding::Big5);
        ADD_FAILURE();
    } catch (const EncodingError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("row 1, column PROD_NAME"))) << qPrintable(e.message());
    }
    EXPECT_NO_THROW(serializeDataPacket(p, PacketEncoding::Utf8));
}
