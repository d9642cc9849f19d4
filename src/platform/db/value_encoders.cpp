#include "platform/db/value_encoders.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QStringEncoder>
#include <QTime>
#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/db/charsets.h"

using namespace Firebird;

namespace tovra::db::fb {

namespace {

template <class T> void put(unsigned char* to, const T& x) { std::memcpy(to, &x, sizeof x); }

void encodeBoolean(const QVariant& v, unsigned char* to) { *to = v.toBool() ? 1 : 0; }

void encodeLong(const QVariant& v, unsigned char* to)
{
    put<ISC_LONG>(to, v.metaType().id() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toInt());
}

void encodeInt64(const QVariant& v, unsigned char* to) { put<ISC_INT64>(to, v.toLongLong()); }

void encodeDouble(const QVariant& v, unsigned char* to) { put<double>(to, v.toDouble()); }

ISC_DATE engineDate(const QDate& d)
{
    return util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
}

ISC_TIME engineTime(const QTime& t)
{
    // The engine counts tenths of a millisecond.
    return util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec()) * 10);
}

void encodeDate(const QVariant& v, unsigned char* to) { put(to, engineDate(v.toDate())); }

void encodeTime(const QVariant& v, unsigned char* to) { put(to, engineTime(v.toTime())); }

void encodeTimestamp(const QVariant& v, unsigned char* to)
{
    const QDateTime dt = v.toDateTime();
    ISC_TIMESTAMP x;
    x.timestamp_date = engineDate(dt.date());
    x.timestamp_time = engineTime(dt.time());
    put(to, x);
}

// The length in front, then the text: bytes as they are for OCTETS, else UTF-8.
void encodeVarying(const QVariant& v, unsigned charSet, unsigned char* to)
{
    char* text = reinterpret_cast<char*>(to + sizeof(ISC_USHORT));
    ISC_USHORT len;
    if (charSet == kCharsetOctets) {
        const QByteArray b = v.toByteArray();
        len = ISC_USHORT(b.size());
        std::memcpy(text, b.constData(), size_t(b.size()));
    } else if (v.metaType().id() == QMetaType::QString) {
        encodeUtf8Varying(*static_cast<const QString*>(v.constData()), to);
        return;
    } else {
        const QByteArray b = v.toString().toUtf8();
        len = ISC_USHORT(b.size());
        std::memcpy(text, b.constData(), size_t(b.size()));
    }
    put(to, len);
}

// The value's bytes (a text's UTF-8) written into a new blob, whose id goes in the message.
void encodeBlob(const QVariant& v, const BlobTarget& blobs, unsigned char* to)
{
    const QByteArray b = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    Status st;
    ISC_QUAD id{};
    IBlob* blob = blobs.att->createBlob(&st, blobs.tra, &id, 0, nullptr);
    st.check();
    for (qsizetype off = 0; off < b.size() && !st.failed(); off += 32768)
        blob->putSegment(&st, unsigned(std::min<qsizetype>(32768, b.size() - off)), b.constData() + off);
    if (st.failed()) {
        blob->release();
        st.check();
    }
    blob->close(&st);
    st.check();
    put(to, id);
}

}  // namespace

void encodeUtf8Varying(QStringView text, unsigned char* to)
{
    // The save sends tens of short texts per line, most of them codes, dates and numbers in
    // ASCII: while the text is ASCII its units are narrowed to bytes eight or four at a time,
    // then the rest is written as UTF-8 unit by unit. A text with a surrogate goes through
    // Qt's encoder, which treats a lone surrogate as toUtf8() does.
    unsigned char* out = to + sizeof(ISC_USHORT);
    const char16_t* c = text.utf16();
    const char16_t* const end = c + text.size();
#ifdef __SSE2__
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    while (end - c >= 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(eight, notAscii), _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(eight, eight));
        out += 8;
        c += 8;
    }
#endif
    while (end - c >= 4) {
        std::uint64_t four;
        std::memcpy(&four, c, sizeof four);
        if ((four & 0xFF80FF80FF80FF80ULL) != 0)
            break;
        const auto bytes = static_cast<std::uint32_t>((four & 0xFF) | ((four >> 8) & 0xFF00) |
                                                      ((four >> 16) & 0xFF0000) | ((four >> 24) & 0xFF000000));
        std::memcpy(out, &bytes, sizeof bytes);
        out += 4;
        c += 4;
    }
    for (; c != end; ++c) {
        const char16_t u = *c;
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // Stateless: a lone surrogate at the end is replaced, not held back for a next call
            // that never comes.
            static thread_local QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            char* bytes = reinterpret_cast<char*>(to + sizeof(ISC_USHORT));
            put(to, ISC_USHORT(utf8.appendToBuffer(bytes, text) - bytes));
            return;
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    put(to, ISC_USHORT(out - (to + sizeof(ISC_USHORT))));
}

double directReal(const unsigned char* from)
{
    double d;
    std::memcpy(&d, from, sizeof d);
    return d;
}

QString directText(const unsigned char* from)
{
    ISC_USHORT len;
    std::memcpy(&len, from, sizeof len);
    return QString::fromUtf8(reinterpret_cast<const char*>(from + sizeof len), len);
}

void encodeValue(const Statement::Impl::Slot& slot, const QVariant& value, unsigned char* to, const BlobTarget& blobs,
                 const QString& name)
{
    switch (slot.type) {
    case SQL_BOOLEAN:
        return encodeBoolean(value, to);
    case SQL_LONG:
        return encodeLong(value, to);
    case SQL_INT64:
        return encodeInt64(value, to);
    case SQL_DOUBLE:
        return encodeDouble(value, to);
    case SQL_TYPE_DATE:
        return encodeDate(value, to);
    case SQL_TYPE_TIME:
        return encodeTime(value, to);
    case SQL_TIMESTAMP:
        return encodeTimestamp(value, to);
    case SQL_VARYING:
        return encodeVarying(value, slot.charSet, to);
    case SQL_BLOB:
        return encodeBlob(value, blobs, to);
    default:
        throw DbError(QStringLiteral("Cannot send a value to parameter %1 of this type").arg(name));
    }
}

}  // namespace tovra::db::fb
