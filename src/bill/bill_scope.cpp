/*
 * Turns a month or a list of bill numbers into one SQL condition plus the parameter sets to run it
 * with. forEachRow joins the two: it puts the condition into the caller's statement, prepares it
 * once, then binds and runs it for each set. An empty month is what marks a scope as a list of
 * bills, so condition and parts branch on the same test and stay matched.
 */
#include "bill/bill_scope.h"

#include <QSet>
#include <algorithm>

#include "bill/bill_fields.h"
#include "bill/bill_list.h"
#include "platform/db/connection.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

namespace {

QString partParameter(int i) { return QStringLiteral("B%1").arg(i); }

}  // namespace

BillScope BillScope::ofMonth(const QString& month)
{
    // An empty month gives a scope with no bills either, which reads no rows.
    BillScope s;
    s.month = month;
    return s;
}

// Numbers sort as text, so "99" comes before "100".
BillScope BillScope::ofBills(const QStringList& bills)
{
    BillScope s;
    QSet<QString> seen;
    for (const QString& b : bills)
        if (!b.isEmpty() && !seen.contains(b)) {
            seen.insert(b);
            s.bills.append(b);
        }
    // Highest first, as the month's list is ordered.
    std::sort(s.bills.begin(), s.bills.end(), std::greater<>());
    return s;
}

QString BillScope::title() const { return isMonth() ? month : QStringLiteral("查詢結果 %1 張").arg(bills.size()); }

QString BillScope::condition() const
{
    if (isMonth())
        return QStringLiteral("m.BILL_DATE starting with :MONTH");
    // The marker count stays fixed however few bills there are, so the same prepared text fits
    // each part.
    QStringList names;
    for (int i = 0; i < kPartSize; ++i)
        names.append(QLatin1Char(':') + partParameter(i));
    return QStringLiteral("m.MASTERBILLID in (%1)").arg(names.join(QStringLiteral(", ")));
}

QList<QVariantMap> BillScope::parts() const
{
    if (isMonth())
        return {{{QStringLiteral("MONTH"), month}}};
    QList<QVariantMap> out;
    // With 250 bills, first is 0, 100 and 200; the last part fills B0 to B49 and leaves B50 to B99
    // null.
    for (qsizetype first = 0; first < bills.size(); first += kPartSize) {
        QVariantMap p;
        for (int i = 0; i < kPartSize; ++i)
            p.insert(partParameter(i), first + i < bills.size() ? QVariant(bills[first + i]) : QVariant());
        out.append(p);
    }
    return out;
}

void BillScope::forEachRow(db::Connection& conn, const QString& sql,
                           const std::function<void(db::Statement&)>& perRow) const
{
    const QList<QVariantMap> all = parts();
    if (all.isEmpty())
        return;
    db::Statement s = conn.prepare(QString(sql).replace(QLatin1String("{scope}"), condition()));
    // Sums or ordering in sql cover one part only, so perRow must combine them across parts.
    for (const QVariantMap& p : all) {
        s.bindAll(p);
        s.execute();
        while (s.next())
            perRow(s);
    }
}

BillScope currentScope(const BillList& list, RecordSet& header)
{
    if (list.holdsMonth())
        return BillScope::ofMonth(list.monthFilter());
    QStringList bills;
    if (header.isActive()) {
        const int id = header.fieldIndex(hf::MASTERBILLID);
        for (int r = 0, n = header.recordCount(); r < n; ++r)
            bills.append(header.valueAt(r, id).toString());
    }
    return BillScope::ofBills(bills);
}

}  // namespace tovra::bill
