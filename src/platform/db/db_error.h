#pragma once
#include <QString>
#include <stdexcept>

namespace tovra::db {

// A failure reported by the database (or by this layer when it talks to it). what() is the
// server's own text, ready to show the clerk; it never holds a password or a bound value.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int sqlCode = 0, long gdsCode = 0,
                     const QString& sqlState = {});

    QString message() const { return QString::fromUtf8(what()); }
    int sqlCode() const { return m_sqlCode; }      // the classic SQLCODE, e.g. -803
    long gdsCode() const { return m_gdsCode; }     // the first engine code, e.g. 335544665
    QString sqlState() const { return m_sqlState; }
    // True for the codes a caller retries after a rollback: update conflict, deadlock,
    // concurrent transaction, lock conflict.
    bool isLockConflict() const;

private:
    int m_sqlCode;
    long m_gdsCode;
    QString m_sqlState;
};

}  // namespace tovra::db
