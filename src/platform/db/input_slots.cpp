#include "platform/db/input_slots.h"

#include <ibase.h>

#include <algorithm>

#include "platform/db/charsets.h"

namespace tovra::db::fb {

namespace {

Slot fixedSlot(unsigned type, unsigned length) { return Slot{type, 0, length, 0, 0}; }

// The bytes a text or byte value may take in a VARCHAR of the charSet it is sent in.
qsizetype bytesNeeded(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->size();
    case QMetaType::QString: {
        // The engine counts a UTF-8 slot's room in characters of four bytes: a text with more
        // characters than that is "malformed", not "too long".
        const QString& text = *static_cast<const QString*>(v.constData());
        const qsizetype need = text.size() * 4;
        return need > qsizetype(kMaxVarchar) ? text.toUtf8().size() : need;  // only a long one measured
    }
    default:
        return v.toString().toUtf8().size();
    }
}

// A VARCHAR of at least `need` bytes in `charSet`, grown in steps and never below the one
// built last.
Slot varyingSlot(qsizetype need, unsigned charSet, const Slot* built)
{
    unsigned len = std::max<unsigned>(unsigned(need), 64);
    if (built && built->type == SQL_VARYING && built->charSet == charSet)
        len = std::max(len, built->length);
    len = std::min(len, kMaxVarchar);
    if (charSet == kCharsetUtf8 && len % 4 != 0 && len + 4 - len % 4 <= kMaxVarchar)
        len += 4 - len % 4;  // whole characters
    return Slot{SQL_VARYING, 0, len, charSet, 0};
}

Slot textSlot(const Slot& server, const QVariant& v, const Slot* built, const QString& name)
{
    // UTF-8 takes at most three bytes per UTF-16 unit: a text that surely fits the column's own
    // description goes in it, and the engine then takes it as it is instead of converting it
    // and counting its characters. Either way the text is encoded once, straight into the
    // message.
    if (v.metaType().id() == QMetaType::QString && server.type == SQL_VARYING &&
        (server.charSet & 0xFF) == kCharsetUtf8 &&
        static_cast<const QString*>(v.constData())->size() * 3 <= qsizetype(server.length))
        return server;
    const qsizetype need = bytesNeeded(v);
    if (need > qsizetype(kMaxVarchar))
        throw DbError(QStringLiteral("The value of parameter %1 is too long (%2 bytes)").arg(name).arg(need));
    return varyingSlot(need, v.metaType().id() == QMetaType::QByteArray ? kCharsetOctets : kCharsetUtf8, built);
}

}  // namespace

Slot inputSlot(const Slot& server, const QVariant& value, const Slot* built, const QString& name)
{
    if (value.isNull() || server.type == SQL_BLOB)
        return server;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return server.type == SQL_BOOLEAN ? fixedSlot(SQL_BOOLEAN, 1) : fixedSlot(SQL_LONG, 4);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return fixedSlot(SQL_LONG, 4);
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return fixedSlot(SQL_INT64, 8);
    case QMetaType::Double:
    case QMetaType::Float:
        return fixedSlot(SQL_DOUBLE, 8);
    case QMetaType::QDate:
        return fixedSlot(SQL_TYPE_DATE, 4);
    case QMetaType::QTime:
        return fixedSlot(SQL_TYPE_TIME, 4);
    case QMetaType::QDateTime:
        return fixedSlot(SQL_TIMESTAMP, 8);
    default:
        return textSlot(server, value, built, name);
    }
}

}  // namespace tovra::db::fb
