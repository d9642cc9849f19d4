#pragma once
// The month at a glance, for a purchasing manager: what came in, from whom and of what kind.
// Totals of the bills of a scope (the month of the filter, or the bills a search found), per
// provider, per product category and per day, the biggest receipts, and the number of bills
// and lines and the tax.
//
// The figures are read with a few aggregate statements, each over the whole scope, never one
// per bill: the headers grouped by day and provider (which gives the providers, the days and
// the totals at once), the lines grouped by category, and the biggest receipts. Category
// names come from the products once per reader: they do not change while a window is open.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "bill/bill_scope.h"

namespace tovra::db {
class Connection;
}

namespace tovra::bill {

// A group of bills or lines and what it received.
struct SummaryGroup {
    QString id;  // the provider's or the category's code; empty for none
    QString name;
    int bills = 0;  // bills of the group (providers)
    int lines = 0;  // lines of the group (categories)
    double amount = 0;  // providers: the bills' 總計 (TOTAL_MONEY); categories: the lines' 金額 (AMT)
    double tax = 0;  // providers: the bills' 稅額
    bool operator==(const SummaryGroup&) const = default;
};

struct SummaryReceipt {
    QString billId;
    QString billDate;
    QString providerId;
    QString providerName;
    double amount = 0;  // 總計
    bool operator==(const SummaryReceipt&) const = default;
};

struct SummaryDay {
    QString date;  // "YYYY/MM/DD"
    int bills = 0;
    double amount = 0;  // 總計 of the day's bills
    // 總計 by provider id, for the chart's bars.
    QHash<QString, double> byProvider;
    bool operator==(const SummaryDay&) const = default;
};

struct MonthFigures {
    BillScope scope;
    int bills = 0;
    int lines = 0;
    double totalAmt = 0;  // 小計
    double totalTax = 0;  // 稅額
    double totalFree = 0;  // 免稅額
    double totalMoney = 0;  // 總計
    QList<SummaryGroup> providers;  // highest amount first
    QList<SummaryGroup> categories;  // highest amount first
    QList<SummaryReceipt> biggest;  // at most kBiggest, highest first
    // For a month every day of it, bills or none; for the bills of a search the days they have.
    QList<SummaryDay> days;
};

class MonthSummary {
public:
    static constexpr int kBiggest = 10;

    // The statements, as the reader runs them ({scope} stands for the scope's condition).
    static const QString& byDayAndProviderStatement();
    static const QString& byCategoryStatement();
    static const QString& biggestStatement();
    static const QString& categoryNamesStatement();

    // Reads the figures of scope on conn (the window's connection 2). Throws DbError.
    MonthFigures read(db::Connection& conn, const BillScope& scope);

private:
    const QHash<QString, QString>& categoryNames(db::Connection& conn);

    bool m_namesRead = false;
    QHash<QString, QString> m_categoryNames;
};

// "2026/12" -> every date of that month, "2026/12/01" … "2026/12/31"; empty when no month.
QStringList daysOfMonth(const QString& month);

}  // namespace tovra::bill
