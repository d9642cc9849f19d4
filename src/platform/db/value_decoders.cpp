#include "platform/db/value_decoders.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <cstring>

#include "platform/db/charsets.h"

using namespace Firebird;

namespace tovra::db::fb {

namespace {

using OutSlot = Statement::Impl::OutSlot;

template <class T> T get(const unsigned char* p)
{
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

QVariant textValue(const char* s, unsigned len, unsigned charSet)
{
    if (charSet == kCharsetOctets)
        return QByteArray(s, int(len));
    return QString::fromUtf8(s, int(len));
}

QVariant decodeText(const OutSlot& slot, const unsigned char* p)
{
    QVariant v = textValue(reinterpret_cast<const char*>(p), slot.length, slot.charSet);
    // CHAR(n) comes padded to n characters' worth of bytes; keep n characters.
    if (v.metaType().id() == QMetaType::QString) {
        QString s = v.toString();
        const int chars = int(slot.length) / bytesPerChar(slot.charSet);
        if (s.size() > chars)
            s.truncate(chars);
        v = s;
    }
    return v;
}

QVariant decodeVarying(const OutSlot& slot, const unsigned char* p)
{
    const auto len = get<ISC_USHORT>(p);
    return textValue(reinterpret_cast<const char*>(p + sizeof len), len, slot.charSet);
}

// SMALLINT, INTEGER and BIGINT; with a negative scale NUMERIC and DECIMAL, read as a double.
template <class T, class Whole> QVariant decodeInteger(const OutSlot& slot, const unsigned char* p)
{
    const T x = get<T>(p);
    if (slot.scale < 0)
        return double(x) / std::pow(10.0, -slot.scale);
    return QVariant(Whole(x));
}

QVariant decodeFloat(const unsigned char* p) { return double(get<float>(p)); }

QVariant decodeDouble(const unsigned char* p) { return get<double>(p); }

QVariant decodeBoolean(const unsigned char* p) { return *p != 0; }

QDate dateOf(ISC_DATE d)
{
    unsigned y, m, dd;
    util()->decodeDate(d, &y, &m, &dd);
    return QDate(int(y), int(m), int(dd));
}

QTime timeOf(ISC_TIME t)
{
    // The engine counts tenths of a millisecond.
    unsigned h, mi, s, f;
    util()->decodeTime(t, &h, &mi, &s, &f);
    return QTime(int(h), int(mi), int(s), int(f / 10));
}

QVariant decodeDate(const unsigned char* p) { return dateOf(get<ISC_DATE>(p)); }

QVariant decodeTime(const unsigned char* p) { return timeOf(get<ISC_TIME>(p)); }

QVariant decodeTimestamp(const unsigned char* p)
{
    const auto ts = get<ISC_TIMESTAMP>(p);
    return QDateTime(dateOf(ts.timestamp_date), timeOf(ts.timestamp_time));
}

QVariant decodeBlob(const OutSlot& slot, const unsigned char* p, const BlobSource& blobs)
{
    if (!blobs.att)
        throw DbError(QStringLiteral("A blob is read only with the row it was fetched in"));
    auto id = get<ISC_QUAD>(p);
    Status st;
    IBlob* blob = blobs.att->openBlob(&st, blobs.tra, &id, 0, nullptr);
    st.check();
    QByteArray data;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        data.append(chunk, int(got));
    }
    if (st.failed()) {
        blob->release();
        st.check();
    }
    blob->close(&st);
    st.check();
    return slot.subType == 1 ? QVariant(QString::fromUtf8(data)) : QVariant(data);
}

}  // namespace

QVariant decodeValue(const OutSlot& slot, const unsigned char* p, const BlobSource& blobs)
{
    switch (slot.type) {
    case SQL_TEXT:
        return decodeText(slot, p);
    case SQL_VARYING:
        return decodeVarying(slot, p);
    case SQL_SHORT:
        return decodeInteger<ISC_SHORT, int>(slot, p);
    case SQL_LONG:
        return decodeInteger<ISC_LONG, int>(slot, p);
    case SQL_INT64:
        return decodeInteger<ISC_INT64, qlonglong>(slot, p);
    case SQL_FLOAT:
        return decodeFloat(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return decodeDouble(p);
    case SQL_BOOLEAN:
        return decodeBoolean(p);
    case SQL_TYPE_DATE:
        return decodeDate(p);
    case SQL_TYPE_TIME:
        return decodeTime(p);
    case SQL_TIMESTAMP:
        return decodeTimestamp(p);
    case SQL_BLOB:
        return decodeBlob(slot, p, blobs);
    default:
        return {};  // SQL_NULL and types this layer does not read stay null
    }
}

}  // namespace tovra::db::fb
