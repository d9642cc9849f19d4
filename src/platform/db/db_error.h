#pragma once
#include <QList>
#include <QString>
#include <stdexcept>

namespace tovra::db {

// A failure reported by the database (or by this layer when it talks to it). what() is the
// server's own text, ready to show the clerk; it never holds a password or a bound value.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int sqlCode = 0, long gdsCode = 0, const QString& sqlState = {});

    QString message() const { return QString::fromUtf8(what()); }
    int sqlCode() const { return m_sqlCode; }  // the classic SQLCODE, e.g. -803
    long gdsCode() const { return m_gdsCode; }  // the first engine code, e.g. 335544665
    QString sqlState() const { return m_sqlState; }
    // True for the codes a caller retries after a rollback: update conflict, deadlock,
    // concurrent transaction, lock conflict. withLockRetry() (lock_retry.h) does the retrying.
    bool isLockConflict() const;
    // True when a primary or unique key refused the row: its value is stored already, often by
    // another clerk a moment earlier (a bill number, a date's counter row). Read from the SQLCODE
    // as well as the engine's code, so that an error this module raises for a taken key with
    // SQLCODE -803 counts too.
    bool isDuplicateKey() const;
    // True for the codes of an attachment the server no longer serves: the network request
    // failed, the connection was lost or shut down. Such an attachment is of no further use.
    bool isConnectionLost() const;

private:
    int m_sqlCode;
    long m_gdsCode;
    QString m_sqlState;
};

// What the clerk is told first about the engine's failure of these codes (every code of the
// error chain, in order, and the operating-system error numbers it carries), in the window's
// language; empty where the engine's own text is all there is to say. The engine's text follows
// it, for the administrator.
QString clerkSummary(const QList<long>& codes, const QList<long>& osErrors = {});

// The engine's code for an embedded file held by an engine of another mode.
inline constexpr long kEngineAlreadyOpened = 335545107L;

// The error of a failed attach of `database` (a path or host:path, never a password). `engine`
// is the engine's error, `codes` every code of its status vector. Where the engine's English
// would leave the clerk guessing (another program holds the embedded file with an engine set
// up differently), the first lines say in the clerk's language what happened and where the
// shared set-up is described, and the engine's text follows. Other failures keep the engine's
// text after the database's name.
DbError attachError(const QString& database, const DbError& engine, const QList<long>& codes);

}  // namespace tovra::db
