#pragma once
// The benches' floor: what an action asks of the database, written straight against the
// engine's object API with nothing of the module in between — the same statements with the
// same parameters, the same rows fetched, in the same transactions with the same commits —
// and, where the action shows a window, one plain repaint of the same grid.
//
// The transactions are those the module runs: an explicit one when the caller begins it;
// outside it every statement runs in a transaction of its own, committed at once (a cursor's
// when it ends or is closed; a select's is a read-only snapshot), except a browsing select (a
// list the module reads a packet at a time): that reads in the attachment's read-only
// read-committed transaction, kept for the attachment's life. Rows are held as the engine sends
// them, each output message copied whole.
//
// Errors are the engine's (Firebird::FbException); errorText() gives their text.
#include <firebird/Interface.h>

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <climits>
#include <vector>

namespace tovra::bench::bare {

// Where and as whom to attach. A remote database is reached over the network only, a path by
// the engine in this process only, as the module attaches.
struct Target {
    QByteArray database;
    QByteArray user;
    QByteArray password;
    bool remote = false;
};

QString errorText(const Firebird::FbException& e);

class Attachment {
public:
    // Attaches with the UTF8 connection character set and SQL dialect 3.
    explicit Attachment(const Target& target);
    ~Attachment();  // rolls back what is open and detaches
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    // The explicit transaction: read committed, record version, waiting on locks.
    void begin(bool readOnly = false);
    void commit();
    void rollback();
    Firebird::ITransaction* transaction() const { return m_tra; }
    // Where a browsing select outside the explicit transaction reads: started when first needed.
    Firebird::ITransaction* readTransaction();
    // A transaction that may write, for one statement run outside the explicit one.
    Firebird::ITransaction* startOwn();
    // A read-only snapshot, for one select run outside the explicit one.
    Firebird::ITransaction* startOwnSnapshot();

    Firebird::IAttachment* get() const { return m_att; }
    Firebird::ThrowStatusWrapper& status() { return m_st; }
    // Statements executed or opened so far, counted as the module counts its own.
    quint64 executed = 0;

private:
    Firebird::IMaster* m_master;
    Firebird::ThrowStatusWrapper m_st;
    Firebird::IAttachment* m_att = nullptr;
    Firebird::ITransaction* m_tra = nullptr;
    Firebird::ITransaction* m_read = nullptr;
};

// Rows held as the engine sent them: each row's output message, one after another.
class Rows {
public:
    void clear()
    {
        m_bytes.clear();
        m_count = 0;
    }
    void add(const std::vector<unsigned char>& message);
    int count() const { return m_count; }
    const unsigned char* row(int i) const { return m_bytes.data() + size_t(i) * m_length; }
    size_t bytes() const { return m_bytes.size(); }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_length = 0;
    int m_count = 0;
};

// One statement prepared once. Its text may name parameters ":NAME" (each becomes a "?" as the
// engine takes them; a name may stand at several places) or give them as "?".
class Statement {
public:
    Statement(Attachment& a, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // ---- parameters, by position or by name (every place of the name) ----
    int parameterCount() const { return int(m_params.size()); }
    void setNull(int i);
    void setText(int i, const QByteArray& utf8);
    void setDouble(int i, double v);
    void setNull(const char* name);
    void setText(const char* name, const QByteArray& utf8);
    void setText(const char* name, const QString& text) { setText(name, text.toUtf8()); }
    void setDouble(const char* name, double v);

    // A select of a list read a packet at a time: outside the explicit transaction it reads in
    // the attachment's read transaction instead of one of its own.
    void setBrowsing(bool browsing) { m_browsing = browsing; }

    // Runs a statement that yields no cursor.
    void execute();
    // Opens the cursor; fetch() moves to the next row (false at the end, the cursor then
    // closed); close() closes it early.
    void open();
    bool fetch();
    void close();
    bool isOpen() const { return m_rs != nullptr; }
    // open(), then up to `limit` rows fetched and added to rows; the number fetched. The cursor
    // stays open when the limit was met before the end.
    int fetchInto(Rows& rows, int limit = INT_MAX);
    // open(), then every row fetched into the output message and none kept; the number.
    int fetchAll();

    // ---- the current row, or a row held in Rows ----
    int columnCount() const { return int(m_columns.size()); }
    int columnIndex(const char* name) const;  // -1 when absent; the first of the name
    const unsigned char* message() const { return m_out.data(); }
    bool isNull(const unsigned char* row, int c) const;
    QByteArray text(const unsigned char* row, int c) const;  // UTF-8 bytes; empty for null
    double real(const unsigned char* row, int c) const;  // 0 for null or text
    QString display(const unsigned char* row, int c) const;  // as a plain grid shows a cell
    QByteArray text(const char* column) const { return text(message(), columnIndex(column)); }

private:
    struct Slot {
        unsigned type, length, offset, nullOffset;
        int scale;
    };
    struct Column {
        QByteArray name;
        Slot slot;
    };
    std::vector<int> positions(const char* name) const;
    Firebird::ITransaction* cursorTransaction();

    Attachment& m_a;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    Firebird::IResultSet* m_rs = nullptr;
    Firebird::ITransaction* m_own = nullptr;  // a cursor's own transaction, committed at its end
    unsigned m_type = 0;
    bool m_cursor = false;
    bool m_browsing = false;
    std::vector<unsigned char> m_in, m_out;
    std::vector<Slot> m_params;
    QList<QByteArray> m_names;  // of the parameters, upper case; empty for a "?"
    std::vector<Column> m_columns;
};

// A plain table over held rows: one column a field, the cells' texts decoded from the messages
// when the view asks for them; a column named RECID shows the line's number.
class RowsModel : public QAbstractTableModel {
public:
    explicit RowsModel(QStringList columns) : m_names(std::move(columns)) { }
    // The rows to show, read by `s`'s columns; both must outlive their showing.
    void show(const Statement& s, const Rows& rows);
    void clear();  // no rows
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_names;
    std::vector<int> m_columns;  // of the statement, -1 for the line number
    const Statement* m_statement = nullptr;
    const Rows* m_rows = nullptr;
};

// A QTableView over a RowsModel, shown at a given size with given column widths.
class PlainGrid {
public:
    PlainGrid(const QStringList& columns, QSize size, const std::vector<int>& widths);
    // Shows the rows and repaints the grid once, at once.
    void repaint(const Statement& s, const Rows& rows);
    // Shows no rows, before those shown go.
    void clear() { m_model.clear(); }
    QTableView& view() { return m_view; }

private:
    RowsModel m_model;
    QTableView m_view;
    std::vector<int> m_widths;
};

}  // namespace tovra::bench::bare
