#include "platform/db/db_error.h"

namespace tovra::db {

DbError::DbError(const QString& message, int sqlCode, long gdsCode, const QString& sqlState)
    : std::runtime_error(message.toStdString())
    , m_sqlCode(sqlCode)
    , m_gdsCode(gdsCode)
    , m_sqlState(sqlState)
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

bool DbError::isDuplicateKey() const
{
    if (m_sqlCode == -803)
        return true;
    switch (m_gdsCode) {
    case 335544665L:  // violation of PRIMARY or UNIQUE KEY constraint
    case 335544349L:  // attempt to store duplicate value in unique index
        return true;
    default:
        return false;
    }
}

bool DbError::isConnectionLost() const
{
    switch (m_gdsCode) {
    case 335544648L:  // connection lost to pipe server
    case 335544721L:  // unable to complete network request to host
    case 335544726L:  // error reading data from the connection
    case 335544727L:  // error writing data to the connection
    case 335544741L:  // connection lost to database
    case 335544856L:  // connection shutdown
    case 335544528L:  // database shutdown
        return true;
    default:
        return false;
    }
}

DbError attachError(const QString& database, const DbError& engine, const QList<long>& codes)
{
    if (!codes.contains(kEngineAlreadyOpened))
        return DbError(QStringLiteral("Cannot open the database %1: %2").arg(database, engine.message()),
                       engine.sqlCode(), engine.gdsCode(), engine.sqlState());
    // Two processes on one embedded file work only if both run the engine in shared mode with
    // one lock folder; otherwise the second is refused. The clerk can close the other program
    // or have a shared database set up.
    const QString cause = QStringLiteral("無法開啟資料庫 %1：另一個程式已用不相容的內嵌引擎設定開啟這個資料庫檔案。\n"
                                         "請先關閉另一個程式；若要讓多個程式或多位店員同時使用，"
                                         "請依 README「A shared database for several clerks」一節設定共用資料庫。")
                              .arg(database);
    return DbError(cause + QLatin1Char('\n') + engine.message(), engine.sqlCode(), engine.gdsCode(), engine.sqlState());
}

}  // namespace tovra::db
