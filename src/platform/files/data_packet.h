#pragma once
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <utility>

namespace tovra::files {

// The kinds of value a data-packet field holds, whatever its exact type name in the file.
enum class FieldKind { Text, Integer, Int64, Real, Boolean, Date, Time, DateTime, Blob };

// One field of a client-dataset file's METADATA/FIELDS.
struct DataPacketField {
    QString name;  // attrname, spelled as in the file
    QString type;  // fieldtype as in the file: "string", "string.uni", "i4", "r8", "date", ...
    int width = 0;  // WIDTH: bytes for text fields, 0 when the file gives none
    int decimals = 0;  // DECIMALS of "fixed" fields
    QString subtype;  // SUBTYPE ("Text", "Money", ...), empty when none

    FieldKind kind() const;
};

// Which text form a client-dataset file is written in.
enum class PacketEncoding {
    Big5,  // no encoding in the declaration, values in Big5: what the ERP's other programs read
    Utf8,  // declared encoding="UTF-8"
};

// The content of a client-dataset file (Power.dat, Corvane.dat, temppdt.dat, STORYIN.CDS):
// its fields and its rows. Each row holds one value per field, in field order; a value
// missing from the file is null (an invalid QVariant). Values by kind: Text QString,
// Integer int, Int64 qlonglong, Real double, Boolean bool, Date QDate, Time QTime,
// DateTime QDateTime, Blob QByteArray (held base64 in the file).
struct DataPacket {
    QList<DataPacketField> fields;
    QList<QVariantList> rows;
    QList<std::pair<QString, QString>> params;  // attributes of METADATA/PARAMS, e.g. LCID
    QString fileName;  // the file it was read from; names it in errors
    PacketEncoding encoding = PacketEncoding::Big5;  // as read; what a rewrite keeps

    // Field position by name without regard to case (the first of duplicates wins), or -1.
    int fieldIndex(const QString& name) const;
    // As fieldIndex, but a missing column throws FileError naming the file and the column.
    int column(const QString& name) const;
    // The value of a row by column name; throws FileError for a missing column or a row
    // out of range.
    QVariant value(int row, const QString& columnName) const;
    // Sets a value by column name; row == rows.size() appends a row of nulls first.
    // The value is converted to the field's kind (text is parsed as the file would hold it);
    // an unconvertible value, a text longer than the field's width, or a bad row throws.
    void setValue(int row, const QString& columnName, const QVariant& value);
    // Appends a row of nulls and returns its index.
    int appendRow();
};

// Reads a client-dataset file in the XML data-packet form. A missing or unreadable file,
// a binary packet, malformed XML (with line and column), an unsupported encoding or a
// value that does not fit its field type throws FileError naming the file.
DataPacket readDataPacket(const QString& path);
// The same from bytes already read; sourceName stands for the file in error texts.
DataPacket parseDataPacket(const QByteArray& bytes, const QString& sourceName);

// The file's bytes in the chosen encoding. Text Big5 cannot hold throws EncodingError
// naming the row and column.
QByteArray serializeDataPacket(const DataPacket& packet, PacketEncoding encoding = PacketEncoding::Big5);
// Writes the file, replacing it in one step; failure throws FileError.
void writeDataPacket(const QString& path, const DataPacket& packet, PacketEncoding encoding = PacketEncoding::Big5);

// Converts a value's text as a data packet holds it ("20240131", "TRUE", "0.05") to the
// field's kind; throws ConvertError when it does not read so.
QVariant dataPacketValueFromText(const DataPacketField& field, const QString& text);
// The text a data packet holds for a value of the field's kind; throws ConvertError when
// the value cannot be converted.
QString dataPacketValueToText(const DataPacketField& field, const QVariant& value);

}  // namespace tovra::files
