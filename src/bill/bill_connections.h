#pragma once
// The two connections of one bill window, both under the connection name Tessaly: connection 1
// for reads, lookups and single-column updates, opened when the window is created; connection 2
// for the numbering counter and the save of a bill, opened when first needed.
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/connection_params.h"

namespace tovra::bill {

class BillConnections {
public:
    explicit BillConnections(db::ConnectionParams params);
    // From dbconnections.ini of the host folder, else the embedded Data/POSDATA.GDB there.
    static BillConnections fromHostFolder(const QString& hostFolder);

    BillConnections(BillConnections&&) noexcept = default;

    db::Connection& conn1();  // opens it when it is not open yet
    db::Connection& conn2();
    bool conn2Open() const { return m_conn2 && m_conn2->isOpen(); }
    const db::ConnectionParams& params() const { return m_params; }

private:
    db::ConnectionParams m_params;
    std::unique_ptr<db::Connection> m_conn1;
    std::unique_ptr<db::Connection> m_conn2;
};

}  // namespace tovra::bill
