#include "bill/bill_connections.h"

namespace tovra::bill {

BillConnections::BillConnections(db::ConnectionParams params)
    : m_params(std::move(params))
{
}

BillConnections BillConnections::fromHostFolder(const QString& hostFolder)
{
    return BillConnections(db::loadConnectionParams(hostFolder));
}

db::Connection& BillConnections::conn1()
{
    if (!m_conn1)
        m_conn1 = std::make_unique<db::Connection>(m_params);
    if (!m_conn1->isOpen())
        m_conn1->open();
    return *m_conn1;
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
