#pragma once
// Private to platform/db: the slot of the input message a bound value is sent in.
#include <QString>
#include <QVariant>

#include "platform/db/fb_internal.h"

namespace tovra::db::fb {

using Slot = Statement::Impl::Slot;

// The slot a parameter takes for `value`. A null and a blob keep the server's description;
// other values go in a type that carries them as they are, and the engine converts them to the
// column's. `built` is the parameter's slot in the message built last (null before the first):
// a text slot does not shrink, so that executing again with other values seldom rebuilds the
// message. Throws DbError, naming the parameter `name`, for a text too long for any VARCHAR.
Slot inputSlot(const Slot& server, const QVariant& value, const Slot* built, const QString& name);

}  // namespace tovra::db::fb
