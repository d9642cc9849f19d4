#include "bill/bill_delete.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

namespace tovra::bill {

namespace {

Q_LOGGING_CATEGORY(lcBill, "tovra.bill")

}  // namespace

void deleteBill(db::Connection& conn2, const QString& billId)
{
    QElapsedTimer took;
    took.start();
    int lines = 0;
    try {
        // Whatever was left open before must not be committed along with the deletion.
        if (conn2.inTransaction())
            conn2.rollback();
        db::TransactionGuard tx(conn2);
        const QVariantMap bill{{QStringLiteral("MASTERBILLID"), billId}};
        lines = conn2.execute(QStringLiteral("delete from TOVRA_SUB where MASTERBILLID = :MASTERBILLID"), bill);
        conn2.execute(QStringLiteral("delete from TOVRA_MASTER where MASTERBILLID = :MASTERBILLID"), bill);
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcBill).noquote() << QStringLiteral("bill %1 not deleted after %2 ms: %3 [gdsCode %4, SQLSTATE %5]")
                                           .arg(billId)
                                           .arg(took.elapsed())
                                           .arg(e.message())
                                           .arg(e.gdsCode())
                                           .arg(e.sqlState());
        throw;
    }
    qCInfo(lcBill).noquote()
        << QStringLiteral("bill %1 deleted (%2 lines) in %3 ms").arg(billId).arg(lines).arg(took.elapsed());
}

}  // namespace tovra::bill
