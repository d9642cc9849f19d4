#include "platform/db/connection.h"

#include <ibase.h>

#include <QFile>
#include <QRegularExpression>

#include "platform/db/fb_internal.h"

using namespace Firebird;

namespace tovra::db {

namespace fb {

IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

Status::Status() : m_raw(master()->getStatus()), m_wrapper(m_raw) { }
Status::~Status() { m_raw->dispose(); }

bool Status::has(long gdsCode) const { return codes().contains(gdsCode); }

QList<long> Status::codes() const
{
    // The vector is (isc_arg_gds, code), (isc_arg_string, text), ...; walk the clusters.
    QList<long> found;
    const ISC_STATUS* v = m_wrapper.getErrors();
    while (v && *v != isc_arg_end) {
        const ISC_STATUS kind = v[0];
        if (kind == isc_arg_gds)
            found.append(long(v[1]));
        v += (kind == isc_arg_cstring) ? 3 : 2;
    }
    return found;
}

DbError Status::error(const QString& prefix, const QString& suffix) const
{
    char text[4096] = {};
    util()->formatStatus(text, sizeof text - 1, const_cast<CheckStatusWrapper*>(&m_wrapper));
    const ISC_STATUS* v = m_wrapper.getErrors();
    const int sqlCode = isc_sqlcode(v);
    char state[8] = {};
    fb_sqlstate(state, v);
    QString msg = QString::fromUtf8(text).trimmed();
    if (!prefix.isEmpty())
        msg = prefix + QStringLiteral(": ") + msg;
    // The common failures are said first in the clerk's language; the engine's text stays below
    // for the administrator.
    QList<long> osErrors;
    for (const ISC_STATUS* a = v; a && *a != isc_arg_end; a += (*a == isc_arg_cstring) ? 3 : 2)
        if (*a == isc_arg_unix)
            osErrors.append(long(a[1]));
    const QString summary = clerkSummary(codes(), osErrors);
    if (!summary.isEmpty())
        msg = summary + QLatin1Char('\n') + msg;
    if (!suffix.isEmpty())
        msg += QLatin1Char('\n') + suffix;
    const long gds = (v && v[0] == isc_arg_gds) ? long(v[1]) : 0;
    return DbError(msg, sqlCode, gds, QString::fromLatin1(state));
}

ITransaction* startTransaction(IAttachment* att, bool readOnly)
{
    static const unsigned char rw[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                       isc_tpb_wait};
    static const unsigned char ro[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                       isc_tpb_wait};
    Status st;
    ITransaction* t = readOnly ? att->startTransaction(&st, sizeof ro, ro) : att->startTransaction(&st, sizeof rw, rw);
    st.check();
    return t;
}

ITransaction* startReadSnapshot(IAttachment* att)
{
    static const unsigned char snapshot[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
    Status st;
    ITransaction* t = att->startTransaction(&st, sizeof snapshot, snapshot);
    st.check();
    return t;
}

void commit(ITransaction*& tra)
{
    Status st;
    tra->commit(&st);
    if (st.failed()) {
        DbError e = st.error();
        rollbackQuietly(tra);
        throw e;
    }
    tra = nullptr;  // commit() released it
}

void rollbackQuietly(ITransaction*& tra) noexcept
{
    if (!tra)
        return;
    Status st;
    tra->rollback(&st);
    if (st.failed())
        tra->release();  // the transaction is lost with the attachment anyway
    tra = nullptr;
}

}  // namespace fb

namespace {

IXpbBuilder* makeDpb(const ConnectionParams& p, fb::Status& st)
{
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    const QByteArray user = (p.user.isEmpty() ? QStringLiteral("SYSDBA") : p.user).toUtf8();
    dpb->insertString(&st, isc_dpb_user_name, user.constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    // A path goes to the engine in this process only, a host name to the network only, so a
    // missing file is reported as such instead of as a failed try over loopback.
    dpb->insertString(&st, isc_dpb_config, p.isRemote() ? "Providers = Remote" : "Providers = Engine12");
    st.check();
    return dpb;
}

QString attachTarget(const ConnectionParams& p) { return p.database; }

}  // namespace

void Connection::Impl::requireOpen() const
{
    if (!att)
        throw DbError(QStringLiteral("The database connection is not open"));
}

ITransaction* Connection::Impl::readTransaction()
{
    if (!readTra)
        readTra = fb::startTransaction(att, true);
    return readTra;
}

void Connection::Impl::endTransaction(bool doCommit)
{
    if (!tra)
        throw DbError(QStringLiteral("No transaction is in progress"));
    // Cursors of the transaction cannot outlive it.
    for (Statement::Impl* s : statements)
        if (s->rs && s->cursorTra == tra)
            s->closeCursor();
    if (doCommit) {
        fb::commit(tra);
    } else {
        fb::rollbackQuietly(tra);
        // What the transaction created is gone with it: statements prepared on it may name it.
        releaseIdle();
    }
}

Connection::Connection() : m_impl(std::make_unique<Impl>()) { }
Connection::Connection(ConnectionParams params) : Connection() { m_impl->params = std::move(params); }
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        close();
        m_impl = std::move(other.m_impl);
    }
    return *this;
}
Connection::~Connection() { close(); }

const ConnectionParams& Connection::params() const { return m_impl->params; }
void Connection::setParams(ConnectionParams params) { m_impl->params = std::move(params); }

void Connection::open()
{
    if (m_impl->att)
        return;
    fb::Status st;
    IXpbBuilder* dpb = makeDpb(m_impl->params, st);
    IProvider* prov = fb::master()->getDispatcher();
    const QByteArray target = attachTarget(m_impl->params).toUtf8();
    IAttachment* att = prov->attachDatabase(&st, target.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    if (st.failed())
        throw attachError(m_impl->params.database, st.error(), st.codes());
    m_impl->att = att;
    m_impl->defaultCharsetKnown = false;
}

void Connection::Impl::releaseForDetach()
{
    for (Statement::Impl* s : statements)
        s->release();
    statements.clear();
    idle.clear();
    fb::rollbackQuietly(tra);
    fb::rollbackQuietly(readTra);
}

void Connection::Impl::keepIdle(std::unique_ptr<Statement::Impl> s) noexcept
{
    s->resetForReuse();
    try {
        idle.push_back(std::move(s));
    } catch (...) {
        return;  // not kept: freed as it goes
    }
    if (idle.size() > kIdleLimit)
        idle.pop_front();
}

std::unique_ptr<Statement::Impl> Connection::Impl::takeIdle(const QString& text)
{
    for (auto it = idle.rbegin(); it != idle.rend(); ++it) {
        if ((*it)->text == text) {
            std::unique_ptr<Statement::Impl> s = std::move(*it);
            idle.erase(std::next(it).base());
            return s;
        }
    }
    return nullptr;
}

void Connection::Impl::releaseIdle() noexcept { idle.clear(); }

int Connection::idleStatementCount() const { return m_impl ? int(m_impl->idle.size()) : 0; }

quint64 Connection::executedCount() const { return m_impl ? m_impl->executed : 0; }

void Connection::close()
{
    if (!m_impl || !m_impl->att)
        return;
    m_impl->releaseForDetach();
    fb::Status st;
    m_impl->att->detach(&st);
    if (st.failed())
        m_impl->att->release();  // the attachment is gone either way
    m_impl->att = nullptr;
}

bool Connection::isOpen() const { return m_impl && m_impl->att; }

void Connection::startTransaction()
{
    m_impl->requireOpen();
    if (m_impl->tra)
        throw DbError(QStringLiteral("A transaction is already in progress"));
    m_impl->tra = fb::startTransaction(m_impl->att, false);
}

void Connection::commit() { m_impl->endTransaction(true); }
void Connection::rollback() { m_impl->endTransaction(false); }
bool Connection::inTransaction() const { return m_impl && m_impl->tra; }

int Connection::execute(const QString& sql, const QVariantMap& params)
{
    Statement s = prepare(sql);
    s.bindAll(params);
    s.execute();
    return s.rowsAffected();
}

QVariant Connection::selectValue(const QString& sql, const QVariantMap& params)
{
    Statement s = prepare(sql);
    s.bindAll(params);
    s.execute();
    QVariant v;
    if (s.next())
        v = s.value(0);
    s.close();
    return v;
}

void Connection::runScript(const QString& path, const QVariantMap& params, const QVariantList& positional)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Cannot read the script %1").arg(path));
    runScriptText(QString::fromUtf8(f.readAll()), params, path, positional);
}

void Connection::runScriptText(const QString& text, const QVariantMap& params, const QString& sourceName,
                               const QVariantList& positional)
{
    m_impl->requireOpen();
    if (m_impl->tra)
        throw DbError(QStringLiteral("A script cannot run inside a transaction"));
    static const QRegularExpression commitRe(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollbackRe(QStringLiteral("^ROLLBACK(\\s+WORK)?$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QList<ScriptStatement> statements = splitScript(text);
    try {
        for (const ScriptStatement& ss : statements) {
            try {
                if (commitRe.match(ss.sql).hasMatch()) {
                    if (m_impl->tra)
                        commit();
                    continue;
                }
                if (rollbackRe.match(ss.sql).hasMatch()) {
                    if (m_impl->tra)
                        rollback();
                    continue;
                }
                if (!m_impl->tra)
                    startTransaction();
                Statement s = prepare(ss.sql);
                QVariantMap upper;
                for (auto it = params.begin(); it != params.end(); ++it)
                    upper.insert(it.key().toUpper(), it.value());
                int nextPositional = 0;
                const QStringList& names = s.m_impl->parsed.names;
                for (int i = 0; i < names.size(); ++i) {
                    if (names[i].isEmpty()) {
                        if (nextPositional >= positional.size())
                            throw DbError(QStringLiteral("No value for the parameter at position %1").arg(i + 1));
                        s.bind(i, positional[nextPositional++]);
                    } else if (!upper.contains(names[i])) {
                        throw DbError(QStringLiteral("No value for the parameter :%1").arg(names[i]));
                    } else {
                        s.bind(i, upper.value(names[i]));
                    }
                }
                s.execute();
                while (s.next()) {
                }
                // As isql's AUTODDL: metadata changes take effect at once, so that the
                // statements after them can use the new objects.
                if (s.m_impl->type == isc_info_sql_stmt_ddl)
                    commit();
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("%1:%2: %3").arg(sourceName).arg(ss.line).arg(e.message()), e.sqlCode(),
                              e.gdsCode(), e.sqlState());
            }
        }
        if (m_impl->tra)
            commit();
    } catch (...) {
        if (m_impl->tra)
            rollback();
        throw;
    }
}

void Connection::createDatabase(const ConnectionParams& params, int pageSize, const QString& charset)
{
    fb::Status st;
    IXpbBuilder* dpb = makeDpb(params, st);
    dpb->insertInt(&st, isc_dpb_page_size, pageSize);
    dpb->insertString(&st, isc_dpb_set_db_charset, charset.toUtf8().constData());
    st.check();
    IProvider* prov = fb::master()->getDispatcher();
    const QByteArray target = attachTarget(params).toUtf8();
    IAttachment* att = prov->createDatabase(&st, target.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
    if (st.failed())
        throw st.error(QStringLiteral("Cannot create the database %1").arg(params.database));
    fb::Status st2;
    att->detach(&st2);
    if (st2.failed()) {
        att->release();
        throw st2.error();
    }
}

void Connection::dropDatabase()
{
    m_impl->requireOpen();
    m_impl->releaseForDetach();
    fb::Status st;
    m_impl->att->dropDatabase(&st);
    st.check();
    m_impl->att = nullptr;  // dropDatabase() released it
}

TransactionGuard::TransactionGuard(Connection& conn) : m_conn(conn) { m_conn.startTransaction(); }

TransactionGuard::~TransactionGuard()
{
    if (!m_done && m_conn.inTransaction()) {
        try {
            m_conn.rollback();
        } catch (...) {
        }
    }
}

void TransactionGuard::commit()
{
    m_done = true;
    m_conn.commit();
}

void TransactionGuard::rollback()
{
    m_done = true;
    m_conn.rollback();
}

}  // namespace tovra::db
