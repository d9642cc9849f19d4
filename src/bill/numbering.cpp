#include "bill/numbering.h"

#include "bill/bill_fields.h"

#include "platform/db/db_error.h"
#include "platform/db/lock_retry.h"

namespace tovra::bill {

namespace {

const QString kCountRows = QStringLiteral("select count(*) from TEMP_TOVRAID where BILL_DATE = :BILL_DATE");
const QString kInsertRow = QStringLiteral("INSERT INTO TEMP_TOVRAID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)");
// Increment and read in one statement: two clerks can never read the same value, and a date
// without a row gives a null output rather than an error.
const QString kTakeNext = QStringLiteral(
    "UPDATE TEMP_TOVRAID SET LAST_ID = COALESCE(LAST_ID, 0) + 1 WHERE BILL_DATE = :BILL_DATE "
    "RETURNING NEW.LAST_ID - 1");
const QString kReadNext = QStringLiteral("select LAST_ID from TEMP_TOVRAID where BILL_DATE = :BILL_DATE");

}  // namespace

QString formatBillNumber(int instorageId, const QString& billDate, const QString& storeId, qint64 n)
{
    const QString seq = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    if (instorageId == 1 || instorageId == 2)
        return billDate.mid(2, 2) + billDate.mid(5, 2) + billDate.mid(8, 2) + storeId + seq;
    return billDate.mid(0, 4) + billDate.mid(5, 2) + billDate.mid(8, 2) + seq;
}

BillNumbering::BillNumbering(BillConnections& connections, const BillSettings& settings)
    : m_connections(connections)
    , m_settings(settings)
{
}

void BillNumbering::CDS_InstorageBILL_DATEValidate(Field& billDate)
{
    RecordSet& header = billDate.recordSet();
    if (header.state() != DataSetState::Insert)
        return;
    header.setValue(hf::MASTERBILLID, QString::fromLatin1(kPlaceholder));
    ensureCounterRow(billDate.asString());
}

void BillNumbering::endLeftoverTransaction()
{
    // Every user of connection 2 ends its own transaction; one still open here is what a failure
    // left behind, holds nothing of value, and must not swallow the counter's increment.
    db::Connection& c = m_connections.conn2();
    if (c.inTransaction())
        c.rollback();
}

void BillNumbering::ensureCounterRow(const QString& billDate)
{
    endLeftoverTransaction();
    db::Connection& c = m_connections.conn2();
    if (c.selectValue(kCountRows, {{QStringLiteral("BILL_DATE"), billDate}}).toInt() != 0)
        return;
    try {
        c.execute(kInsertRow, {{QStringLiteral("BILL_DATE"), billDate}, {QStringLiteral("LAST_ID"), 1}});
    } catch (const db::DbError& e) {
        // Another clerk created the same date's row a moment earlier: the row is there, which
        // is all that was wanted.
        if (!e.isDuplicateKey())
            throw;
    }
}

qint64 BillNumbering::takeSequence(const QString& billDate)
{
    db::RetryPolicy retry;
    // Another clerk created the date's row between this increment and its insert: the next
    // try finds the row.
    retry.alsoRetry = [](const db::DbError& e) { return e.isDuplicateKey(); };
    return db::withLockRetry(
        [&] {
            endLeftoverTransaction();
            db::Connection& c = m_connections.conn2();
            db::TransactionGuard tx(c);
            qint64 n = 0;
            {
                db::Statement take = c.prepare(kTakeNext);
                take.bind(QStringLiteral("BILL_DATE"), billDate);
                take.execute();
                const QVariant v = take.next() ? take.value(0) : QVariant();
                if (v.isValid()) {
                    n = v.toLongLong();
                } else {
                    // No row for the date (its rule did not run, or someone removed it): this
                    // bill is the date's first. Should another clerk create it meanwhile, the
                    // key refuses this insert and the increment is tried again; a row is never
                    // written over, which could hand its numbers out again.
                    c.execute(kInsertRow, {{QStringLiteral("BILL_DATE"), billDate}, {QStringLiteral("LAST_ID"), 2}});
                    n = 1;
                }
            }
            tx.commit();
            return n;
        },
        retry);
}

QString BillNumbering::allocate(const QString& billDate)
{
    const qint64 n = takeSequence(billDate);
    return formatBillNumber(m_settings.INSTORAGE_ID, billDate, m_settings.storeid, n);
}

}  // namespace tovra::bill
