#include "bill/bill_delete.h"

namespace tovra::bill {

void deleteBill(db::Connection& conn2, const QString& billId)
{
    // Whatever was left open before must not be committed along with the deletion.
    if (conn2.inTransaction())
        conn2.rollback();
    db::TransactionGuard tx(conn2);
    const QVariantMap bill{{QStringLiteral("MASTERBILLID"), billId}};
    conn2.execute(QStringLiteral("delete from TOVRA_SUB where MASTERBILLID = :MASTERBILLID"), bill);
    conn2.execute(QStringLiteral("delete from TOVRA_MASTER where MASTERBILLID = :MASTERBILLID"), bill);
    tx.commit();
}

}  // namespace tovra::bill
