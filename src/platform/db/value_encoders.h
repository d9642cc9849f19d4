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

}  // namespace tovra::db::fb
