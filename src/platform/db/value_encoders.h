#pragma once
// Private to platform/db: a bound value written into its slot of the input message.
#include <QString>
#include <QVariant>

#include "platform/db/fb_internal.h"

namespace tovra::db::fb {

// Where a blob parameter's contents go: a blob created in `tra` of `att` before the statement
// runs, whose id the message then carries.
struct BlobTarget {
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;
};

// Writes `value` (not null) at `to` as its slot takes it. Throws DbError, naming the parameter
// `name`, for a slot of a type this layer does not send, and the engine's error when a blob
// cannot be written.
void encodeValue(const Statement::Impl::Slot& slot, const QVariant& value, unsigned char* to, const BlobTarget& blobs,
                 const QString& name);

// A text into a UTF-8 VARCHAR slot at `to`: its length in front, then its UTF-8 (a lone
// surrogate replaced as QString::toUtf8 does). The slot must have room for three bytes per
// UTF-16 unit.
void encodeUtf8Varying(QStringView text, unsigned char* to);
// A double and a text as encodeValue or encodeUtf8Varying left them in a slot.
double directReal(const unsigned char* from);
QString directText(const unsigned char* from);

}  // namespace tovra::db::fb
