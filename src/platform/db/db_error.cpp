#include "platform/db/db_error.h"

namespace tovra::db {

DbError::DbError(const QString& message, int sqlCode, long gdsCode, const QString& sqlState)
    : std::runtime_error(message.toStdString()),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_sqlState(sqlState)
{
}

bool DbError::isLockConflict() const
{
    switch (m_gdsCode) {
    case 335544336L:  // deadlock
    case 335544345L:  // lock conflict on no wait transaction
    case 335544451L:  // update conflicts with concurrent update
    case 335544878L:  // concurrent transaction number is ...
        return true;
    default:
        return false;
    }
}

}  // namespace tovra::db
