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

DbError attachError(const QString& database, const DbError& engine, const QList<long>& codes)
{
    QString cause;
    if (codes.contains(kEngineAlreadyOpened)) {
        // Two processes on one embedded file work only if both run the engine in shared mode
        // with one lock folder; otherwise the second is refused. The clerk can close the
        // other program or set up a shared database.
        cause = QStringLiteral("無法開啟資料庫 %1：另一個程式已用不相容的內嵌引擎設定開啟這個資料庫檔案。\n"
                               "請先關閉另一個程式；若要讓多個程式或多位店員同時使用，"
                               "請依 README「A shared database for several clerks」一節設定共用資料庫。")
                    .arg(database);
    } else if (codes.contains(kLockFolderDenied)) {
        cause = QStringLiteral("無法開啟資料庫 %1：內嵌引擎的鎖定檔資料夾無法使用（權限不足）。\n"
                               "請以 scripts/run-demo 啟動，或將 FIREBIRD_LOCK 設為自己可寫入的資料夾；"
                               "多位店員共用請依 README「A shared database for several clerks」一節設定。")
                    .arg(database);
    }
    if (cause.isEmpty())
        return DbError(QStringLiteral("Cannot open the database %1: %2").arg(database, engine.message()),
                       engine.sqlCode(), engine.gdsCode(), engine.sqlState());
    return DbError(cause + QLatin1Char('\n') + engine.message(), engine.sqlCode(), engine.gdsCode(),
                   engine.sqlState());
}

}  // namespace tovra::db
