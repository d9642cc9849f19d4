#include "bill/bill_connections.h"

#include <QLoggingCategory>

#include "bill/bill_save.h"
#include "platform/db/db_error.h"
#include "platform/os/diagnostics_log.h"

namespace tovra::bill {

namespace {

Q_LOGGING_CATEGORY(lcDb, "tovra.db")

QString codesOf(const db::DbError& e)
{
    QStringList parts;
    if (e.gdsCode() != 0)
        parts << QStringLiteral("gdsCode %1").arg(e.gdsCode());
    if (!e.sqlState().isEmpty())
        parts << QStringLiteral("SQLSTATE %1").arg(e.sqlState());
    if (e.sqlCode() != 0)
        parts << QStringLiteral("SQLCODE %1").arg(e.sqlCode());
    return parts.join(QStringLiteral(", "));
}

// The diagnostics log learns the engine's codes of the error behind a message box from here:
// the widgets that show the box know nothing of the database.
QString engineCodesOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& e) {
        return codesOf(e);
    } catch (...) {
        return {};
    }
}

// Opens a connection, noting a failed attach in the log with its codes: at start-up it
// reaches the host's own box, which the log does not see.
void openLogged(db::Connection& c, const db::ConnectionParams& params, int number)
{
    try {
        c.open();
    } catch (const db::DbError& e) {
        qCWarning(lcDb).noquote() << QStringLiteral("connection %1 to %2 as user %3 failed: %4 [%5]")
                                         .arg(number)
                                         .arg(params.database, params.user, e.message(), codesOf(e));
        throw;
    }
}

}  // namespace

BillConnections::BillConnections(db::ConnectionParams params) : m_params(std::move(params)) { }

BillConnections::~BillConnections()
{
    // Their outcome no longer matters, but the worker uses both connections.
    if (m_opening.valid())
        m_opening.wait();
    if (m_opening2.valid())
        m_opening2.wait();
}

BillConnections BillConnections::fromHostFolder(const QString& hostFolder)
{
    // The window's first act in the host folder: from here on the administrator's log hears
    // what it does, the connection file's refusal first of all.
    diagnostics::installLog(hostFolder);
    diagnostics::setEngineCodesReader(engineCodesOf);
    return BillConnections(db::loadConnectionParams(hostFolder));
}

namespace {

void openAndPrepare(db::Connection& c, const db::ConnectionParams& params, int number, const QStringList& statements)
{
    openLogged(c, params, number);
    for (const QString& sql : statements) {
        try {
            c.prepare(sql);  // given back at once: kept prepared in the connection
        } catch (const db::DbError&) {
        }
    }
}

}  // namespace

void BillConnections::openInBackground(const QStringList& statements)
{
    if (m_opening.valid() || m_opening2.valid() || (m_conn1 && m_conn1->isOpen()))
        return;
    if (!m_conn1)
        m_conn1 = std::make_unique<db::Connection>(m_params);
    const bool second = !m_conn2 || !m_conn2->isOpen();
    if (!m_conn2)
        m_conn2 = std::make_unique<db::Connection>(m_params);
    db::Connection* c1 = m_conn1.get();
    db::Connection* c2 = second ? m_conn2.get() : nullptr;
    // Nothing else touches connection 1 until conn1() has waited for the first future, nor
    // connection 2 until conn2() has waited for the second.
    auto ready1 = std::make_shared<std::promise<void>>();
    m_opening = ready1->get_future();
    m_opening2 = std::async(std::launch::async, [c1, c2, statements, ready1, params = m_params] {
        try {
            openAndPrepare(*c1, params, 1, statements);
            ready1->set_value();
        } catch (...) {
            ready1->set_exception(std::current_exception());
        }
        // One worker, one attach at a time: connection 1 is what the window shows first.
        if (c2)
            openAndPrepare(*c2, params, 2, saveStatements());
    });
}

db::Connection& BillConnections::conn1()
{
    if (m_opening.valid())
        std::future<void>(std::move(m_opening)).get();
    if (!m_conn1)
        m_conn1 = std::make_unique<db::Connection>(m_params);
    if (!m_conn1->isOpen())
        openLogged(*m_conn1, m_params, 1);
    return *m_conn1;
}

bool BillConnections::recoverFrom(const db::DbError& error)
{
    if (!error.isConnectionLost())
        return false;
    if (m_opening.valid())
        m_opening.wait();
    if (m_opening2.valid())
        m_opening2.wait();
    // What they held is gone with the server's side of them; closing only frees our side.
    if (m_conn1)
        m_conn1->close();
    if (m_conn2)
        m_conn2->close();
    return true;
}

db::Connection& BillConnections::conn2()
{
    if (m_opening2.valid())
        std::future<void>(std::move(m_opening2)).get();
    if (!m_conn2)
        m_conn2 = std::make_unique<db::Connection>(m_params);
    if (!m_conn2->isOpen())
        openLogged(*m_conn2, m_params, 2);
    return *m_conn2;
}

}  // namespace tovra::bill
