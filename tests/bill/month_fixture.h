#pragma once
// A month of receipts for the month's exports and summary: the demo data and a few hundred
// bulk bills, most of them in December 2026 (the month shown), and a few bills at its edges
// (its first and last day, a bill without provider, lines without category or amount, the
// days just outside it). The window opens on 20 December 2026. What the reports must come to
// is read back from the stored rows plainly, one row at a time, and summed here.
#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <deque>
#include <optional>

#include "bill/month_reports.h"
#include "harness/bill_harness.h"

namespace tovra::test {

// The window's side of the reports, scripted: the file dialog answers from a queue, the
// summary is recorded.
struct ScriptedReports : bill::MonthReportPort {
    std::deque<std::optional<QString>> files;
    QStringList captions;
    QStringList suggested;
    QList<bill::MonthFigures> shown;
    bool open = false;

    std::optional<QString> chooseExportFile(const QString& caption, const QString& suggestedName) override
    {
        captions.append(caption);
        suggested.append(suggestedName);
        if (files.empty())
            throw UnexpectedQuestion("a file dialog the scenario did not expect");
        std::optional<QString> f = files.front();
        files.pop_front();
        return f;
    }
    void showSummary(const bill::MonthFigures& figures) override
    {
        shown.append(figures);
        open = true;
    }
    bool summaryShown() const override { return open; }
};

struct StoredBill {
    QString id, date, provider, providerName, taxKind;
    QVariant amt, tax, free, money;
};

struct StoredLine {
    QString bill, keyInTime, prodName, category;
    QVariant amt, qty;
};

struct MonthFixture {
    BillHarness h;
    ScriptedReports reports;

    MonthFixture()
    {
        seed();
        h.setToday(QDate(2026, 12, 20));
        h.create();
        h.form().monthReports().setPort(&reports);
        h.show();
    }

    void seed()
    {
        h.seedDemo();
        // products, bills, lines, bills of the month, the month.
        h.db().runScript(qEnvironmentVariable("TOVRA_SOURCE_DIR") + QStringLiteral("/db/seed_large.sql"), {},
                         {300, 420, 2500, 260, QStringLiteral("2026/12")});
        bill("20261201E001", "2026/12/01", "P001", "福源食品股份有限公司", 900000.0);
        bill("20261231E001", "2026/12/31", QVariant(), QVariant(), QVariant());
        bill("20261130E001", "2026/11/30", "P002", "長青茶業行", 5.0e6);
        bill("20270101E001", "2027/01/01", "P002", "長青茶業行", 5.0e6);
        line("20261201E001", "a", "無類別商品", QVariant(), 120.0);
        line("20261201E001", "b", "沒有金額的行", QStringLiteral("01"), QVariant());
        line("20261130E001", "a", "上月的行", QStringLiteral("01"), 77.0);
    }

    void bill(const QString& id, const char* date, const QVariant& provider, const QVariant& name,
              const QVariant& money)
    {
        h.exec("insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, PROVIDER_NAME, TAX_KIND, TOTAL_AMT, "
               "TOTAL_TAX, TFREE_AMT, TOTAL_MONEY) values(:ID, :D, :P, :N, '0', :M, 0, 0, :M)",
               {{"ID", id}, {"D", QString::fromLatin1(date)}, {"P", provider}, {"N", name}, {"M", money}});
    }

    void line(const QString& bill, const char* key, const char* name, const QVariant& category, const QVariant& amt)
    {
        h.exec("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME, PD_ITEMID, AMT, V_QTY) "
               "values(:B, :K, :N, :C, :A, 1)",
               {{"B", bill},
                {"K", QString::fromLatin1(key)},
                {"N", QString::fromUtf8(name)},
                {"C", category},
                {"A", amt}});
    }

    // Every stored bill and line, read row by row with no condition and no sum.
    QList<StoredBill> storedBills()
    {
        QList<StoredBill> out;
        db::Statement s = h.db().prepare(
            "select MASTERBILLID, BILL_DATE, PROVIDER_ID, PROVIDER_NAME, TAX_KIND, TOTAL_AMT, TOTAL_TAX, TFREE_AMT, "
            "TOTAL_MONEY from TOVRA_MASTER");
        s.execute();
        while (s.next())
            out.append({s.value(0).toString(), s.value(1).toString(), s.value(2).toString().trimmed(),
                        s.value(3).toString(), s.value(4).toString(), s.value(5), s.value(6), s.value(7), s.value(8)});
        return out;
    }
    QList<StoredLine> storedLines()
    {
        QList<StoredLine> out;
        db::Statement s = h.db().prepare(
            "select MASTERBILLID, KEYINTIME, PROD_NAME, PD_ITEMID, AMT, V_QTY from TOVRA_SUB");
        s.execute();
        while (s.next())
            out.append({s.value(0).toString(), s.value(1).toString(), s.value(2).toString(),
                        s.value(3).toString().trimmed(), s.value(4), s.value(5)});
        return out;
    }
    QList<StoredBill> billsOfMonth(const QString& month)
    {
        QList<StoredBill> out;
        for (const StoredBill& b : storedBills())
            if (b.date.startsWith(month))
                out.append(b);
        return out;
    }
    QList<StoredLine> linesOf(const QList<StoredBill>& bills)
    {
        QSet<QString> ids;
        for (const StoredBill& b : bills)
            ids.insert(b.id);
        QList<StoredLine> out;
        for (const StoredLine& l : storedLines())
            if (ids.contains(l.bill))
                out.append(l);
        return out;
    }
};

}  // namespace tovra::test
