#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include "platform/db/connection_params.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace tovra::db {

// One attachment to a Firebird database: the embedded engine for a path, a server for
// "host[/port]:path". Attached with the UTF8 connection character set (QString in and out;
// the engine converts to and from the BIG_5 columns) and SQL dialect 3.
//
// Transactions are read committed (record version), wait on locks, never commit-retaining.
// Outside an explicit transaction every statement runs in its own transaction that is
// committed at once (a select's is a read-only snapshot, and a browsing select reads in a
// long-lived read-only one, see Statement).
// Not copyable; not for use from several threads at once.
class Connection {
public:
    Connection();
    explicit Connection(ConnectionParams params);  // does not attach yet
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;
    ~Connection();  // detaches; an open transaction is rolled back

    const ConnectionParams& params() const;
    void setParams(ConnectionParams params);  // takes effect at the next open()

    void open();  // throws DbError with the server's text
    void close();
    bool isOpen() const;

    void startTransaction();  // throws DbError if one is already in progress
    void commit();
    void rollback();
    bool inTransaction() const;

    // A statement of the same text that its owner has given back (destroyed) is handed out
    // again, as freshly prepared, instead of being prepared anew; up to 32 are kept. A metadata
    // change (DDL) run on this connection frees them first, so they never hold it up.
    Statement prepare(const QString& sql);
    int idleStatementCount() const;  // prepared statements kept for reuse
    // Statements executed on this connection since it was made (each execute() once, whether
    // it succeeded or not): a test or bench counts the queries an action sends with it.
    quint64 executedCount() const;

    // One-shot helpers: prepare, bind, execute.
    int execute(const QString& sql, const QVariantMap& params = {});  // rows affected
    QVariant selectValue(const QString& sql, const QVariantMap& params = {});  // first column
                                                                               // of first row
    // Runs an isql script file (see splitScript): DDL statements are committed one by one, as
    // isql's AUTODDL does, DML runs in one transaction up to COMMIT or the end of the script.
    // `params` feed the named parameters of its statements (e.g. an EXECUTE BLOCK's inputs);
    // a statement written with plain "?" takes `positional` in order. Errors name the file and
    // line. Must be called outside an explicit transaction.
    void runScript(const QString& path, const QVariantMap& params = {}, const QVariantList& positional = {});
    void runScriptText(const QString& text, const QVariantMap& params = {},
                       const QString& sourceName = QStringLiteral("script"), const QVariantList& positional = {});

    // Creates a new database file (embedded path or server path) with the given page size and
    // default character set, dialect 3. The file must not exist yet.
    static void createDatabase(const ConnectionParams& params, int pageSize = 8192,
                               const QString& charset = QStringLiteral("BIG_5"));
    // Deletes the open database and closes the connection (e.g. after a failed creation).
    void dropDatabase();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Rolls the connection's transaction back when it leaves scope without commit().
//
//   TransactionGuard tx(conn2);   // starts the transaction
//   ... statements ...
//   tx.commit();
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& conn);
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    ~TransactionGuard();
    void commit();
    void rollback();

private:
    Connection& m_conn;
    bool m_done = false;
};

}  // namespace tovra::db
