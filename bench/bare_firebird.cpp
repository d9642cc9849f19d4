/*
 * Runs SQL over one Firebird attachment through the engine's object API and paints the fetched
 * rows in a plain table. A statement's text is rewritten to positional parameters and prepared,
 * and its metadata becomes offsets into an input and an output message. Setters fill the input
 * message, fetches fill the output message, and the readers decode a row from that or from a copy
 * held in Rows. Statements use the attachment's status wrapper and transactions, so the attachment
 * must outlive them. The table model only borrows the statement and the rows it shows.
 */
#include "bare_firebird.h"

#include <ibase.h>

#include <QHeaderView>
#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace Firebird;

namespace tovra::bench::bare {

namespace {

// The master interface is not reference counted, so the pointer is kept for the process and needs
// no release.
IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

ITransaction* start(IAttachment* att, ThrowStatusWrapper& st, bool readOnly)
{
    static const unsigned char rw[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                       isc_tpb_wait};
    static const unsigned char ro[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                       isc_tpb_wait};
    return readOnly ? att->startTransaction(&st, sizeof ro, ro) : att->startTransaction(&st, sizeof rw, rw);
}

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// The text the engine takes: every ":NAME" outside quotes a "?", the names in order of their
// places ("" for a "?" written so).
QString positional(const QString& sql, QList<QByteArray>& names)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A doubled quote inside a literal closes it and opens it again at once, so the state is
        // right after it.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            names.append(QByteArray());
            out += c;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql[i + 1])) {
            // "A = :id and B = ?" becomes "A = ? and B = ?", with the names "ID" and "". Names are
            // stored in upper case, which is how positions() compares them.
            qsizetype j = i + 1;
            while (j < sql.size() && isNameChar(sql[j]))
                ++j;
            names.append(sql.mid(i + 1, j - i - 1).toUpper().toUtf8());
            out += QLatin1Char('?');
            // The loop's own increment then lands on the first character after the name.
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out;
}

// Copies the bytes out instead of casting the pointer, because a place in a byte buffer need not
// be aligned for T.
template <typename T> T readAt(const unsigned char* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

}  // namespace

QString errorText(const FbException& e)
{
    // The formatter is told of one byte less than there is, so the zeroed last byte ends the text
    // even when a long message is cut.
    char text[2048] = {};
    master()->getUtilInterface()->formatStatus(text, sizeof text - 1, e.getStatus());
    return QString::fromUtf8(text).trimmed();
}

// ---- Attachment ---------------------------------------------------------------------------

Attachment::Attachment(const Target& t) : m_master(master()), m_st(m_master->getStatus())
{
    IXpbBuilder* dpb = m_master->getUtilInterface()->getXpbBuilder(&m_st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&m_st, isc_dpb_user_name, t.user.constData());
    if (!t.password.isEmpty())
        dpb->insertString(&m_st, isc_dpb_password, t.password.constData());
    dpb->insertString(&m_st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&m_st, isc_dpb_sql_dialect, 3);
    // Sets the provider list for this attachment alone, in place of the configured one.
    dpb->insertString(&m_st, isc_dpb_config, t.remote ? "Providers = Remote" : "Providers = Engine12");
    IProvider* prov = m_master->getDispatcher();
    try {
        m_att = prov->attachDatabase(&m_st, t.database.constData(), dpb->getBufferLength(&m_st), dpb->getBuffer(&m_st));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so everything
        // obtained so far is given back here, the status included.
        dpb->dispose();
        prov->release();
        m_st.dispose();
        throw;
    }
    dpb->dispose();
    prov->release();
}

Attachment::~Attachment()
{
    // Transactions end before the detach, which the engine refuses while one is active. A rollback
    // or detach that succeeds also releases its interface; one that throws leaves it held, hence
    // the release() in each catch.
    for (ITransaction** t : {&m_tra, &m_read}) {
        if (*t) {
            try {
                (*t)->rollback(&m_st);
            } catch (const FbException&) {
                (*t)->release();
            }
        }
    }
    try {
        m_att->detach(&m_st);
    } catch (const FbException&) {
        m_att->release();
    }
    m_st.dispose();
}

void Attachment::begin(bool readOnly)
{
    if (m_tra)
        throw std::logic_error("a transaction is already in progress");
    m_tra = start(m_att, m_st, readOnly);
}

void Attachment::commit()
{
    // Needs a transaction from begin(). Success releases the interface, so the pointer is just
    // dropped; when the commit throws, m_tra stays set and rollback() can still be called.
    m_tra->commit(&m_st);
    m_tra = nullptr;
}

void Attachment::rollback()
{
    m_tra->rollback(&m_st);
    m_tra = nullptr;
}

ITransaction* Attachment::readTransaction()
{
    // Being read committed, it sees what others commit later, so keeping it open does not freeze
    // what the next selects return.
    if (!m_read)
        m_read = start(m_att, m_st, true);
    return m_read;
}

ITransaction* Attachment::startOwn() { return start(m_att, m_st, false); }

ITransaction* Attachment::startOwnSnapshot()
{
    // Concurrency isolation gives the cursor one unchanging view, whatever others commit between
    // its fetches.
    static const unsigned char snapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
    return m_att->startTransaction(&m_st, sizeof snapshot, snapshot);
}

// ---- Rows ---------------------------------------------------------------------------------

void Rows::add(const std::vector<unsigned char>& message)
{
    // The first message sets the length for all, since row() finds a row by multiplying: with
    // messages of 40 bytes, row 2 starts at byte 80. Messages of another length need a clear()
    // first. Adding may move the buffer, so pointers from row() do not outlast it.
    if (m_count == 0)
        m_length = message.size();
    m_bytes.insert(m_bytes.end(), message.begin(), message.end());
    ++m_count;
}

// ---- Statement ----------------------------------------------------------------------------

Statement::Statement(Attachment& a, const QString& sql) : m_a(a)
{
    ThrowStatusWrapper& st = a.status();
    const QByteArray text = positional(sql, m_names).toUtf8();
    // Preparing needs a transaction too. This one serves only for that; execute() and open()
    // choose theirs anew at each run.
    ITransaction* tra = a.transaction() ? a.transaction() : a.readTransaction();
    m_stmt = a.get()->prepare(&st, tra, unsigned(text.size()), text.constData(), 3,
                              IStatement::PREPARE_PREFETCH_METADATA);
    m_type = m_stmt->getType(&st);
    m_cursor = (m_stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) != 0;
    m_inMeta = m_stmt->getInputMetadata(&st);
    m_outMeta = m_stmt->getOutputMetadata(&st);
    m_in.assign(m_inMeta->getMessageLength(&st), 0);
    m_out.assign(m_outMeta->getMessageLength(&st), 0);
    // An index into m_names is used as the engine's parameter index, so both must count the same
    // places.
    if (m_inMeta->getCount(&st) != unsigned(m_names.size()))
        throw std::runtime_error("the statement's parameters are not those of its text");
    for (unsigned i = 0, n = m_inMeta->getCount(&st); i < n; ++i) {
        // The lowest bit of an SQL type code is the nullable flag. With it cleared the code
        // compares equal to the SQL_ constants: 449 becomes 448, SQL_VARYING.
        m_params.push_back({m_inMeta->getType(&st, i) & ~1u, m_inMeta->getLength(&st, i), m_inMeta->getOffset(&st, i),
                            m_inMeta->getNullOffset(&st, i), m_inMeta->getScale(&st, i)});
        // The message is zeroed, and a zero indicator means "not null", so a parameter nobody sets
        // has to be marked null here.
        setNull(int(i));
    }
    // Columns go by their alias in upper case, so columnIndex() has to be asked in upper case.
    for (unsigned i = 0, n = m_outMeta->getCount(&st); i < n; ++i)
        m_columns.push_back(
            {QByteArray(m_outMeta->getAlias(&st, i)).toUpper(),
             {m_outMeta->getType(&st, i) & ~1u, m_outMeta->getLength(&st, i), m_outMeta->getOffset(&st, i),
              m_outMeta->getNullOffset(&st, i), m_outMeta->getScale(&st, i)}});
}

Statement::~Statement()
{
    // A destructor must not throw, so errors from closing the cursor or committing its transaction
    // end here.
    try {
        close();
    } catch (const FbException&) {
    }
    m_inMeta->release();
    m_outMeta->release();
    // A successful free() releases the interface as well; after a failed one it is still held.
    try {
        m_stmt->free(&m_a.status());
    } catch (const FbException&) {
        m_stmt->release();
    }
}

std::vector<int> Statement::positions(const char* name) const
{
    // For ":A, ?, :a" the name "A" gives 0 and 2. The comparison is exact against upper-case
    // names, so "a" would find nothing and throw.
    std::vector<int> out;
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names[i] == name)
            out.push_back(int(i));
    if (out.empty())
        throw std::logic_error(std::string("the statement has no parameter :") + name);
    return out;
}

void Statement::setNull(int i)
{
    // The indicator is a 16-bit value beside the data: -1 for null, 0 for a value. The value's own
    // bytes are left as they were.
    const short null = -1;
    std::memcpy(m_in.data() + m_params[size_t(i)].nullOffset, &null, sizeof null);
}

void Statement::setText(int i, const QByteArray& utf8)
{
    const Slot& p = m_params[size_t(i)];
    unsigned char* at = m_in.data() + p.offset;
    const short notNull = 0;
    std::memcpy(m_in.data() + p.nullOffset, &notNull, sizeof notNull);
    // The limit is in UTF-8 bytes, not in characters.
    if (unsigned(utf8.size()) > p.length)
        throw std::runtime_error("a value is longer than its parameter");
    // A varying text is a 16-bit length followed by its bytes: "abc" fills five bytes, and what
    // lies beyond them is not read.
    if (p.type == SQL_VARYING) {
        const ISC_USHORT len = ISC_USHORT(utf8.size());
        std::memcpy(at, &len, sizeof len);
        std::memcpy(at + sizeof len, utf8.constData(), size_t(len));
    } else if (p.type == SQL_TEXT) {
        // A fixed text has no length of its own, so the rest is filled with blanks, which also
        // wipes a longer value set before.
        std::memset(at, ' ', p.length);
        std::memcpy(at, utf8.constData(), size_t(utf8.size()));
    } else {
        throw std::logic_error("a text for a parameter that is no text");
    }
}

void Statement::setDouble(int i, double v)
{
    const Slot& p = m_params[size_t(i)];
    unsigned char* at = m_in.data() + p.offset;
    const short notNull = 0;
    std::memcpy(m_in.data() + p.nullOffset, &notNull, sizeof notNull);
    // Exact numerics travel as integers with a power of ten: at scale -2, 12.34 is sent as 1234.
    // The rounding matters because the casts below cut off fractions: 0.29 * 100 comes out just
    // under 29 and would be sent as 28. The result must fit the parameter's integer type. Floating
    // types take v unscaled.
    const double scaled = std::round(v * std::pow(10.0, -p.scale));
    switch (p.type) {
    case SQL_DOUBLE:
        std::memcpy(at, &v, sizeof v);
        break;
    case SQL_FLOAT: {
        const float f = float(v);
        std::memcpy(at, &f, sizeof f);
        break;
    }
    case SQL_SHORT: {
        const ISC_SHORT s = ISC_SHORT(scaled);
        std::memcpy(at, &s, sizeof s);
        break;
    }
    case SQL_LONG: {
        const ISC_LONG l = ISC_LONG(scaled);
        std::memcpy(at, &l, sizeof l);
        break;
    }
    case SQL_INT64: {
        const ISC_INT64 l = ISC_INT64(scaled);
        std::memcpy(at, &l, sizeof l);
        break;
    }
    default:
        throw std::logic_error("a number for a parameter that is no number");
    }
}

void Statement::setNull(const char* name)
{
    for (int i : positions(name))
        setNull(i);
}

void Statement::setText(const char* name, const QByteArray& utf8)
{
    for (int i : positions(name))
        setText(i, utf8);
}

void Statement::setDouble(const char* name, double v)
{
    for (int i : positions(name))
        setDouble(i, v);
}

void Statement::execute()
{
    // A cursor still open on this statement is closed first, and its own transaction committed.
    close();
    ++m_a.executed;
    ThrowStatusWrapper& st = m_a.status();
    ITransaction* tra = m_a.transaction();
    const bool own = !tra;
    if (own)
        tra = m_a.startOwn();
    try {
        // A statement can return values without a cursor; its single row then lands in m_out,
        // where message() finds it.
        const bool out = !m_columns.empty();
        m_stmt->execute(&st, tra, m_inMeta, m_in.empty() ? nullptr : m_in.data(), out ? m_outMeta : nullptr,
                        out ? m_out.data() : nullptr);
    } catch (...) {
        // Only a transaction started here is undone. An explicit one stays open, and its owner
        // decides what becomes of it.
        if (own)
            tra->rollback(&st);
        throw;
    }
    if (own)
        tra->commit(&st);
}

ITransaction* Statement::cursorTransaction()
{
    // The explicit transaction comes first, even for a browsing select. Only a transaction started
    // for this cursor goes into m_own, which is how close() knows what to commit. A cursor of any
    // type but a plain select gets one that may write.
    if (m_a.transaction())
        return m_a.transaction();
    if (m_type == isc_info_sql_stmt_select && m_browsing)
        return m_a.readTransaction();
    m_own = m_type == isc_info_sql_stmt_select ? m_a.startOwnSnapshot() : m_a.startOwn();
    return m_own;
}

void Statement::open()
{
    // Must come before cursorTransaction(), which may overwrite m_own. If opening the cursor
    // fails, m_own stays set and the next close() ends it.
    close();
    ++m_a.executed;
    ITransaction* tra = cursorTransaction();
    m_rs = m_stmt->openCursor(&m_a.status(), tra, m_inMeta, m_in.empty() ? nullptr : m_in.data(), m_outMeta, 0);
}

bool Statement::fetch()
{
    // After the end close() has cleared m_rs, so further calls keep returning false.
    if (!m_rs)
        return false;
    if (m_rs->fetchNext(&m_a.status(), m_out.data()) == IStatus::RESULT_OK)
        return true;
    close();
    return false;
}

void Statement::close()
{
    // The cursor goes before the transaction it reads in. Each pointer is cleared only after its
    // call succeeded, and with neither set this does nothing.
    if (m_rs) {
        m_rs->close(&m_a.status());
        m_rs = nullptr;
    }
    if (m_own) {
        m_own->commit(&m_a.status());
        m_own = nullptr;
    }
}

int Statement::fetchInto(Rows& rows, int limit)
{
    open();
    int n = 0;
    // The limit is tested before fetching, so no row is read and then dropped. With three rows and
    // a limit of 3 the cursor is still open afterwards, as the end has not been seen. Rows are
    // appended to what the caller already holds.
    while (n < limit && fetch()) {
        rows.add(m_out);
        ++n;
    }
    return n;
}

int Statement::fetchAll()
{
    open();
    int n = 0;
    while (fetch())
        ++n;
    return n;
}

int Statement::columnIndex(const char* name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name == name)
            return int(i);
    return -1;
}

bool Statement::isNull(const unsigned char* row, int c) const
{
    // An absent column, -1 from columnIndex(), counts as null, so the readers below return their
    // empty value for it without indexing m_columns.
    return c < 0 || readAt<short>(row + m_columns[size_t(c)].slot.nullOffset) == -1;
}

QByteArray Statement::text(const unsigned char* row, int c) const
{
    if (isNull(row, c))
        return {};
    const Slot& s = m_columns[size_t(c)].slot;
    const unsigned char* at = row + s.offset;
    if (s.type == SQL_VARYING)
        return QByteArray(reinterpret_cast<const char*>(at) + sizeof(ISC_USHORT), readAt<ISC_USHORT>(at));
    // A fixed text comes back at its full length, trailing blanks included.
    if (s.type == SQL_TEXT)
        return QByteArray(reinterpret_cast<const char*>(at), int(s.length));
    // display() calls back into text() only for the two text types handled above, so the two do
    // not recurse endlessly.
    return display(row, c).toUtf8();
}

double Statement::real(const unsigned char* row, int c) const
{
    if (isNull(row, c))
        return 0;
    const Slot& s = m_columns[size_t(c)].slot;
    const unsigned char* at = row + s.offset;
    // The scale is zero or negative for exact numerics: a stored 1234 at scale -2 gives 12.34. The
    // floating types ignore it.
    const double scale = std::pow(10.0, s.scale);
    switch (s.type) {
    case SQL_DOUBLE:
        return readAt<double>(at);
    case SQL_FLOAT:
        return readAt<float>(at);
    case SQL_SHORT:
        return readAt<ISC_SHORT>(at) * scale;
    case SQL_LONG:
        return readAt<ISC_LONG>(at) * scale;
    case SQL_INT64:
        return double(readAt<ISC_INT64>(at)) * scale;
    default:
        return 0;
    }
}

QString Statement::display(const unsigned char* row, int c) const
{
    if (isNull(row, c))
        return {};
    const unsigned type = m_columns[size_t(c)].slot.type;
    if (type == SQL_VARYING || type == SQL_TEXT)
        return QString::fromUtf8(text(row, c));
    // Numbers are shown with two decimals whatever their scale, so an integer 5 reads "5.00".
    return QString::number(real(row, c), 'f', 2);
}

// ---- the plain grid -----------------------------------------------------------------------

void RowsModel::show(const Statement& s, const Rows& rows)
{
    // The reset makes the view drop what it knew of the old rows. Column positions are looked up
    // once here, so that data() need not search by name for each cell. Once the borrowed rows
    // change, show() has to run again before the view asks for cells.
    beginResetModel();
    m_statement = &s;
    m_rows = &rows;
    m_columns.clear();
    for (const QString& n : m_names)
        m_columns.push_back(n == QLatin1String("RECID") ? -1 : s.columnIndex(n.toUtf8().constData()));
    endResetModel();
}

void RowsModel::clear()
{
    // Lets go of both borrowed pointers, so their owner may destroy them afterwards; rowCount() is
    // then 0.
    beginResetModel();
    m_statement = nullptr;
    m_rows = nullptr;
    endResetModel();
}

// A valid parent is a cell, and cells of a flat table have no children.
int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() || !m_rows ? 0 : m_rows->count(); }

int RowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_names.size()); }

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_rows)
        return {};
    const int c = m_columns[size_t(index.column())];
    if (c < 0)
        return index.row() + 1;
    return m_statement->display(m_rows->row(index.row()), c);
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? QVariant(m_names.value(section)) : QVariant(section + 1);
}

PlainGrid::PlainGrid(const QStringList& columns, QSize size, const std::vector<int>& widths)
    : m_model(columns)
    , m_widths(widths)
{
    // The view is declared after the model and is therefore destroyed before it.
    m_view.setModel(&m_model);
    m_view.resize(size);
    m_view.verticalHeader()->setDefaultSectionSize(m_view.fontMetrics().height() + 8);
    m_view.show();
}

void PlainGrid::repaint(const Statement& s, const Rows& rows)
{
    m_model.show(s, rows);
    // A reset of the model gives the columns their default widths again.
    for (size_t c = 0; c < m_widths.size(); ++c)
        m_view.setColumnWidth(int(c), m_widths[c]);
    // Paints before returning, where update() would only queue the painting for the event loop and
    // leave it out of a caller's timing.
    m_view.repaint();
}

}  // namespace tovra::bench::bare
