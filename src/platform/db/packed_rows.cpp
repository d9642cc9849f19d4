// Rows kept packed for a holder of many rows (the record set's row source): a fetched row is
// copied out as compact bytes, and a value decoded from them only when it is read.
//
// A packed row is one mark per column, then the bytes of the columns that have a value, each
// as the output message holds it (a VARCHAR with its length in front, only as long as the text).
// A mark is the offset of its column's bytes from the start of the row, or all ones for null;
// two bytes wide when no row of the statement can reach 32 kB, else four.
#include <ibase.h>

#include <cstdint>
#include <cstring>

#include "platform/db/charsets.h"
#include "platform/db/fb_internal.h"
#include "platform/db/value_decoders.h"

namespace tovra::db {

namespace {

using OutSlot = Statement::Impl::OutSlot;

constexpr std::uint32_t kNullMark = 0xFFFFFFFFu;

unsigned packWidth(size_t columns, size_t messageLength) { return columns * 2 + messageLength < 0x8000 ? 2 : 4; }

void writeMark(unsigned char* row, size_t column, unsigned width, std::uint32_t mark)
{
    if (width == 2) {
        const auto m16 = std::uint16_t(mark);  // the null mark's low half is all ones too
        std::memcpy(row + column * 2, &m16, 2);
    } else {
        std::memcpy(row + column * 4, &mark, 4);
    }
}

std::uint32_t readMark(const unsigned char* row, size_t column, unsigned width)
{
    if (width == 2) {
        std::uint16_t m16;
        std::memcpy(&m16, row + column * 2, 2);
        return m16 == 0xFFFFu ? kNullMark : m16;
    }
    std::uint32_t mark;
    std::memcpy(&mark, row + column * 4, 4);
    return mark;
}

// The bytes of a column's value in the output message: a VARCHAR only as long as its text.
size_t valueLength(const OutSlot& slot, const unsigned char* p)
{
    if (slot.type != SQL_VARYING)
        return slot.length;
    ISC_USHORT textLen;
    std::memcpy(&textLen, p, sizeof textLen);
    return sizeof textLen + textLen;
}

// Packs the row the output message `message` holds into `to`; gives the bytes written.
size_t packRow(const std::vector<OutSlot>& columns, const std::vector<unsigned char>& message, unsigned char* to)
{
    const size_t n = columns.size();
    const unsigned w = packWidth(n, message.size());
    const unsigned char* buf = message.data();
    unsigned char* at = to + n * w;
    for (size_t i = 0; i < n; ++i) {
        const OutSlot& slot = columns[i];
        std::uint32_t mark = kNullMark;
        if (*reinterpret_cast<const short*>(buf + slot.nullOffset) != -1) {
            mark = std::uint32_t(at - to);
            const unsigned char* p = buf + slot.offset;
            const size_t len = valueLength(slot, p);
            std::memcpy(at, p, len);
            at += len;
        }
        writeMark(to, i, w, mark);
    }
    return size_t(at - to);
}

}  // namespace

size_t Statement::packedRowLimit() const
{
    const Impl& d = *m_impl;
    for (const Impl::OutSlot& slot : d.outSlots)
        if (slot.type == SQL_BLOB)
            return 0;  // read through the transaction of the fetch: only as a value
    if (d.outSlots.empty())
        return 0;
    return d.outSlots.size() * packWidth(d.outSlots.size(), d.outBuf.size()) + d.outBuf.size();
}

size_t Statement::nextPacked(unsigned char* to)
{
    Impl& d = *m_impl;
    if (d.singletonPending) {
        d.singletonPending = false;
    } else {
        if (!d.fetchRaw())
            return 0;
        ++d.fetched;
    }
    d.hasRow = false;  // the row goes out packed: value() has none to read
    return packRow(d.outSlots, d.outBuf, to);
}

QVariant Statement::unpackValue(const unsigned char* row, int column) const
{
    const Impl& d = *m_impl;
    if (column < 0 || size_t(column) >= d.outSlots.size())
        throw DbError(QStringLiteral("No column %1").arg(column));
    const std::uint32_t mark = readMark(row, size_t(column), packWidth(d.outSlots.size(), d.outBuf.size()));
    if (mark == kNullMark)
        return {};
    return fb::decodeValue(d.outSlots[size_t(column)], row + mark, fb::BlobSource{});
}

bool Statement::viewPacked(const unsigned char* row, int column, PackedView& out) const
{
    const Impl& d = *m_impl;
    if (column < 0 || size_t(column) >= d.outSlots.size())
        return false;
    const OutSlot& slot = d.outSlots[size_t(column)];
    const bool text = slot.type == SQL_VARYING && slot.charSet == fb::kCharsetUtf8;
    if (!text && slot.type != SQL_DOUBLE)
        return false;
    const std::uint32_t mark = readMark(row, size_t(column), packWidth(d.outSlots.size(), d.outBuf.size()));
    out = PackedView{};
    out.isNull = mark == kNullMark;
    out.isText = text;
    if (out.isNull)
        return true;
    const unsigned char* p = row + mark;
    if (text) {
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        out.utf8 = reinterpret_cast<const char*>(p + sizeof len);
        out.length = len;
    } else {
        std::memcpy(&out.real, p, sizeof out.real);
    }
    return true;
}

}  // namespace tovra::db
