#include "platform/files/data_packet.h"

#include "platform/files/big5.h"
#include "platform/files/errors.h"
#include "platform/files/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <limits>

namespace tovra::files {
namespace {

QString label(const QString& fileName) { return fileName.isEmpty() ? QStringLiteral("(data packet)") : fileName; }

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return !s.isEmpty();
}

// "hh:nn:ss" with the milliseconds following the seconds directly ("12:00:00000").
QTime parseTime(QStringView s)
{
    if ((s.size() != 8 && s.size() != 11) || s[2] != QLatin1Char(':') || s[5] != QLatin1Char(':'))
        return QTime();
    if (!allDigits(s.mid(0, 2)) || !allDigits(s.mid(3, 2)) || !allDigits(s.mid(6, 2)))
        return QTime();
    int ms = 0;
    if (s.size() == 11) {
        if (!allDigits(s.mid(8, 3)))
            return QTime();
        ms = s.mid(8, 3).toInt();
    }
    return QTime(s.mid(0, 2).toInt(), s.mid(3, 2).toInt(), s.mid(6, 2).toInt(), ms);
}

QDate parseDate(QStringView s)
{
    if (s.size() != 8 || !allDigits(s))
        return QDate();
    return QDate(s.mid(0, 4).toInt(), s.mid(4, 2).toInt(), s.mid(6, 2).toInt());
}

QString timeText(const QTime& t) { return t.toString(QStringLiteral("hh:mm:sszzz")); }

QString dateText(const QDate& d)
{
    return QStringLiteral("%1%2%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

ConvertError badValue(const DataPacketField& field, const QString& shown)
{
    return ConvertError(QStringLiteral("'%1' is not a valid %2 value for field %3").arg(shown, field.type, field.name));
}

qlonglong wholeNumber(const DataPacketField& field, const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw badValue(field, text);
    return v;
}

int int32(const DataPacketField& field, qlonglong v, const QString& shown)
{
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw badValue(field, shown);
    return int(v);
}

void appendEscaped(QString& out, const QString& text)
{
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        // Attribute values lose raw line breaks and tabs when read back: write them as references.
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        case '\t':
            out += QLatin1String("&#9;");
            break;
        default:
            if (c.unicode() < 0x20)
                throw EncodingError(QStringLiteral("control character U+%1 cannot be written in a data packet")
                                        .arg(c.unicode(), 4, 16, QLatin1Char('0')));
            out += c;
        }
    }
}

// Field names become attribute names of every ROW, so they must be XML names.
bool isXmlName(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool start = c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char(':');
        const bool rest = c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-');
        if (!(start || (i > 0 && rest)) || c.isSurrogate())
            return false;
    }
    return true;
}

QStringView attr(const QXmlStreamAttributes& attrs, QLatin1String name)
{
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return a.value();
    return QStringView();
}

bool hasAttr(const QXmlStreamAttributes& attrs, QLatin1String name)
{
    for (const QXmlStreamAttribute& a : attrs)
        if (a.name().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isBig5Name(const QString& enc)
{
    const QString e = enc.trimmed().toLower();
    return e == QLatin1String("big5") || e == QLatin1String("big-5") || e == QLatin1String("cp950") ||
        e == QLatin1String("x-big5");
}

bool isUtf8Name(const QString& enc)
{
    const QString e = enc.trimmed().toLower();
    return e == QLatin1String("utf-8") || e == QLatin1String("utf8");
}

}  // namespace

FieldKind DataPacketField::kind() const
{
    const QString t = type.toLower();
    if (t == QLatin1String("i1") || t == QLatin1String("i2") || t == QLatin1String("i4") || t == QLatin1String("ui1") ||
        t == QLatin1String("ui2"))
        return FieldKind::Integer;
    if (t == QLatin1String("i8") || t == QLatin1String("ui4") || t == QLatin1String("ui8"))
        return FieldKind::Int64;
    if (t == QLatin1String("r8") || t == QLatin1String("r4") || t == QLatin1String("fixed") ||
        t == QLatin1String("fixedfmt"))
        return FieldKind::Real;
    if (t == QLatin1String("boolean"))
        return FieldKind::Boolean;
    if (t == QLatin1String("date"))
        return FieldKind::Date;
    if (t == QLatin1String("time"))
        return FieldKind::Time;
    if (t == QLatin1String("datetime") || t == QLatin1String("sqldatetime"))
        return FieldKind::DateTime;
    if (t == QLatin1String("bin.hex"))
        return FieldKind::Blob;
    return FieldKind::Text;  // string, string.uni, and types this module never reads
}

QVariant dataPacketValueFromText(const DataPacketField& field, const QString& text)
{
    const FieldKind kind = field.kind();
    if (kind == FieldKind::Text)
        return text;
    if (text.trimmed().isEmpty())
        return QVariant();  // an empty number, date or flag is no value
    switch (kind) {
    case FieldKind::Integer:
        return int32(field, wholeNumber(field, text), text);
    case FieldKind::Int64:
        return wholeNumber(field, text);
    case FieldKind::Real:
        try {
            return strToFloat(text);
        } catch (const ConvertError&) {
            throw badValue(field, text);
        }
    case FieldKind::Boolean: {
        const QString t = text.trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            return false;
        throw badValue(field, text);
    }
    case FieldKind::Date: {
        const QDate d = parseDate(text);
        if (!d.isValid())
            throw badValue(field, text);
        return d;
    }
    case FieldKind::Time: {
        const QTime t = parseTime(text);
        if (!t.isValid())
            throw badValue(field, text);
        return t;
    }
    case FieldKind::DateTime: {
        const qsizetype sep = text.indexOf(QLatin1Char('T'));
        const QDate d = sep == 8 ? parseDate(QStringView(text).left(8)) : QDate();
        const QTime t = sep == 8 ? parseTime(QStringView(text).mid(9)) : QTime();
        if (!d.isValid() || !t.isValid())
            throw badValue(field, text);
        return QDateTime(d, t);
    }
    case FieldKind::Blob: {
        const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw badValue(field, text.left(40));
        return *decoded;
    }
    case FieldKind::Text:
        break;
    }
    return text;
}

namespace {

// Brings a value handed in by code into the field's kind; text goes through the file form.
QVariant coerce(const DataPacketField& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const int type = value.metaType().id();
    if (type == QMetaType::QString)
        return dataPacketValueFromText(field, value.toString());
    const QString shown = value.toString();
    switch (field.kind()) {
    case FieldKind::Text:
        return value.toString();
    case FieldKind::Integer:
    case FieldKind::Int64: {
        bool ok = false;
        qlonglong v = 0;
        if (type == QMetaType::Double) {
            const double d = value.toDouble();
            ok = d == double(qlonglong(d)) && d > -9.2e18 && d < 9.2e18;
            v = qlonglong(d);
        } else if (type == QMetaType::Bool) {
            ok = false;
        } else {
            v = value.toLongLong(&ok);
        }
        if (!ok)
            throw badValue(field, shown);
        if (field.kind() == FieldKind::Integer)
            return int32(field, v, shown);
        return v;
    }
    case FieldKind::Real: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok || type == QMetaType::Bool)
            throw badValue(field, shown);
        return d;
    }
    case FieldKind::Boolean:
        if (type == QMetaType::Bool)
            return value.toBool();
        if (type == QMetaType::Int || type == QMetaType::LongLong) {
            const qlonglong v = value.toLongLong();
            if (v == 0 || v == 1)
                return v == 1;
        }
        throw badValue(field, shown);
    case FieldKind::Date:
        if (type == QMetaType::QDate && value.toDate().isValid())
            return value.toDate();
        if (type == QMetaType::QDateTime && value.toDateTime().isValid())
            return value.toDateTime().date();
        throw badValue(field, shown);
    case FieldKind::Time:
        if (type == QMetaType::QTime && value.toTime().isValid())
            return value.toTime();
        throw badValue(field, shown);
    case FieldKind::DateTime:
        if (type == QMetaType::QDateTime && value.toDateTime().isValid())
            return value.toDateTime();
        if (type == QMetaType::QDate && value.toDate().isValid())
            return QDateTime(value.toDate(), QTime(0, 0));
        throw badValue(field, shown);
    case FieldKind::Blob:
        if (type == QMetaType::QByteArray)
            return value.toByteArray();
        throw badValue(field, shown);
    }
    return value;
}

}  // namespace

QString dataPacketValueToText(const DataPacketField& field, const QVariant& value)
{
    const QVariant v = coerce(field, value);
    if (!v.isValid())
        return QString();
    switch (field.kind()) {
    case FieldKind::Text:
        return v.toString();
    case FieldKind::Integer:
    case FieldKind::Int64:
        return QString::number(v.toLongLong());
    case FieldKind::Real:
        return floatToStrExact(v.toDouble());
    case FieldKind::Boolean:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldKind::Date:
        return dateText(v.toDate());
    case FieldKind::Time:
        return timeText(v.toTime());
    case FieldKind::DateTime:
        return dateText(v.toDateTime().date()) + QLatin1Char('T') + timeText(v.toDateTime().time());
    case FieldKind::Blob:
        return QString::fromLatin1(v.toByteArray().toBase64());
    }
    return v.toString();
}

int DataPacket::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataPacket::column(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw FileError(QStringLiteral("%1: Field '%2' not found").arg(label(fileName), name));
    return i;
}

QVariant DataPacket::value(int row, const QString& columnName) const
{
    const int c = column(columnName);
    if (row < 0 || row >= rows.size())
        throw FileError(QStringLiteral("%1: row %2 does not exist (the file has %3 rows)")
                            .arg(label(fileName))
                            .arg(row)
                            .arg(rows.size()));
    return rows[row].value(c);
}

int DataPacket::appendRow()
{
    QVariantList row;
    row.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        row.append(QVariant());
    rows.append(row);
    return int(rows.size() - 1);
}

void DataPacket::setValue(int row, const QString& columnName, const QVariant& value)
{
    const int c = column(columnName);
    if (row < 0 || row > rows.size())
        throw FileError(QStringLiteral("%1: row %2 does not exist (the file has %3 rows; %3 appends one)")
                            .arg(label(fileName))
                            .arg(row)
                            .arg(rows.size()));
    const DataPacketField& field = fields[c];
    QVariant v;
    try {
        v = coerce(field, value);
        if (v.isValid() && field.kind() == FieldKind::Text && field.width > 0) {
            const bool wide = field.type.compare(QLatin1String("string.uni"), Qt::CaseInsensitive) == 0;
            const int bytes = wide ? int(v.toString().size() * 2) : big5Length(v.toString());
            if (bytes > field.width)
                throw ConvertError(QStringLiteral("'%1' is %2 bytes long; field %3 holds %4")
                                       .arg(v.toString())
                                       .arg(bytes)
                                       .arg(field.name)
                                       .arg(field.width));
        }
    } catch (const Error& e) {
        throw FileError(
            QStringLiteral("%1, row %2, column %3: %4").arg(label(fileName)).arg(row).arg(field.name, e.message()));
    }
    if (row == rows.size())
        appendRow();
    rows[row][c] = v;
}

DataPacket parseDataPacket(const QByteArray& bytes, const QString& sourceName)
{
    const QString name = label(sourceName);
    const auto fail = [&](const QString& what) { return FileError(QStringLiteral("%1: %2").arg(name, what)); };

    qsizetype start = 0;
    bool bom = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        start = 3;
        bom = true;
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        throw fail(QStringLiteral("UTF-16 data packets are not supported"));
    }
    qsizetype first = start;
    while (first < bytes.size() &&
           (bytes[first] == ' ' || bytes[first] == '\t' || bytes[first] == '\r' || bytes[first] == '\n'))
        ++first;
    if (first >= bytes.size())
        throw fail(QStringLiteral("the file is empty"));
    if (bytes[first] != '<') {
        if (bytes.mid(first, 4) == QByteArray("\x96\x19\xE0\xBD", 4))
            throw fail(QStringLiteral("this is a binary data packet; only the XML form can be read"));
        throw fail(QStringLiteral("this is not an XML data packet (a binary data packet or another file)"));
    }

    // The declaration names the encoding; without one the ERP's programs write Big5.
    const QByteArray body = bytes.mid(start);
    PacketEncoding encoding = bom ? PacketEncoding::Utf8 : PacketEncoding::Big5;
    qsizetype declEnd = -1;
    const qsizetype declStart = first - start;
    if (body.mid(declStart, 5) == "<?xml") {
        declEnd = body.indexOf("?>", declStart);
        if (declEnd < 0)
            throw fail(QStringLiteral("the XML declaration is not closed"));
        declEnd += 2;
        static const QRegularExpression encRe(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const QString decl = QString::fromLatin1(body.mid(declStart, declEnd - declStart));
        const QRegularExpressionMatch m = encRe.match(decl);
        if (m.hasMatch()) {
            if (isUtf8Name(m.captured(1)))
                encoding = PacketEncoding::Utf8;
            else if (isBig5Name(m.captured(1)) && !bom)
                encoding = PacketEncoding::Big5;
            else
                throw fail(QStringLiteral("unsupported encoding '%1'").arg(m.captured(1)));
        }
    }

    QString text;
    try {
        text = encoding == PacketEncoding::Utf8 ? fromUtf8Strict(body) : fromBig5(body);
    } catch (const EncodingError& e) {
        throw fail(e.message() + (bom ? QStringLiteral(" (after the 3-byte mark)") : QString()));
    }
    // The reader gets decoded text, so the declaration must not claim an encoding of its own.
    // Replace it by blanks of the same lines so positions in error texts stay true.
    if (declEnd >= 0) {
        const qsizetype dStart = QString::fromLatin1(body.left(declStart)).size();
        const qsizetype dLen = declEnd - declStart;  // the declaration is ASCII: bytes = chars
        for (qsizetype i = dStart; i < dStart + dLen && i < text.size(); ++i)
            if (text[i] != QLatin1Char('\n'))
                text[i] = QLatin1Char(' ');
    }

    DataPacket packet;
    packet.fileName = sourceName;
    packet.encoding = encoding;
    QHash<QString, int> exactIndex;

    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);  // names are taken whole, prefix and all
    const auto xmlFail = [&](const QString& what) {
        return fail(QStringLiteral("line %1, column %2: %3").arg(xml.lineNumber()).arg(xml.columnNumber()).arg(what));
    };
    const auto isElement = [&](QLatin1String n) { return xml.name().compare(n, Qt::CaseInsensitive) == 0; };

    bool sawRoot = false;
    bool inFields = false, inRowData = false, inMetadata = false;
    // Every row is laid out by the field list, so the list must be whole before the first
    // row and come only once; otherwise rows would be shorter than the fields they belong to.
    bool sawFields = false, sawRowData = false;
    int fieldDepth = 0;  // FIELD elements can nest (nested data sets): only the top level counts
    int rowNumber = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!sawRoot) {
                if (!isElement(QLatin1String("DATAPACKET")))
                    throw xmlFail(QStringLiteral("the root element is <%1>, not <DATAPACKET>").arg(xml.name()));
                sawRoot = true;
                continue;
            }
            if (isElement(QLatin1String("METADATA"))) {
                inMetadata = true;
            } else if (inMetadata && isElement(QLatin1String("FIELDS")) && fieldDepth == 0) {
                if (sawFields)
                    throw xmlFail(QStringLiteral("the field list (FIELDS) appears twice"));
                if (sawRowData)
                    throw xmlFail(QStringLiteral("the rows (ROWDATA) come before the field list (FIELDS)"));
                inFields = true;
                sawFields = true;
            } else if (inFields && isElement(QLatin1String("FIELD"))) {
                ++fieldDepth;
                if (fieldDepth > 1)
                    continue;
                const QXmlStreamAttributes a = xml.attributes();
                DataPacketField f;
                f.name = attr(a, QLatin1String("attrname")).toString();
                if (f.name.isEmpty())
                    throw xmlFail(QStringLiteral("a FIELD has no attrname"));
                f.type = attr(a, QLatin1String("fieldtype")).toString();
                f.subtype = attr(a, QLatin1String("SUBTYPE")).toString();
                f.width = hasAttr(a, QLatin1String("WIDTH")) ? attr(a, QLatin1String("WIDTH")).toInt() : 0;
                f.decimals = hasAttr(a, QLatin1String("DECIMALS")) ? attr(a, QLatin1String("DECIMALS")).toInt() : 0;
                if (!exactIndex.contains(f.name))
                    exactIndex.insert(f.name, int(packet.fields.size()));
                packet.fields.append(f);
            } else if (inMetadata && fieldDepth == 0 && isElement(QLatin1String("PARAMS"))) {
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    // Only one PARAMS is meant; of a repeated one, the first value of a key wins.
                    bool known = false;
                    for (const auto& kv : packet.params)
                        known = known || kv.first == a.name();
                    if (!known)
                        packet.params.append({a.name().toString(), a.value().toString()});
                }
            } else if (isElement(QLatin1String("ROWDATA")) && fieldDepth == 0) {
                if (inFields)
                    throw xmlFail(QStringLiteral("the rows (ROWDATA) begin inside the field list (FIELDS)"));
                inRowData = true;
                sawRowData = true;
            } else if (inRowData && isElement(QLatin1String("ROW"))) {
                QVariantList row;
                row.resize(packet.fields.size());
                for (const QXmlStreamAttribute& a : xml.attributes()) {
                    const QString attrName = a.name().toString();
                    int idx = exactIndex.value(attrName, -1);
                    if (idx < 0)
                        idx = packet.fieldIndex(attrName);
                    if (idx < 0)
                        continue;  // RowState and the like are no fields
                    try {
                        row[idx] = dataPacketValueFromText(packet.fields[idx], a.value().toString());
                    } catch (const ConvertError& e) {
                        throw fail(QStringLiteral("row %1, column %2: %3")
                                       .arg(rowNumber)
                                       .arg(packet.fields[idx].name, e.message()));
                    }
                }
                packet.rows.append(row);
                ++rowNumber;
                xml.skipCurrentElement();  // nested rows of nested data sets are not read
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (isElement(QLatin1String("FIELD")) && fieldDepth > 0)
                --fieldDepth;
            else if (isElement(QLatin1String("FIELDS")) && fieldDepth == 0)
                inFields = false;
            else if (isElement(QLatin1String("METADATA")))
                inMetadata = false;
            else if (isElement(QLatin1String("ROWDATA")))
                inRowData = false;
        }
    }
    if (xml.hasError())
        throw xmlFail(xml.errorString());
    if (!sawRoot)
        throw fail(QStringLiteral("no <DATAPACKET> element"));
    return packet;
}

DataPacket readDataPacket(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        throw FileError(QStringLiteral("Cannot open file \"%1\". The file does not exist").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    return parseDataPacket(f.readAll(), path);
}

QByteArray serializeDataPacket(const DataPacket& packet, PacketEncoding encoding)
{
    const QString name = label(packet.fileName);
    QByteArray out;
    const auto put = [&](const QString& s) { out += encoding == PacketEncoding::Utf8 ? s.toUtf8() : toBig5(s); };
    const auto escaped = [](const QString& s) {
        QString e;
        appendEscaped(e, s);
        return e;
    };

    out += encoding == PacketEncoding::Utf8
        ? QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  ")
        : QByteArrayLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>  ");
    out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (int i = 0; i < packet.fields.size(); ++i) {
        const DataPacketField& f = packet.fields[i];
        if (!isXmlName(f.name))
            throw EncodingError(QStringLiteral("%1: '%2' cannot be written as a field name").arg(name, f.name));
        for (int j = 0; j < i; ++j)
            if (packet.fields[j].name == f.name)
                throw EncodingError(QStringLiteral("%1: field %2 is defined twice").arg(name, f.name));
        try {
            QString s = QStringLiteral("<FIELD attrname=\"%1\" fieldtype=\"%2\"").arg(escaped(f.name), escaped(f.type));
            if (!f.subtype.isEmpty())
                s += QStringLiteral(" SUBTYPE=\"%1\"").arg(escaped(f.subtype));
            if (f.decimals > 0)
                s += QStringLiteral(" DECIMALS=\"%1\"").arg(f.decimals);
            if (f.width > 0)
                s += QStringLiteral(" WIDTH=\"%1\"").arg(f.width);
            put(s + QStringLiteral("/>"));
        } catch (const EncodingError& e) {
            throw EncodingError(QStringLiteral("%1, field %2: %3").arg(name, f.name, e.message()));
        }
    }
    out += "</FIELDS><PARAMS";
    for (const auto& [key, value] : packet.params) {
        if (!isXmlName(key))
            throw EncodingError(QStringLiteral("%1: '%2' cannot be written as a parameter name").arg(name, key));
        put(QStringLiteral(" %1=\"%2\"").arg(key, escaped(value)));
    }
    out += "/></METADATA><ROWDATA>";
    for (int r = 0; r < packet.rows.size(); ++r) {
        out += "<ROW";
        const QVariantList& row = packet.rows[r];
        for (int c = 0; c < packet.fields.size(); ++c) {
            const QVariant v = row.value(c);
            if (!v.isValid() || v.isNull())
                continue;  // a null is a missing attribute
            try {
                put(QStringLiteral(" %1=\"%2\"")
                        .arg(escaped(packet.fields[c].name), escaped(dataPacketValueToText(packet.fields[c], v))));
            } catch (const Error& e) {
                throw EncodingError(QStringLiteral("%1, row %2, column %3: %4")
                                        .arg(name)
                                        .arg(r)
                                        .arg(packet.fields[c].name, e.message()));
            }
        }
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>";
    return out;
}

void writeDataPacket(const QString& path, const DataPacket& packet, PacketEncoding encoding)
{
    DataPacket named = packet;
    if (named.fileName.isEmpty())
        named.fileName = path;
    const QByteArray bytes = serializeDataPacket(named, encoding);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()));
    f.write(bytes);
    if (!f.commit())
        throw FileError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, f.errorString()));
}

}  // namespace tovra::files
