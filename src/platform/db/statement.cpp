#include "platform/db/statement.h"

#include <ibase.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "platform/db/charsets.h"
#include "platform/db/fb_internal.h"
#include "platform/db/value_decoders.h"
#include "platform/db/value_encoders.h"

using namespace Firebird;

namespace tovra::db {

namespace {

[[noreturn]] void fail(const QString& text) { throw DbError(text); }

// The column `i` of an output description as callers see it.
Column describeColumn(IMessageMetadata* out, fb::Status& st, unsigned i)
{
    Column c;
    c.name = QString::fromUtf8(out->getAlias(&st, i));
    c.relation = QString::fromUtf8(out->getRelation(&st, i));
    c.nullable = out->isNullable(&st, i);
    c.scale = out->getScale(&st, i);
    const unsigned len = out->getLength(&st, i);
    switch (out->getType(&st, i) & ~1u) {
    case SQL_TEXT:
    case SQL_VARYING:
        c.type = ColumnType::Text;
        c.size = int(len) / fb::bytesPerChar(out->getCharSet(&st, i));
        break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        c.type = c.scale < 0 ? ColumnType::Real : ColumnType::Integer;
        c.size = int(len);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        c.type = ColumnType::Real;
        c.size = int(len);
        break;
    case SQL_BLOB:
        c.type = out->getSubType(&st, i) == 1 ? ColumnType::Text : ColumnType::Other;
        c.size = 0;
        break;
    default:
        c.type = ColumnType::Other;
        c.size = int(len);
    }
    return c;
}

Statement makeStatement(Connection::Impl* conn, const QString& sql, bool probe)
{
    conn->requireOpen();
    if (!probe)
        if (std::unique_ptr<Statement::Impl> kept = conn->takeIdle(sql))
            return Statement(std::move(kept));
    auto impl = std::make_unique<Statement::Impl>();
    impl->conn = conn;
    impl->text = sql;
    impl->probe = probe;
    impl->parsed = parseNamedParams(sql);
    impl->prepare();
    conn->statements.insert(impl.get());
    return Statement(std::move(impl));
}

}  // namespace

// ---- Statement::Impl -------------------------------------------------------------------

Statement::Impl::~Impl()
{
    if (conn)
        conn->statements.erase(this);
    release();
}

void Statement::Impl::closeCursor() noexcept
{
    if (rs) {
        fb::Status st;
        rs->close(&st);
        if (st.failed())
            rs->release();
        rs = nullptr;
    }
    if (ownTra) {
        fb::Status st;
        ownTra->commit(&st);
        if (st.failed())
            fb::rollbackQuietly(ownTra);
        ownTra = nullptr;
    }
    cursorTra = nullptr;
    cursorReadOnly = false;
}

void Statement::Impl::resetForReuse() noexcept
{
    closeCursor();
    std::fill(values.begin(), values.end(), QVariant());
    std::fill(bound.begin(), bound.end(), 0);
    std::fill(direct.begin(), direct.end(), 0);
    directCount = 0;
    rowValues.clear();
    hasRow = false;
    singletonPending = false;
    fetched = 0;
    affected = -1;
    affectedPending = false;
}

void Statement::Impl::release() noexcept
{
    closeCursor();
    for (IMessageMetadata** m : {&serverIn, &in, &out})
        if (*m) {
            (*m)->release();
            *m = nullptr;
        }
    if (stmt) {
        fb::Status st;
        stmt->free(&st);
        if (st.failed())
            stmt->release();
        stmt = nullptr;
    }
    conn = nullptr;
    hasRow = false;
    singletonPending = false;
}

void Statement::Impl::prepare()
{
    ITransaction* tra = conn->tra ? conn->tra : conn->readTransaction();
    fb::Status st;
    const QByteArray sql = parsed.sql.toUtf8();
    stmt = conn->att->prepare(&st, tra, unsigned(sql.size()), sql.constData(), 3,
                              IStatement::PREPARE_PREFETCH_METADATA);
    if (st.failed()) {
        stmt = nullptr;
        throw st.error();
    }

    type = stmt->getType(&st);
    flags = stmt->getFlags(&st);
    serverIn = stmt->getInputMetadata(&st);
    out = stmt->getOutputMetadata(&st);
    st.check();
    readInputDescription(st);
    readOutputDescription(st);
    st.check();
}

void Statement::Impl::readInputDescription(fb::Status& st)
{
    const unsigned nIn = serverIn->getCount(&st);
    if (nIn != unsigned(parsed.names.size()))
        fail(QStringLiteral("The statement has %1 parameters but %2 were found in its text")
                 .arg(nIn)
                 .arg(parsed.names.size()));
    values.assign(nIn, QVariant());
    bound.assign(nIn, 0);
    direct.assign(nIn, 0);
    directCount = 0;
    inSlots.clear();
    serverSlots.assign(nIn, Slot{});
    for (unsigned i = 0; i < nIn; ++i)
        serverSlots[i] = Slot{serverIn->getType(&st, i) & ~1u, unsigned(serverIn->getSubType(&st, i)),
                              serverIn->getLength(&st, i), serverIn->getCharSet(&st, i), serverIn->getScale(&st, i)};
}

void Statement::Impl::readOutputDescription(fb::Status& st)
{
    const unsigned nOut = out->getCount(&st);
    outBuf.assign(out->getMessageLength(&st), 0);
    outSlots.assign(nOut, OutSlot{});
    for (unsigned i = 0; i < nOut; ++i)
        outSlots[i] = OutSlot{out->getType(&st, i) & ~1u, out->getLength(&st, i),     out->getCharSet(&st, i) & 0xFF,
                              out->getOffset(&st, i),     out->getNullOffset(&st, i), out->getScale(&st, i),
                              out->getSubType(&st, i)};
    for (unsigned i = 0; i < nOut; ++i) {
        const Column c = describeColumn(out, st, i);
        const QString key = c.name.toUpper();
        if (!byName.contains(key))
            byName.insert(key, int(i));
        columns << c;
    }
}

void Statement::Impl::decodeRow(ITransaction* tra)
{
    const unsigned n = unsigned(outSlots.size());
    rowValues.resize(n);
    const unsigned char* buf = outBuf.data();
    const fb::BlobSource blobs{conn ? conn->att : nullptr, tra};
    for (unsigned i = 0; i < n; ++i) {
        const OutSlot& slot = outSlots[i];
        if (*reinterpret_cast<const short*>(buf + slot.nullOffset) == -1)
            rowValues[i] = QVariant();
        else
            rowValues[i] = fb::decodeValue(slot, buf + slot.offset, blobs);
    }
}

DbError Statement::Impl::executeError(const fb::Status& st) const
{
    if (probe || !st.has(isc_transliteration_failed) || !conn)
        return st.error();
    QStringList texts;
    for (size_t i = 0; i < values.size(); ++i) {
        if (direct[i] && inSlots[i].type == SQL_VARYING &&
            *reinterpret_cast<const short*>(inBuf.data() + inNullOffsets[i]) != -1)
            texts << fb::directText(inBuf.data() + inOffsets[i]);
        else if (values[i].metaType().id() == QMetaType::QString)
            texts << values[i].toString();
    }
    texts << text;
    return st.error({}, conn->unstorableCharacter(texts));
}

// ---- Connection::Impl (the character probe lives here, beside the statements it uses) ----

QString Connection::Impl::unstorableCharacter(const QStringList& texts)
{
    try {
        if (!defaultCharsetKnown) {
            Statement s = makeStatement(this, QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE"), true);
            s.execute();
            if (s.next())
                defaultCharset = s.value(0).toString().trimmed().toUpper();
            s.close();
            defaultCharsetKnown = true;
        }
        static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
        static const QStringList universal = {"", "NONE", "OCTETS", "UTF8", "UNICODE_FSS"};
        if (universal.contains(defaultCharset) || !plain.match(defaultCharset).hasMatch())
            return {};
        Statement probe = makeStatement(this,
                                        QStringLiteral("select cast(cast(? as varchar(2) character set UTF8) as "
                                                       "varchar(2) character set %1) from RDB$DATABASE")
                                            .arg(defaultCharset),
                                        true);
        QSet<char32_t> seen;
        for (const QString& t : texts) {
            for (char32_t cp : t.toUcs4()) {
                if (cp < 0x80 || seen.contains(cp))
                    continue;
                if (seen.size() > 4000)
                    return {};
                seen.insert(cp);
                const QString ch = QString::fromUcs4(&cp, 1);
                probe.bind(0, ch);
                try {
                    probe.execute();
                    probe.next();  // the cast happens when the row is fetched
                    probe.close();
                } catch (const DbError&) {
                    return QStringLiteral("The character \u201C%1\u201D (U+%2) cannot be stored in the database's "
                                          "character set %3.")
                        .arg(ch, QString::number(uint(cp), 16).toUpper().rightJustified(4, QLatin1Char('0')),
                             defaultCharset);
                }
            }
        }
    } catch (const DbError&) {
        // The probe is a courtesy; the server's own text is reported regardless.
    }
    return {};
}

// ---- Statement ---------------------------------------------------------------------------

Statement::Statement(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) { }
Statement::Statement(Statement&&) noexcept = default;

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        giveBack();
        m_impl = std::move(other.m_impl);
        m_browsing = other.m_browsing;
    }
    return *this;
}

Statement::~Statement() { giveBack(); }

void Statement::giveBack() noexcept
{
    // A statement of a live connection goes back to it, prepared, for the next prepare() of
    // the same text; the character probe is internal and never asked for again by text.
    if (m_impl && m_impl->conn && m_impl->stmt && !m_impl->probe)
        m_impl->conn->keepIdle(std::move(m_impl));
    m_impl.reset();
}

QString Statement::sql() const { return m_impl->text; }

QStringList Statement::parameterNames() const
{
    QStringList names;
    for (const QString& n : m_impl->parsed.names)
        if (!n.isEmpty() && !names.contains(n))
            names << n;
    return names;
}

void Statement::bind(const QString& name, const QVariant& value)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    bool found = false;
    for (qsizetype i = 0; i < m_impl->parsed.names.size(); ++i) {
        if (m_impl->parsed.names[i] == key) {
            m_impl->values[size_t(i)] = value;
            m_impl->bound[size_t(i)] = 1;
            m_impl->clearDirect(size_t(i));
            found = true;
        }
    }
    if (!found)
        fail(QStringLiteral("The statement has no parameter :%1").arg(key));
}

QList<int> Statement::parameterPositions(const QString& name) const
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    QList<int> out;
    for (qsizetype i = 0; i < m_impl->parsed.names.size(); ++i)
        if (m_impl->parsed.names[i] == key)
            out.append(int(i));
    return out;
}

void Statement::bind(int position, const QVariant& value)
{
    if (position < 0 || size_t(position) >= m_impl->values.size())
        fail(QStringLiteral("The statement has no parameter at position %1").arg(position));
    m_impl->values[size_t(position)] = value;
    m_impl->bound[size_t(position)] = 1;
    m_impl->clearDirect(size_t(position));
}

void Statement::bindAll(const QVariantMap& values)
{
    QVariantMap upper;
    for (auto it = values.begin(); it != values.end(); ++it)
        upper.insert(it.key().toUpper(), it.value());
    for (const QString& name : parameterNames()) {
        if (!upper.contains(name))
            fail(QStringLiteral("No value for the parameter :%1").arg(name));
        bind(name, upper.value(name));
    }
}

void Statement::execute()
{
    Impl& d = *m_impl;
    if (!d.conn)
        fail(QStringLiteral("The database connection is not open"));
    d.closeCursor();
    d.hasRow = false;
    d.singletonPending = false;
    d.affected = -1;
    d.affectedPending = false;
    ++d.conn->executed;
    if (d.type == isc_info_sql_stmt_ddl)
        d.conn->releaseIdle();
    d.requireAllBound();

    const bool cursor = (d.flags & IStatement::FLAG_HAS_CURSOR) != 0;
    ITransaction* tra = d.conn->tra;
    // Outside a transaction every statement runs in a transaction of its own, committed at once
    // (for a cursor: when the cursor ends); only a browsing select reads in the connection's
    // long-lived read transaction. The engine counts a read-only read-committed transaction as
    // committed from its start and keeps no row version for it: reading a row that another
    // transaction keeps updating, it now and then finds the committed version collected under
    // it and skips the row as if it did not exist. A select's own transaction is therefore a
    // read-only snapshot, whose versions the engine keeps for as long as its cursor is open; it
    // writes nothing at its end, where a transaction that may write would cost the engine a
    // write of its state (with forced writes, a wait on the disk) for every lookup.
    const bool select = cursor && d.type == isc_info_sql_stmt_select;
    const bool inReadTra = !tra && select && m_browsing;
    const bool own = !tra && !inReadTra;
    if (inReadTra)
        tra = d.conn->readTransaction();
    else if (own)
        tra = select ? fb::startReadSnapshot(d.conn->att) : fb::startTransaction(d.conn->att, false);
    try {
        d.buildInput(tra);
        if (cursor)
            d.openCursor(tra, inReadTra || (own && select), own);
        else
            d.executeOnce(tra, own);
    } catch (...) {
        if (d.rs) {
            d.rs->release();
            d.rs = nullptr;
        }
        d.ownTra = nullptr;
        d.cursorTra = nullptr;
        if (own)
            fb::rollbackQuietly(tra);
        d.singletonPending = false;
        throw;
    }
}

void Statement::Impl::requireAllBound() const
{
    if (std::find(bound.begin(), bound.end(), 0) == bound.end())
        return;
    for (size_t i = 0; i < bound.size(); ++i)
        if (!bound[i])
            fail(parsed.names[qsizetype(i)].isEmpty()
                     ? QStringLiteral("No value for the parameter at position %1").arg(i)
                     : QStringLiteral("No value for the parameter :%1").arg(parsed.names[qsizetype(i)]));
}

// Opens the cursor of a statement that yields rows; `own` says the statement started `tra`
// itself, to be committed when the cursor ends.
void Statement::Impl::openCursor(ITransaction* tra, bool readOnly, bool own)
{
    fb::Status st;
    rs = stmt->openCursor(&st, tra, values.empty() ? serverIn : in, inBuf.empty() ? nullptr : inBuf.data(), out, 0);
    if (st.failed()) {
        rs = nullptr;
        throw executeError(st);
    }
    cursorTra = tra;
    cursorReadOnly = readOnly;
    if (own)
        ownTra = tra;
    fetched = 0;
}

// Runs a statement without a cursor, keeping its output row (RETURNING, a procedure's
// outputs) for next(); a transaction of its own is committed, and is then null.
void Statement::Impl::executeOnce(ITransaction*& tra, bool own)
{
    fb::Status& st = executeStatus;
    st.reset();
    const bool hasOut = !columns.isEmpty();
    stmt->execute(&st, tra, values.empty() ? serverIn : in, inBuf.empty() ? nullptr : inBuf.data(),
                  hasOut ? out : nullptr, hasOut ? outBuf.data() : nullptr);
    if (st.failed())
        throw executeError(st);
    if (hasOut) {
        decodeRow(tra);
        singletonPending = true;
    }
    switch (type) {
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure:
        affectedPending = true;
        break;
    default:
        break;
    }
    if (own)
        fb::commit(tra);
}

// Fetches the next row of the open cursor into the output message; false at the end (cursor
// then closed).
bool Statement::Impl::fetchRaw()
{
    hasRow = false;
    if (!rs)
        return false;
    fb::Status st;
    int r = rs->fetchNext(&st, outBuf.data());
    if (st.failed() && fetched == 0 && cursorReadOnly && st.has(isc_read_only_trans)) {
        // A selectable procedure that writes: nothing was returned and nothing done yet, so
        // run it again in a transaction that may write, still committed when the cursor ends
        // (closing the cursor ends a read-only one of its own).
        closeCursor();
        fb::Status st2;
        ITransaction* tra = fb::startTransaction(conn->att, false);
        IMessageMetadata* inMeta = values.empty() ? serverIn : in;
        rs = stmt->openCursor(&st2, tra, inMeta, inBuf.empty() ? nullptr : inBuf.data(), out, 0);
        if (st2.failed()) {
            rs = nullptr;
            DbError e = executeError(st2);
            fb::rollbackQuietly(tra);
            throw e;
        }
        ownTra = cursorTra = tra;
        st.reset();
        r = rs->fetchNext(&st, outBuf.data());
    }
    if (st.failed()) {
        DbError e = executeError(st);
        closeCursor();
        throw e;
    }
    if (r != IStatus::RESULT_OK) {
        closeCursor();
        return false;
    }
    return true;
}

bool Statement::next()
{
    Impl& d = *m_impl;
    if (d.singletonPending) {
        d.singletonPending = false;
        d.hasRow = true;
        return true;
    }
    if (!d.fetchRaw())
        return false;
    d.decodeRow(d.cursorTra);
    ++d.fetched;
    d.hasRow = true;
    return true;
}

void Statement::setBrowsing(bool browsing) { m_browsing = browsing; }

void Statement::close()
{
    m_impl->closeCursor();
    m_impl->hasRow = false;
    m_impl->singletonPending = false;
}

int Statement::columnCount() const { return int(m_impl->columns.size()); }

Column Statement::column(int index) const
{
    if (index < 0 || index >= m_impl->columns.size())
        fail(QStringLiteral("No column %1").arg(index));
    return m_impl->columns[index];
}

int Statement::columnIndex(const QString& name) const { return m_impl->byName.value(name.toUpper(), -1); }

QVariant Statement::value(int index) const
{
    if (!m_impl->hasRow)
        fail(QStringLiteral("No current row"));
    if (index < 0 || size_t(index) >= m_impl->rowValues.size())
        fail(QStringLiteral("No column %1").arg(index));
    return m_impl->rowValues[size_t(index)];
}

QVariant Statement::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        fail(QStringLiteral("The result has no column %1").arg(name));
    return value(i);
}

void Statement::takeRow(QVariantList& row)
{
    if (!m_impl->hasRow)
        fail(QStringLiteral("No current row"));
    std::vector<QVariant>& values = m_impl->rowValues;
    row.resize(qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        row[qsizetype(i)] = std::move(values[i]);
    m_impl->hasRow = false;
}

QVariantMap Statement::row() const
{
    QVariantMap m;
    for (int i = int(m_impl->columns.size()) - 1; i >= 0; --i)  // so the first of a name wins
        m.insert(m_impl->columns[i].name, value(i));
    return m;
}

int Statement::rowsAffected() const
{
    const Impl& d = *m_impl;
    if (d.affectedPending && d.stmt) {
        fb::Status st;
        d.affected = int(d.stmt->getAffectedRecords(&st));
        st.check();
        d.affectedPending = false;
    }
    return d.affected;
}

QString Statement::plan() const
{
    if (!m_impl->stmt)
        return {};
    fb::Status st;
    const char* p = m_impl->stmt->getPlan(&st, false);
    st.check();
    return QString::fromUtf8(p).trimmed();
}

// ---- Connection::prepare -------------------------------------------------------------------

Statement Connection::prepare(const QString& sql) { return makeStatement(m_impl.get(), sql, false); }

}  // namespace tovra::db
