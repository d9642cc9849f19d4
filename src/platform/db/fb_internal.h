#pragma once
// Private to platform/db: the Firebird object API behind Connection and Statement.
#include <firebird/Interface.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/sql_text.h"
#include "platform/db/statement.h"

namespace tovra::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status vector for one call; raise() turns its error into a DbError.
class Status {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool failed() const { return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    bool has(long gdsCode) const;  // anywhere in the error chain
    QList<long> codes() const;  // every code of the error chain, in order
    DbError error(const QString& prefix = {}, const QString& suffix = {}) const;
    void check(const QString& prefix = {}) const
    {
        if (failed())
            throw error(prefix);
    }
    void reset() { m_wrapper.init(); }

private:
    Firebird::IStatus* m_raw;
    Firebird::CheckStatusWrapper m_wrapper;
};

// The transaction every statement of this layer runs in: read committed, record version,
// wait on locks; read-only for the connection's read transaction.
Firebird::ITransaction* startTransaction(Firebird::IAttachment* att, bool readOnly);
// Read-only, snapshot: what a select outside an explicit transaction reads in, unless it browses.
Firebird::ITransaction* startReadSnapshot(Firebird::IAttachment* att);
// Commit or roll back, releasing the object; rollback never throws.
void commit(Firebird::ITransaction*& tra);
void rollbackQuietly(Firebird::ITransaction*& tra) noexcept;

}  // namespace tovra::db::fb

namespace tovra::db {

struct Connection::Impl {
    ConnectionParams params;
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;  // the explicit transaction, if any
    // Read-only, read committed: serves the browsing selects (lists read a packet at a time) and
    // every prepare outside an explicit transaction. The engine counts such a transaction as
    // committed from its start, so it may stay open for the connection's life and cursors in it
    // hold back no garbage collection.
    Firebird::ITransaction* readTra = nullptr;
    Firebird::ITransaction* readTransaction();
    std::set<Statement::Impl*> statements;  // alive statements, released on close()
    // Statements given back by their owners, kept prepared for the next prepare() of the same
    // text: preparing costs the engine a metadata walk, executing a prepared one does not.
    // Most recently given back last; the oldest goes when the pool is full.
    std::deque<std::unique_ptr<Statement::Impl>> idle;
    static constexpr size_t kIdleLimit = 32;
    QString defaultCharset;  // of the database, read when first needed
    bool defaultCharsetKnown = false;
    // Statements executed so far: what tests and benches count the round trips by.
    quint64 executed = 0;

    void requireOpen() const;
    // Before the attachment goes: its statements are released and its transactions rolled back.
    void releaseForDetach();
    void keepIdle(std::unique_ptr<Statement::Impl> s) noexcept;
    std::unique_ptr<Statement::Impl> takeIdle(const QString& text);
    // Frees every idle statement: metadata changes must not meet the locks they hold.
    void releaseIdle() noexcept;
    void endTransaction(bool commit);
    // The first character of `texts` the database's default character set cannot hold.
    QString unstorableCharacter(const QStringList& texts);
};

struct Statement::Impl {
    Connection::Impl* conn = nullptr;
    QString text;
    ParsedSql parsed;
    Firebird::IStatement* stmt = nullptr;
    unsigned flags = 0;
    unsigned type = 0;
    bool probe = false;  // the character probe itself: no probing of its own errors

    // Input: the server's description and the one we build from the bound values.
    Firebird::IMessageMetadata* serverIn = nullptr;
    Firebird::IMessageMetadata* in = nullptr;
    struct Slot {
        unsigned type = 0, subType = 0, length = 0, charSet = 0;
        int scale = 0;
        bool operator==(const Slot&) const = default;
    };
    // The server's description read once at prepare: asking the metadata object per parameter
    // per execution costs a call through the client library each time.
    std::vector<Slot> serverSlots;
    std::vector<Slot> inSlots;
    std::vector<Slot> wantSlots;  // scratch of buildInput, kept to spare an allocation
    std::vector<unsigned> inOffsets, inNullOffsets;  // of `in`, read when it is built
    std::vector<unsigned char> inBuf;
    std::vector<QVariant> values;
    std::vector<unsigned char> bound;  // bytes, not bits: checked for every execution
    // Parameters whose value was written straight into inBuf (bindReal and its kin): their
    // entry in `values` is unused until takeDirectValues() reads them back. When all are, an
    // execution has nothing to build.
    std::vector<unsigned char> direct;
    size_t directCount = 0;

    // Output, its description read once at prepare rather than per column of every row.
    struct OutSlot {
        unsigned type = 0, length = 0, charSet = 0, offset = 0, nullOffset = 0;
        int scale = 0, subType = 0;
    };
    std::vector<OutSlot> outSlots;
    Firebird::IMessageMetadata* out = nullptr;
    std::vector<unsigned char> outBuf;
    QList<Column> columns;
    QHash<QString, int> byName;
    std::vector<QVariant> rowValues;
    bool hasRow = false;

    // Execution state.
    Firebird::IResultSet* rs = nullptr;
    Firebird::ITransaction* cursorTra = nullptr;  // the transaction the open cursor runs in
    Firebird::ITransaction* ownTra = nullptr;  // ... when the statement started it itself
    bool cursorReadOnly = false;  // ... which is read-only: a selectable procedure that writes is refused there
    qint64 fetched = 0;  // rows fetched from the open cursor
    bool singletonPending = false;  // RETURNING row waiting for next()
    // Rows affected by the last INSERT/UPDATE/DELETE or procedure, asked of the engine only
    // when someone reads them: the question costs a call into the engine (over the network, a
    // round trip) for each of the save's thousands of inserts, which no one reads.
    mutable int affected = -1;
    mutable bool affectedPending = false;
    // The status of executeOnce, kept: a new one is an allocation in the client library, and a
    // statement run for every line of a bill would make thousands.
    fb::Status executeStatus;

    ~Impl();
    void release() noexcept;  // frees every engine object (connection going away)
    void closeCursor() noexcept;
    void resetForReuse() noexcept;  // as freshly prepared: no cursor, no row, nothing bound
    void prepare();
    void readInputDescription(fb::Status& st);
    void readOutputDescription(fb::Status& st);
    // The input message from the bound values (input_message.cpp): the slot each value takes,
    // the message rebuilt only when a slot changed, then the values written in.
    void buildInput(Firebird::ITransaction* tra);
    void chooseInputSlots();
    void rebuildInputMessage();
    void writeInputValues(Firebird::ITransaction* tra);
    // Where a direct write of a value of `type` at `position` may go: the slot's bytes, after
    // checking the position; null when the message has no slot there that takes such a value.
    unsigned char* directSlot(int position, unsigned type);
    void markDirect(size_t position, bool isNull)
    {
        *reinterpret_cast<short*>(inBuf.data() + inNullOffsets[position]) = isNull ? -1 : 0;
        bound[position] = 1;
        if (!direct[position]) {
            direct[position] = 1;
            ++directCount;
            values[position] = QVariant();
        }
    }
    void clearDirect(size_t position)
    {
        if (direct[position]) {
            direct[position] = 0;
            --directCount;
        }
    }
    // The values written straight into the message, read back into `values`, before the
    // message is rebuilt or the values are wanted as such.
    void takeDirectValues();
    void requireAllBound() const;
    void openCursor(Firebird::ITransaction* tra, bool readOnly, bool own);
    void executeOnce(Firebird::ITransaction*& tra, bool own);
    bool fetchRaw();
    void decodeRow(Firebird::ITransaction* tra);
    DbError executeError(const fb::Status& st) const;
};

}  // namespace tovra::db
