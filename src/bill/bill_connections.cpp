#include "bill/bill_connections.h"

#include "platform/db/db_error.h"

namespace tovra::bill {

BillConnections::BillConnections(db::ConnectionParams params)
    : m_params(std::move(params))
{
}

BillConnections::~BillConnections()
{
    if (m_opening.valid())
        m_opening.wait();  // its outcome no longer matters, but it uses connection 1
}

BillConnections BillConnections::fromHostFolder(const QString& hostFolder)
{
    return BillConnections(db::loadConnectionParams(hostFolder));
}

void BillConnections::openInBackground(const QStringList& statements)
{
    if (m_opening.valid() || (m_conn1 && m_conn1->isOpen()))
        return;
    if (!m_conn1)
        m_conn1 = std::make_unique<db::Connection>(m_params);
    db::Connection* c = m_conn1.get();
    // Nothing else touches connection 1 until conn1() has waited for this.
    m_opening = std::async(std::launch::async, [c, statements] {
        c->open();
        for (const QString& sql : statements) {
            try {
                c->prepare(sql);  // given back at once: kept prepared in the connection
            } catch (const db::DbError&) {
            }
        }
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
    // What they held is gone with the server's side of them; closing only frees our side.
    if (m_conn1)
        m_conn1->close();
    if (m_conn2)
        m_conn2->close();
    return true;
}

db::Connection& BillConnections::conn2()
{
    if (!m_conn2)
        m_conn2 = std::make_unique<db::Connection>(m_params);
    if (!m_conn2->isOpen())
        m_conn2->open();
    return *m_conn2;
}

}  // namespace tovra::bill
