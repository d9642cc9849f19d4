#include "bill/bill_connections.h"

#include "bill/bill_save.h"
#include "platform/db/db_error.h"

namespace tovra::bill {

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
    return BillConnections(db::loadConnectionParams(hostFolder));
}

namespace {

void openAndPrepare(db::Connection& c, const QStringList& statements)
{
    c.open();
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
    m_opening2 = std::async(std::launch::async, [c1, c2, statements, ready1] {
        try {
            openAndPrepare(*c1, statements);
            ready1->set_value();
        } catch (...) {
            ready1->set_exception(std::current_exception());
        }
        // One worker, one attach at a time: connection 1 is what the window shows first.
        if (c2)
            openAndPrepare(*c2, saveStatements());
    });
}

db::Connection& BillConnections::conn1()
{
    if (m_opening.valid())
        std::future<void>(std::move(m_opening)).get();
    if (!m_conn1)
        m_conn1 = std::make_unique<db::Connection>(m_params);
    if (!m_conn1->isOpen())
        m_conn1->open();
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
        m_conn2->open();
    return *m_conn2;
}

}  // namespace tovra::bill
