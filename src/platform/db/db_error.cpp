#include "platform/db/db_error.h"

#include <initializer_list>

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

QString clerkSummary(const QList<long>& codes, const QList<long>& osErrors)
{
    const auto any = [&codes](std::initializer_list<long> wanted) {
        for (long c : wanted)
            if (codes.contains(c))
                return true;
        return false;
    };
    constexpr long kNoSpace = 28;  // ENOSPC
    if (any({335544472L}))  // your user name and password are not defined
        return QStringLiteral("資料庫登入失敗：帳號或密碼不正確，請洽系統管理員。");
    if (any({335544352L}))  // no permission for ... access
        return QStringLiteral("資料庫權限不足：此帳號沒有這項作業所需的權限，請洽系統管理員。");
    if (any({335544648L, 335544721L, 335544726L, 335544727L, 335544741L, 335544856L, 335544528L}))
        return QStringLiteral("無法連線到資料庫伺服器，請確認網路與伺服器是否正常。");
    if (any({335544336L, 335544345L, 335544451L, 335544878L}))
        return QStringLiteral("其他使用者正在修改相同的資料，請稍後再試一次。");
    if (osErrors.contains(kNoSpace))
        return QStringLiteral("資料庫所在的磁碟空間不足，資料未寫入，請洽系統管理員。");
    return {};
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
