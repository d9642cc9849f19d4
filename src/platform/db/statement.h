#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace tovra::db {

class Connection;

enum class ColumnType { Text, Real, Integer, Other };

struct Column {
    QString name;  // the alias as the statement names the column (upper case unless quoted)
    QString relation;  // table the column comes from, empty for an expression
    ColumnType type = ColumnType::Other;
    int size = 0;  // text: characters; other types: bytes
    int scale = 0;  // negative for NUMERIC/DECIMAL with decimals
    bool nullable = true;
};

// A statement prepared once on one connection and executed as often as needed.
//
//   Statement s = conn.prepare("select PROD_NAME from PRODUCT where PROD_BARCODE = :CODE");
//   s.bind("CODE", code);
//   s.execute();
//   while (s.next()) use(s.value("PROD_NAME"));
//
// Destroying a statement gives it back to its connection, which hands it out again, nothing
// bound, to the next prepare() of the same text.
//
// Parameters are named ":NAME" (one name may appear several times) or plain "?" (bound by
// position). Bindings stay in place between executions. Values: an invalid QVariant is NULL;
// QString, double, int, qint64, bool, QDate, QTime, QDateTime and QByteArray are sent as such
// and the engine converts them to the column's type.
//
// A statement that yields rows (a SELECT, or an EXECUTE BLOCK with RETURNS) opens a cursor and
// fetches rows one by one with next(); UPDATE/INSERT/DELETE ... RETURNING and EXECUTE PROCEDURE
// give their one output row through next() too. Inside an explicit transaction of the
// connection the statement runs there. Otherwise it runs in a short transaction of its own,
// committed at once (for a cursor: when it ends, is closed, or the statement is executed again
// or given back): read committed for what writes, a read-only snapshot for a SELECT, which then
// sees every row committed when it began, also one that another transaction is changing at that
// moment. A cursor left open keeps its transaction, and with it the old row versions the engine
// would otherwise collect, until it ends.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    QString sql() const;  // the text as given, with ":NAME"
    QStringList parameterNames() const;  // distinct names, upper case, in order of appearance

    // Throws DbError for a name the statement does not have.
    void bind(const QString& name, const QVariant& value);
    void bind(int position, const QVariant& value);  // 0-based position of the "?"
    void bindAll(const QVariantMap& values);  // every name the statement uses must be there
    // Every position of a named parameter, so that a statement executed for many rows binds by
    // position instead of looking the name up each time. Empty when there is no such name.
    QList<int> parameterPositions(const QString& name) const;

    // For a statement executed for many rows: the value written straight into the message the
    // engine reads, with no QVariant between, once the statement has been executed (the
    // message is built by the first execute()). A number meets its parameter as a double and a
    // text as UTF-8, as bind() sends them, so the stored result is the same; where the message
    // has no slot that takes the value as it is, they bind as bind() does. Bindings stay in
    // place between executions like any other.
    void bindNull(int position);
    void bindReal(int position, double value);
    void bindText(int position, QStringView text);
    void bindUtf8(int position, const char* utf8, int length);  // text as UTF-8 bytes

    // For a select whose cursor may stay open between packets of rows (a list the clerk scrolls
    // through): it reads in the connection's long-lived read-only read-committed transaction,
    // which holds nothing back, instead of one of its own. The engine keeps nothing for such a
    // transaction either, so it may skip a row that another transaction is changing at that
    // very moment: nothing a decision rests on is read this way. A selectable procedure that
    // writes is run again in a transaction of its own when the read-only one refuses it. Takes
    // effect at the next execute(); a statement handed out by prepare() does not browse.
    void setBrowsing(bool browsing);

    void execute();
    bool next();  // moves to the next row; false when there is none (cursor then closed)
    void close();  // closes an open cursor early

    int columnCount() const;
    Column column(int index) const;
    int columnIndex(const QString& name) const;  // -1 if absent; first column of that name wins
    QVariant value(int index) const;
    QVariant value(const QString& name) const;  // throws DbError for an unknown column
    QVariantMap row() const;  // the current row by column name
    // Moves the current row's values into `row`, one per column, without copying them; the
    // row is then used up (value() throws until the next next()).
    void takeRow(QVariantList& row);

    // Rows kept packed, for a holder of many rows: the next row written as compact bytes
    // instead of decoded into values, and a value read back from such bytes only when it is
    // wanted. packedRowLimit() is the most bytes one row can take, 0 when rows of this
    // statement cannot be packed (a blob column). nextPacked() is next() for packed rows: the
    // bytes written, 0 at the end. unpackValue() decodes one column of a row this statement
    // packed, as value() would have given it.
    size_t packedRowLimit() const;
    size_t nextPacked(unsigned char* to);
    QVariant unpackValue(const unsigned char* row, int column) const;
    // One column of such a row without decoding it, where it is a double or UTF-8 text: true,
    // with the double, or with the text's bytes in the row; a null gives true and isNull.
    // False for a column of another kind.
    struct PackedView {
        bool isNull = false;
        bool isText = false;
        double real = 0;
        const char* utf8 = nullptr;
        int length = 0;
    };
    bool viewPacked(const unsigned char* row, int column, PackedView& out) const;

    int rowsAffected() const;  // of the last execute() of an INSERT/UPDATE/DELETE
    QString plan() const;  // the engine's plan, for tests that pin an index

    struct Impl;
    explicit Statement(std::unique_ptr<Impl> impl);  // made by Connection::prepare()

private:
    friend class Connection;
    void giveBack() noexcept;
    std::unique_ptr<Impl> m_impl;
    bool m_browsing = false;  // of this owner only: a statement given back and handed out again does not browse
};

}  // namespace tovra::db
