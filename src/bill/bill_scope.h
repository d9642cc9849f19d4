#pragma once
// Which bills the window's list stands for, as the month's reports read them from the
// database: the month of the filter ("YYYY/MM", every stored bill dated in it), or, after a
// search replaced the list, the bills the list holds.
//
// A statement over the scope names the header TOVRA_MASTER as m and puts {scope} where its
// condition goes. The month is one prefix match on the date index. The bills of a search are
// read in parts of kPartSize numbers, each part one execution of the same prepared statement
// (the last part's unused numbers are bound null and match nothing): a few statements for a
// long list, never one per bill.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

namespace tovra {
class RecordSet;
}
namespace tovra::db {
class Connection;
class Statement;
}  // namespace tovra::db

namespace tovra::bill {

class BillList;

struct BillScope {
    static constexpr int kPartSize = 100;

    QString month;  // "YYYY/MM" for the month's bills, else empty
    QStringList bills;  // without a month: the bills by number, highest first

    static BillScope ofMonth(const QString& month);
    // Numbers that are empty or repeated are left out.
    static BillScope ofBills(const QStringList& bills);

    bool isMonth() const { return !month.isEmpty(); }
    // What the reports are titled by: the month, or the count of the bills found.
    QString title() const;
    // The condition that stands for {scope}, and the parameters of each execution.
    QString condition() const;
    QList<QVariantMap> parts() const;

    // Prepares sql (with {scope} in it) on conn once and executes it for every part, handing
    // each row to perRow.
    void forEachRow(db::Connection& conn, const QString& sql, const std::function<void(db::Statement&)>& perRow) const;
};

// The scope of the window's list now: the month of the filter while the list holds the month
// (BillList::holdsMonth), else every bill the list holds (a bill not stored yet has no number
// and is no part of it).
BillScope currentScope(const BillList& list, RecordSet& header);

}  // namespace tovra::bill
