#pragma once
// Private to platform/db: one column's value read back from the output message.
#include <QVariant>

#include "platform/db/fb_internal.h"

namespace tovra::db::fb {

// Where a blob column's contents are read: its id is only good in the transaction of the fetch.
// Empty for a row read after its fetch (a packed row), which never holds a blob.
struct BlobSource {
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;
};

// The value of a column (not null) from its bytes as the output message holds them: a VARCHAR
// with its length in front. NUMERIC and DECIMAL with decimals give a double, CHAR(n) its n
// characters without the padding, a text blob a QString; a type this layer does not read gives
// null.
QVariant decodeValue(const Statement::Impl::OutSlot& slot, const unsigned char* p, const BlobSource& blobs);

}  // namespace tovra::db::fb
