#pragma once
// Bill numbers: the date of a new bill followed by its sequence within that date, with the store
// id between them in the short forms. The per-date counters live in TEMP_TOVRAID, shared by every
// clerk on the database, so handing out a number is one atomic step on connection 2: the date's
// row is incremented and read in one transaction, retried when another clerk holds it.
#include <QString>

#include "bill/bill_connections.h"
#include "bill/bill_settings.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

// The number of form INSTORAGE_ID for the bill date "YYYY/MM/DD" and sequence n. Form 0 is
// YYYYMMDD then n; forms 1 and 2 are YYMMDD, the store id, then n. Any other form counts as 0,
// so that no bill is ever left without a number. n has at least four digits.
QString formatBillNumber(int instorageId, const QString& billDate, const QString& storeId, qint64 n);

class BillNumbering {
public:
    static constexpr const char* kPlaceholder = "WAIT";
    static constexpr const char* kCounterTable = "TEMP_TOVRAID";

    // connections and settings must outlive this object; settings are read at each allocation.
    BillNumbering(BillConnections& connections, const BillSettings& settings);
    BillNumbering(const BillNumbering&) = delete;
    BillNumbering& operator=(const BillNumbering&) = delete;

    // The counter-row rule of the header's BILL_DATE (wired in rule_wiring): on a new bill the
    // number shows the placeholder and the date gets its counter row. An existing bill keeps its
    // number whatever its date becomes.
    void CDS_InstorageBILL_DATEValidate(Field& billDate);

    // Hands out the next number of `billDate` and counts it. The number is taken only once the
    // increment has been committed; a lock conflict with another clerk is retried after a random
    // back-off that grows with each attempt. Throws DbError when the database fails otherwise
    // (or keeps conflicting), and then nothing was counted.
    QString allocate(const QString& billDate);

private:
    void ensureCounterRow(const QString& billDate);
    qint64 takeSequence(const QString& billDate);
    void endLeftoverTransaction();

    BillConnections& m_connections;
    const BillSettings& m_settings;
};

}  // namespace tovra::bill
