#pragma once
// The two connections of one bill window, both under the connection name Tessaly: connection 1
// for reads, lookups and single-column updates, opened when the window is created; connection 2
// for the numbering counter and the save of a bill, opened when first needed.
#include <QStringList>
#include <future>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/connection_params.h"

namespace tovra::bill {

class BillConnections {
public:
    explicit BillConnections(db::ConnectionParams params);
    // From dbconnections.ini of the host folder, else (only when there is no such file) the
    // embedded Data/POSDATA.GDB there; a file that cannot serve throws ConnectionFileError.
    // Sends the diagnostics of this process to the host folder's log first.
    static BillConnections fromHostFolder(const QString& hostFolder);

    BillConnections(BillConnections&&) noexcept = default;
    ~BillConnections();

    // Attaches connection 1 on a worker thread and prepares `statements` there, so that the
    // window's controls are built while the server works; then, on the same worker, connection 2
    // with the save's statements, so that the first F8 does not pay for them. The statements
    // wait prepared in the connection for the first prepare() of their text; one that fails to
    // prepare is left for that prepare() to report. conn1() and conn2() wait for their attach
    // and throw its error; a failed attach is tried again at the next call.
    void openInBackground(const QStringList& statements);

    db::Connection& conn1();  // opens it when it is not open yet
    db::Connection& conn2();
    bool conn2Open() const { return !m_opening2.valid() && m_conn2 && m_conn2->isOpen(); }
    // After an error that says the server dropped the attachments (a restart, a broken
    // network), both are let go, so that the next conn1() or conn2() attaches again. True when
    // that was the case.
    bool recoverFrom(const db::DbError& error);
    const db::ConnectionParams& params() const { return m_params; }

private:
    db::ConnectionParams m_params;
    std::unique_ptr<db::Connection> m_conn1;
    std::unique_ptr<db::Connection> m_conn2;
    // Last: joined before the connections go. The first ends when connection 1 is ready, the
    // second when the worker is done with connection 2.
    std::future<void> m_opening;
    std::future<void> m_opening2;
};

}  // namespace tovra::bill
