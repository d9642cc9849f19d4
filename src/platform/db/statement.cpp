#include "platform/db/statement.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/db/fb_internal.h"

using namespace Firebird;

namespace tovra::db {

namespace {

constexpr unsigned kCharsetNone = 0, kCharsetOctets = 1, kCharsetUtf8 = 4;
constexpr unsigned kMaxVarchar = 32765;

int bytesPerChar(unsigned charSet)
{
    switch (charSet & 0xFF) {
    case 3:
        return 3;  // UNICODE_FSS
    case 4:
        return 4;  // UTF8
    case 5:
    case 6:
    case 8:
    case 44:
    case 56:
    case 57:
    case 64:
    case 67:
    case 68:
        return 2;
    default:
        return 1;
    }
}

double scaled(qint64 v, int scale) { return double(v) / std::pow(10.0, -scale); }

[[noreturn]] void fail(const QString& text) { throw DbError(text); }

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
    cursorInReadTra = false;
}

void Statement::Impl::resetForReuse() noexcept
{
    closeCursor();
    std::fill(values.begin(), values.end(), QVariant());
    std::fill(bound.begin(), bound.end(), false);
    rowValues.clear();
    hasRow = false;
    singletonPending = false;
    fetched = 0;
    affected = -1;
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

    const unsigned nIn = serverIn->getCount(&st);
    if (nIn != unsigned(parsed.names.size()))
        fail(QStringLiteral("The statement has %1 parameters but %2 were found in its text")
                 .arg(nIn)
                 .arg(parsed.names.size()));
    values.assign(nIn, QVariant());
    bound.assign(nIn, false);
    inSlots.clear();
    serverSlots.assign(nIn, Slot{});
    for (unsigned i = 0; i < nIn; ++i)
        serverSlots[i] = Slot{serverIn->getType(&st, i) & ~1u, unsigned(serverIn->getSubType(&st, i)),
                              serverIn->getLength(&st, i), serverIn->getCharSet(&st, i), serverIn->getScale(&st, i)};

    const unsigned nOut = out->getCount(&st);
    outBuf.assign(out->getMessageLength(&st), 0);
    outSlots.assign(nOut, OutSlot{});
    for (unsigned i = 0; i < nOut; ++i)
        outSlots[i] = OutSlot{out->getType(&st, i) & ~1u, out->getLength(&st, i),     out->getCharSet(&st, i) & 0xFF,
                              out->getOffset(&st, i),     out->getNullOffset(&st, i), out->getScale(&st, i),
                              out->getSubType(&st, i)};
    for (unsigned i = 0; i < nOut; ++i) {
        Column c;
        c.name = QString::fromUtf8(out->getAlias(&st, i));
        c.relation = QString::fromUtf8(out->getRelation(&st, i));
        c.nullable = out->isNullable(&st, i);
        c.scale = out->getScale(&st, i);
        const unsigned t = out->getType(&st, i) & ~1u;
        const unsigned len = out->getLength(&st, i);
        switch (t) {
        case SQL_TEXT:
        case SQL_VARYING:
            c.type = ColumnType::Text;
            c.size = int(len) / bytesPerChar(out->getCharSet(&st, i));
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
        const QString key = c.name.toUpper();
        if (!byName.contains(key))
            byName.insert(key, int(i));
        columns << c;
    }
    st.check();
}

void Statement::Impl::buildInput(ITransaction* tra)
{
    const size_t n = values.size();
    if (n == 0)
        return;
    fb::Status st;
    std::vector<Slot>& want = wantSlots;
    want.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Slot& srv = serverSlots[i];
        const QVariant& v = values[i];
        Slot& s = want[i];
        if (v.isNull() || srv.type == SQL_BLOB) {
            s = srv;
            continue;
        }
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            s = srv.type == SQL_BOOLEAN ? Slot{SQL_BOOLEAN, 0, 1, 0, 0} : Slot{SQL_LONG, 0, 4, 0, 0};
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::UChar:
            s = {SQL_LONG, 0, 4, 0, 0};
            break;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            s = {SQL_INT64, 0, 8, 0, 0};
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            s = {SQL_DOUBLE, 0, 8, 0, 0};
            break;
        case QMetaType::QDate:
            s = {SQL_TYPE_DATE, 0, 4, 0, 0};
            break;
        case QMetaType::QTime:
            s = {SQL_TYPE_TIME, 0, 4, 0, 0};
            break;
        case QMetaType::QDateTime:
            s = {SQL_TIMESTAMP, 0, 8, 0, 0};
            break;
        default: {
            const bool bytes = v.metaType().id() == QMetaType::QByteArray;
            qsizetype need;
            if (bytes) {
                need = static_cast<const QByteArray*>(v.constData())->size();
            } else if (v.metaType().id() == QMetaType::QString) {
                // UTF-8 takes at most three bytes per UTF-16 unit: a text that surely fits the
                // column's own description goes in it, and the engine then takes it as it is
                // instead of converting it and counting its characters. Either way the text is
                // encoded once, straight into the message.
                const QString& text = *static_cast<const QString*>(v.constData());
                if (srv.type == SQL_VARYING && (srv.charSet & 0xFF) == kCharsetUtf8 &&
                    text.size() * 3 <= qsizetype(srv.length)) {
                    s = srv;
                    break;
                }
                // The engine counts a UTF-8 slot's room in characters of four bytes: a text
                // with more characters than that is "malformed", not "too long".
                need = text.size() * 4;
                if (need > qsizetype(kMaxVarchar))
                    need = text.toUtf8().size();  // only such a long one is measured exactly
            } else {
                need = v.toString().toUtf8().size();
            }
            if (need > qsizetype(kMaxVarchar))
                fail(QStringLiteral("The value of parameter %1 is too long (%2 bytes)")
                         .arg(parsed.names.value(qsizetype(i)))
                         .arg(need));
            const unsigned cs = bytes ? kCharsetOctets : kCharsetUtf8;
            // Grow in steps so that re-executing with other values rarely rebuilds the message.
            unsigned len = std::max<unsigned>(unsigned(need), 64);
            if (i < inSlots.size() && inSlots[i].type == SQL_VARYING && inSlots[i].charSet == cs)
                len = std::max(len, inSlots[i].length);
            while (len < unsigned(need))
                len *= 2;
            len = std::min(len, kMaxVarchar);
            if (cs == kCharsetUtf8 && len % 4 != 0 && len + 4 - len % 4 <= kMaxVarchar)
                len += 4 - len % 4;  // whole characters
            s = {SQL_VARYING, 0, len, cs, 0};
        }
        }
    }
    if (!in || want != inSlots) {
        IMetadataBuilder* b = serverIn->getBuilder(&st);
        st.check();
        for (size_t i = 0; i < n; ++i) {
            const unsigned idx = unsigned(i);
            b->setType(&st, idx, want[i].type | 1u);  // nullable
            b->setSubType(&st, idx, int(want[i].subType));
            b->setLength(&st, idx, want[i].length);
            b->setCharSet(&st, idx, want[i].charSet);
            b->setScale(&st, idx, want[i].scale);
        }
        IMessageMetadata* built = b->getMetadata(&st);
        b->release();
        st.check();
        if (in)
            in->release();
        in = built;
        inSlots = want;
        inBuf.assign(in->getMessageLength(&st), 0);
        inOffsets.resize(n);
        inNullOffsets.resize(n);
        for (size_t i = 0; i < n; ++i) {
            inOffsets[i] = in->getOffset(&st, unsigned(i));
            inNullOffsets[i] = in->getNullOffset(&st, unsigned(i));
        }
        st.check();
    } else {
        std::fill(inBuf.begin(), inBuf.end(), 0);
    }

    for (size_t i = 0; i < n; ++i) {
        unsigned char* p = inBuf.data() + inOffsets[i];
        auto* nul = reinterpret_cast<short*>(inBuf.data() + inNullOffsets[i]);
        const QVariant& v = values[i];
        if (v.isNull()) {
            *nul = -1;
            continue;
        }
        *nul = 0;
        switch (inSlots[i].type) {
        case SQL_BOOLEAN:
            *p = v.toBool() ? 1 : 0;
            break;
        case SQL_LONG: {
            const ISC_LONG x = v.metaType().id() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toInt();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_INT64: {
            const ISC_INT64 x = v.toLongLong();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_DOUBLE: {
            const double x = v.toDouble();
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_DATE: {
            const QDate d = v.toDate();
            const ISC_DATE x = fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TYPE_TIME: {
            const QTime t = v.toTime();
            const ISC_TIME x = fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                                      unsigned(t.msec()) * 10);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_TIMESTAMP: {
            const QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP x;
            x.timestamp_date = fb::util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                                      unsigned(dt.date().day()));
            x.timestamp_time = fb::util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                                                      unsigned(dt.time().second()), unsigned(dt.time().msec()) * 10);
            std::memcpy(p, &x, sizeof x);
            break;
        }
        case SQL_VARYING: {
            char* text = reinterpret_cast<char*>(p + sizeof(ISC_USHORT));
            ISC_USHORT len;
            if (inSlots[i].charSet == kCharsetOctets) {
                const QByteArray b = v.toByteArray();
                len = ISC_USHORT(b.size());
                std::memcpy(text, b.constData(), size_t(b.size()));
            } else if (v.metaType().id() == QMetaType::QString) {
                // Stateless: a lone surrogate at the end is replaced as toUtf8() does, not held
                // back for a next call that never comes.
                static thread_local QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
                const QString& s = *static_cast<const QString*>(v.constData());
                len = ISC_USHORT(utf8.appendToBuffer(text, s) - text);
            } else {
                const QByteArray b = v.toString().toUtf8();
                len = ISC_USHORT(b.size());
                std::memcpy(text, b.constData(), size_t(b.size()));
            }
            std::memcpy(p, &len, sizeof len);
            break;
        }
        case SQL_BLOB: {
            const QByteArray b = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            ISC_QUAD id{};
            IBlob* blob = conn->att->createBlob(&st, tra, &id, 0, nullptr);
            st.check();
            for (qsizetype off = 0; off < b.size() && !st.failed(); off += 32768)
                blob->putSegment(&st, unsigned(std::min<qsizetype>(32768, b.size() - off)), b.constData() + off);
            if (st.failed()) {
                blob->release();
                st.check();
            }
            blob->close(&st);
            st.check();
            std::memcpy(p, &id, sizeof id);
            break;
        }
        default:
            fail(QStringLiteral("Cannot send a value to parameter %1 of this type")
                     .arg(parsed.names.value(qsizetype(i))));
        }
    }
    st.check();
}

void Statement::Impl::decodeRow(ITransaction* tra)
{
    const unsigned n = unsigned(outSlots.size());
    rowValues.resize(n);
    const unsigned char* buf = outBuf.data();
    for (unsigned i = 0; i < n; ++i) {
        const OutSlot& slot = outSlots[i];
        if (*reinterpret_cast<const short*>(buf + slot.nullOffset) == -1)
            rowValues[i] = QVariant();
        else
            rowValues[i] = decodeValue(slot, buf + slot.offset, tra);
    }
}

// One column's value from its bytes as the output message holds them (a VARCHAR with its
// length in front).
QVariant Statement::Impl::decodeValue(const OutSlot& slot, const unsigned char* p, ITransaction* tra) const
{
    fb::Status st;
    QVariant v;
    const unsigned t = slot.type;
    const int scale = slot.scale;
    const unsigned cs = slot.charSet;
    auto text = [&](const char* s, unsigned len) -> QVariant {
        if (cs == kCharsetOctets)
            return QByteArray(s, int(len));
        return QString::fromUtf8(s, int(len));
    };
    switch (t) {
    case SQL_TEXT: {
        const unsigned len = slot.length;
        v = text(reinterpret_cast<const char*>(p), len);
        // CHAR(n) comes padded to n characters' worth of bytes; keep n characters.
        if (v.metaType().id() == QMetaType::QString) {
            QString s = v.toString();
            const int chars = int(len) / bytesPerChar(cs);
            if (s.size() > chars)
                s.truncate(chars);
            v = s;
        }
        break;
    }
    case SQL_VARYING: {
        ISC_USHORT len;
        std::memcpy(&len, p, sizeof len);
        v = text(reinterpret_cast<const char*>(p + sizeof len), len);
        break;
    }
    case SQL_SHORT: {
        ISC_SHORT x;
        std::memcpy(&x, p, sizeof x);
        v = scale < 0 ? QVariant(scaled(x, scale)) : QVariant(int(x));
        break;
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, p, sizeof x);
        v = scale < 0 ? QVariant(scaled(x, scale)) : QVariant(int(x));
        break;
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, p, sizeof x);
        v = scale < 0 ? QVariant(scaled(x, scale)) : QVariant(qlonglong(x));
        break;
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, p, sizeof x);
        v = double(x);
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, p, sizeof x);
        v = x;
        break;
    }
    case SQL_BOOLEAN:
        v = *p != 0;
        break;
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        unsigned y, m, dd;
        fb::util()->decodeDate(d, &y, &m, &dd);
        v = QDate(int(y), int(m), int(dd));
        break;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME tm;
        std::memcpy(&tm, p, sizeof tm);
        unsigned h, mi, s, f;
        fb::util()->decodeTime(tm, &h, &mi, &s, &f);
        v = QTime(int(h), int(mi), int(s), int(f / 10));
        break;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        unsigned y, m, dd, h, mi, s, f;
        fb::util()->decodeDate(ts.timestamp_date, &y, &m, &dd);
        fb::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
        v = QDateTime(QDate(int(y), int(m), int(dd)), QTime(int(h), int(mi), int(s), int(f / 10)));
        break;
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        IBlob* blob = conn->att->openBlob(&st, tra, &id, 0, nullptr);
        st.check();
        QByteArray data;
        char chunk[32768];
        for (;;) {
            unsigned got = 0;
            const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
            if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
                data.append(chunk, int(got));
            else
                break;
        }
        if (st.failed()) {
            blob->release();
            st.check();
        }
        blob->close(&st);
        st.check();
        v = slot.subType == 1 ? QVariant(QString::fromUtf8(data)) : QVariant(data);
        break;
    }
    default:
        v = QVariant();  // SQL_NULL and types this layer does not read stay null
        break;
    }
    return v;
}

DbError Statement::Impl::executeError(const fb::Status& st) const
{
    if (probe || !st.has(isc_transliteration_failed) || !conn)
        return st.error();
    QStringList texts;
    for (const QVariant& v : values)
        if (v.metaType().id() == QMetaType::QString)
            texts << v.toString();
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
            m_impl->bound[size_t(i)] = true;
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
    m_impl->bound[size_t(position)] = true;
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
    ++d.conn->executed;
    if (d.type == isc_info_sql_stmt_ddl)
        d.conn->releaseIdle();
    for (size_t i = 0; i < d.bound.size(); ++i)
        if (!d.bound[i])
            fail(d.parsed.names[qsizetype(i)].isEmpty()
                     ? QStringLiteral("No value for the parameter at position %1").arg(i)
                     : QStringLiteral("No value for the parameter :%1").arg(d.parsed.names[qsizetype(i)]));

    const bool cursor = (d.flags & IStatement::FLAG_HAS_CURSOR) != 0;
    ITransaction* tra = d.conn->tra;
    // Outside a transaction: a plain select reads in the connection's read transaction, any
    // other statement runs in a transaction of its own, committed at once (for a cursor: when
    // the cursor ends).
    const bool inReadTra = !tra && cursor && d.type == isc_info_sql_stmt_select;
    const bool own = !tra && !inReadTra;
    if (inReadTra)
        tra = d.conn->readTransaction();
    else if (own)
        tra = fb::startTransaction(d.conn->att, false);
    fb::Status st;
    try {
        d.buildInput(tra);
        IMessageMetadata* inMeta = d.values.empty() ? d.serverIn : d.in;
        unsigned char* inData = d.inBuf.empty() ? nullptr : d.inBuf.data();
        if (cursor) {
            d.rs = d.stmt->openCursor(&st, tra, inMeta, inData, d.out, 0);
            if (st.failed()) {
                d.rs = nullptr;
                throw d.executeError(st);
            }
            d.cursorTra = tra;
            d.cursorInReadTra = inReadTra;
            if (own)
                d.ownTra = tra;
            d.fetched = 0;
            return;
        }
        const bool hasOut = !d.columns.isEmpty();
        d.stmt->execute(&st, tra, inMeta, inData, hasOut ? d.out : nullptr, hasOut ? d.outBuf.data() : nullptr);
        if (st.failed())
            throw d.executeError(st);
        if (hasOut) {
            d.decodeRow(tra);
            d.singletonPending = true;
        }
        switch (d.type) {
        case isc_info_sql_stmt_insert:
        case isc_info_sql_stmt_update:
        case isc_info_sql_stmt_delete:
        case isc_info_sql_stmt_exec_procedure:
            d.affected = int(d.stmt->getAffectedRecords(&st));
            st.check();
            break;
        default:
            break;
        }
        if (own)
            fb::commit(tra);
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

// Fetches the next row of the open cursor into the output message; false at the end (cursor
// then closed).
bool Statement::Impl::fetchRaw()
{
    hasRow = false;
    if (!rs)
        return false;
    fb::Status st;
    int r = rs->fetchNext(&st, outBuf.data());
    if (st.failed() && fetched == 0 && cursorInReadTra && st.has(isc_read_only_trans)) {
        // A selectable procedure that writes: nothing was returned and nothing done yet, so
        // run it again in a transaction that may write, still committed when the cursor ends.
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

// ---- packed rows ---------------------------------------------------------------------------
//
// A packed row is one mark per column, then the bytes of the columns that have a value, each
// as the output message holds it (a VARCHAR with its length in front, only as long as the text).
// A mark is the offset of its column's bytes from the start of the row, or all ones for null;
// two bytes wide when no row of the statement can reach 32 kB, else four.

namespace {

unsigned packWidth(size_t columns, size_t messageLength) { return columns * 2 + messageLength < 0x8000 ? 2 : 4; }

}  // namespace

size_t Statement::packedRowLimit() const
{
    const Impl& d = *m_impl;
    for (const Impl::OutSlot& slot : d.outSlots)
        if (slot.type == SQL_BLOB)
            return 0;  // read through the transaction of the fetch: only as a value
    if (d.outSlots.empty())
        return 0;
    return d.outSlots.size() * packWidth(d.outSlots.size(), d.outBuf.size()) + d.outBuf.size();
}

size_t Statement::nextPacked(unsigned char* to)
{
    Impl& d = *m_impl;
    if (d.singletonPending) {
        d.singletonPending = false;
    } else {
        if (!d.fetchRaw())
            return 0;
        ++d.fetched;
    }
    d.hasRow = false;  // the row goes out packed: value() has none to read
    const size_t n = d.outSlots.size();
    const unsigned w = packWidth(n, d.outBuf.size());
    const unsigned char* buf = d.outBuf.data();
    unsigned char* at = to + n * w;
    for (size_t i = 0; i < n; ++i) {
        const Impl::OutSlot& slot = d.outSlots[i];
        std::uint32_t mark = w == 2 ? 0xFFFFu : 0xFFFFFFFFu;
        if (*reinterpret_cast<const short*>(buf + slot.nullOffset) != -1) {
            mark = std::uint32_t(at - to);
            const unsigned char* p = buf + slot.offset;
            size_t len = slot.length;
            if (slot.type == SQL_VARYING) {
                ISC_USHORT textLen;
                std::memcpy(&textLen, p, sizeof textLen);
                len = sizeof textLen + textLen;
            }
            std::memcpy(at, p, len);
            at += len;
        }
        if (w == 2) {
            const std::uint16_t m16 = std::uint16_t(mark);
            std::memcpy(to + i * 2, &m16, 2);
        } else {
            std::memcpy(to + i * 4, &mark, 4);
        }
    }
    return size_t(at - to);
}

QVariant Statement::unpackValue(const unsigned char* row, int column) const
{
    const Impl& d = *m_impl;
    if (column < 0 || size_t(column) >= d.outSlots.size())
        fail(QStringLiteral("No column %1").arg(column));
    const unsigned w = packWidth(d.outSlots.size(), d.outBuf.size());
    std::uint32_t mark;
    if (w == 2) {
        std::uint16_t m16;
        std::memcpy(&m16, row + size_t(column) * 2, 2);
        mark = m16 == 0xFFFFu ? 0xFFFFFFFFu : m16;
    } else {
        std::memcpy(&mark, row + size_t(column) * 4, 4);
    }
    if (mark == 0xFFFFFFFFu)
        return QVariant();
    return d.decodeValue(d.outSlots[size_t(column)], row + mark, nullptr);
}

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

int Statement::rowsAffected() const { return m_impl->affected; }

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
