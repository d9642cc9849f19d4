/*
 * Reads a scope's figures with grouped selects and adds their rows up in memory. A scope may be
 * run in parts, so the same day, provider or category can turn up in more than one row; the
 * handlers therefore add into maps by key, and sorting and cutting wait until the parts are all
 * in. The category names are read at first need and kept in the reader.
 */
#include "bill/month_summary.h"

#include <QDate>
#include <QMap>
#include <algorithm>

#include "platform/db/connection.h"

namespace tovra::bill {

namespace {

// A text column as the summary keys it: null and blanks at the ends are nothing.
QString key(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Highest amount first; ties by code, so that the order does not change between two reads.
void sortByAmount(QList<SummaryGroup>& groups)
{
    // The groups come out of a QHash in no fixed order, so the code has to settle ties: of two
    // groups at 500, A1 stands before A2.
    std::sort(groups.begin(), groups.end(), [](const SummaryGroup& a, const SummaryGroup& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.id < b.id;
    });
}

}  // namespace

// read() takes the columns by position, so a change of their order must be made there too. max()
// on the name keeps a provider whose bills carry different names in one row per day.
const QString& MonthSummary::byDayAndProviderStatement()
{
    // One pass over the scope's headers gives the days, the providers and the totals.
    static const QString sql = QStringLiteral(
        "select m.BILL_DATE, m.PROVIDER_ID, max(m.PROVIDER_NAME), count(*), sum(m.TOTAL_AMT), sum(m.TOTAL_TAX), "
        "sum(m.TFREE_AMT), sum(m.TOTAL_MONEY) from TOVRA_MASTER m where {scope} "
        "group by m.BILL_DATE, m.PROVIDER_ID");
    return sql;
}

const QString& MonthSummary::byCategoryStatement()
{
    // The lines reached from the headers: the date index finds the month's bills, the lines'
    // key their lines.
    static const QString sql = QStringLiteral(
        "select s.PD_ITEMID, count(*), sum(s.AMT) from TOVRA_MASTER m "
        "join TOVRA_SUB s on s.MASTERBILLID = m.MASTERBILLID where {scope} group by s.PD_ITEMID");
    return sql;
}

const QString& MonthSummary::biggestStatement()
{
    // Only %1 is filled in here; {scope} stays for the reader. Without "nulls last", bills with no
    // total could take up the few places.
    static const QString sql =
        QStringLiteral("select first %1 m.MASTERBILLID, m.BILL_DATE, m.PROVIDER_ID, m.PROVIDER_NAME, m.TOTAL_MONEY "
                       "from TOVRA_MASTER m where {scope} order by m.TOTAL_MONEY desc nulls last, m.MASTERBILLID")
            .arg(kBiggest);
    return sql;
}

const QString& MonthSummary::categoryNamesStatement()
{
    // The condition drops null and empty names, and max() settles on one when a category's
    // products disagree.
    static const QString sql = QStringLiteral(
        "select PD_ITEMID, max(PD_ITEMNAME) from PRODUCT where PD_ITEMNAME > '' group by PD_ITEMID");
    return sql;
}

const QHash<QString, QString>& MonthSummary::categoryNames(db::Connection& conn)
{
    if (!m_namesRead) {
        db::Statement s = conn.prepare(categoryNamesStatement());
        s.execute();
        while (s.next())
            m_categoryNames.insert(key(s.value(0)), key(s.value(1)));
        // Set only after the last row, so a read that throws is tried again next time. A flag of
        // its own, since an empty result is also a finished read.
        m_namesRead = true;
    }
    return m_categoryNames;
}

MonthFigures MonthSummary::read(db::Connection& conn, const BillScope& scope)
{
    MonthFigures f;
    f.scope = scope;

    QMap<QString, SummaryDay> days;
    // Seeds the days without bills with zeros. The map sorts by text, which for yyyy/MM/dd is date
    // order; a row's date must be written the same way to land in its seeded entry.
    for (const QString& d : daysOfMonth(scope.month))
        days[d].date = d;
    QHash<QString, SummaryGroup> providers;
    // Each row is one provider on one day and counts three times over. A provider with 3 bills for
    // 900 on one day and 2 for 400 on the next gets 5 bills and 1300, each day gets its own share,
    // and the totals grow by 5 and 1300.
    scope.forEachRow(conn, byDayAndProviderStatement(), [&](db::Statement& s) {
        const QString date = key(s.value(0));
        const QString provider = key(s.value(1));
        const int bills = s.value(3).toInt();
        const double money = s.value(7).toDouble();
        SummaryGroup& p = providers[provider];
        p.id = provider;
        // The first name that is not blank stays, even if later rows carry another.
        if (p.name.isEmpty())
            p.name = key(s.value(2));
        p.bills += bills;
        p.amount += money;
        p.tax += s.value(5).toDouble();
        SummaryDay& day = days[date];
        day.date = date;
        day.bills += bills;
        day.amount += money;
        day.byProvider[provider] += money;
        f.bills += bills;
        f.totalAmt += s.value(4).toDouble();
        f.totalTax += s.value(5).toDouble();
        f.totalFree += s.value(6).toDouble();
        f.totalMoney += money;
    });
    f.providers = providers.values();
    sortByAmount(f.providers);
    f.days = days.values();

    QHash<QString, SummaryGroup> categories;
    scope.forEachRow(conn, byCategoryStatement(), [&](db::Statement& s) {
        SummaryGroup& c = categories[key(s.value(0))];
        c.id = key(s.value(0));
        c.lines += s.value(1).toInt();
        c.amount += s.value(2).toDouble();
    });
    if (!categories.isEmpty()) {
        const QHash<QString, QString>& names = categoryNames(conn);
        for (SummaryGroup& c : categories) {
            c.name = names.value(c.id);
            // A line belongs to one category, so the groups' counts add up to the scope's lines.
            f.lines += c.lines;
        }
    }
    f.categories = categories.values();
    sortByAmount(f.categories);

    // Each part's biggest; the scope's are the biggest of those.
    scope.forEachRow(conn, biggestStatement(), [&](db::Statement& s) {
        f.biggest.append({key(s.value(0)), key(s.value(1)), key(s.value(2)), key(s.value(3)), s.value(4).toDouble()});
    });
    // Repeats the statement's order across the parts: three parts can bring 30 receipts, of which
    // the first 10 after sorting remain.
    std::stable_sort(f.biggest.begin(), f.biggest.end(), [](const SummaryReceipt& a, const SummaryReceipt& b) {
        return a.amount != b.amount ? a.amount > b.amount : a.billId < b.billId;
    });
    if (f.biggest.size() > kBiggest)
        f.biggest.resize(kBiggest);
    return f;
}

QStringList daysOfMonth(const QString& month)
{
    const QDate first = QDate::fromString(month + QStringLiteral("/01"), QStringLiteral("yyyy/MM/dd"));
    QStringList out;
    // Needed for more than the empty result: an invalid date has month 0 and stays invalid when
    // days are added, so the loop below would not end.
    if (!first.isValid())
        return out;
    // Stops at the first day of the next month: "2026/02" runs from 02/01 to 02/28 and ends on
    // reaching 03/01.
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1))
        out.append(d.toString(QStringLiteral("yyyy/MM/dd")));
    return out;
}

}  // namespace tovra::bill
