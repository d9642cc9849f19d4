#pragma once
// Removing one bill from the database: its lines and its header in one transaction on
// connection 2, the connection the save writes on, so other clerks see the whole bill or none.
#include <QString>

#include "platform/db/connection.h"

namespace tovra::bill {

// Deletes the TOVRA_SUB rows and the TOVRA_MASTER row of billId. Throws DbError with the
// server's text when a statement or the commit fails; the transaction is then rolled back,
// so the bill is still whole and no transaction stays open.
void deleteBill(db::Connection& conn2, const QString& billId);

}  // namespace tovra::bill
