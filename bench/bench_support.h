#pragma once
// What the benches share: timing, their command-line sizes, and a host folder on bulk data.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "bare_firebird.h"
#include "bill/bill_records.h"
#include "platform/db/connection.h"
#include "platform/db/connection_params.h"
#include "support/test_database.h"

namespace tovra::bench {

using Clock = std::chrono::steady_clock;

// The project's source folder, built in by tovra_bench, so that a bench runs from any folder.
inline QString sourceDir() { return QStringLiteral(TOVRA_SOURCE_DIR); }
inline QString schemaPath() { return sourceDir() + QStringLiteral("/db/schema.sql"); }

inline double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The CPU time of the whole process so far, every thread's: with the embedded engine, its work
// for a statement is done in this process too, so this counts the client and the engine and
// leaves out only the waits (for the disk, or for a processor another program holds).
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The CPU time of the calling thread alone: the embedded engine runs a statement in the thread
// that executes it, so this is the client's and the engine's work for it, without what the
// engine's own threads (its garbage collector) do meanwhile, often for an earlier bill.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Where a set of figures lies: its median, quartiles and extremes.
struct Spread {
    double median = 0, low = 0, high = 0, min = 0, max = 0;  // low and high: the quartiles
    size_t count = 0;
};

// The quartiles are interpolated between the sorted figures, as most statistics tools do.
inline Spread spreadOf(std::vector<double> v)
{
    Spread s;
    s.count = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        const double pos = q * double(v.size() - 1);
        const size_t i = size_t(pos);
        const double frac = pos - double(i);
        return i + 1 < v.size() ? v[i] + frac * (v[i + 1] - v[i]) : v[i];
    };
    s.median = at(0.5);
    s.low = at(0.25);
    s.high = at(0.75);
    s.min = v.front();
    s.max = v.back();
    return s;
}

// The value after `name` on the command line (at least 1), else `fallback`.
inline int option(int argc, char** argv, const char* name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return std::max(1, atoi(argv[i + 1]));
    return fallback;
}

struct BulkData {
    int products, bills, lines, monthBills;
    QString month;  // "YYYY/MM", the month that gets monthBills
};

// Fills `database` with the demo data and db/seed_large.sql's bulk, and writes a host folder
// at `host` (ending in "/") whose settings and dbconnections.ini point at it. sourceDir is the
// project's, adminPath the tovra-admin the demo files are made with. False, with the reason
// on stderr, when the folder's files cannot be made.
// Fills `database` with the demo data and db/seed_large.sql's bulk (what `tovra-admin
// seed-large` makes). The bulk products are L0000001 upwards.
inline void seedBulk(const test::TestDatabase& database, const BulkData& d, const QString& sourceDir)
{
    std::fprintf(stderr, "seeding %d bills (%d this month), %d lines, %d products...\n", d.bills, d.monthBills, d.lines,
                 d.products);
    const auto t0 = Clock::now();
    db::Connection c = database.connect();
    c.runScript(sourceDir + "/db/seed_demo.sql");
    c.runScript(sourceDir + "/db/seed_large.sql", {}, {d.products, d.bills, d.lines, d.monthBills, d.month});
    std::fprintf(stderr, "seeded in %.0f s\n", msSince(t0) / 1000);
}

inline bool prepareBulkHost(const test::TestDatabase& database, const QString& host, const BulkData& d,
                            const QString& sourceDir, const QString& adminPath)
{
    seedBulk(database, d, sourceDir);
    QProcess files;
    files.start(sourceDir + "/scripts/make-demo-files", {host, adminPath});
    if (!files.waitForFinished(60000) || files.exitCode() != 0) {
        std::fprintf(stderr, "make-demo-files failed: %s\n", files.readAllStandardError().constData());
        return false;
    }
    db::saveConnectionParams(host + "dbconnections.ini", database.params());
    return true;
}

// ---- bills as a clerk leaves them before F8 ----

inline const QString kDate = QStringLiteral("2026/12/22");

// The code of the large data set's product n.
inline QString productCode(int n) { return QStringLiteral("L%1").arg(n, 7, 10, QLatin1Char('0')); }

// A bill as the clerk leaves it before F8: every stored column of every line has a value.
inline void fillBill(bill::BillRecords& r, const QString& id, const std::vector<int>& products)
{
    static const char* const names[] = {"清泉綠茶家庭號", "福源烏龍茶", "大和洋芋片經濟包", "安康洗衣精",
                                        "潔美衛生紙特級", "美佳原子筆", "山嵐白米",         "明山巧克力"};
    static const char* const units[] = {"箱", "個", "包", "瓶"};
    r.CDS_Instorage.close();
    r.CDS_InstorageSub.close();
    r.CDS_Instorage.open();
    r.CDS_InstorageSub.open();
    RecordSet& l = r.CDS_InstorageSub;
    l.disableControls();
    double total = 0, free = 0;
    for (size_t i = 0; i < products.size(); ++i) {
        const int p = products[i];
        const double cost = 8 + (p * 37) % 300 + (p % 4) * 0.25;
        const double pack = (p % 3 == 0) ? 6 : (p % 3 == 1) ? 12 : 24;
        const double qty = 1 + double((p + int(i)) % 5);
        const double price = cost * pack;
        const double amt = std::round(qty * price);
        const QString code = productCode(p);
        l.append();
        l.setValue("MASTERBILLID", id);
        l.setValue("KEYINTIME", QStringLiteral("261222-120000 %1").arg(int(i), 5, 10, QLatin1Char('0')));
        l.setValue("PROD_ID", code);
        l.setValue("PROD_NAME", QString::fromUtf8(names[p % 8]));
        l.setValue("PROD_SCALE", p % 2 ? QStringLiteral("600ml*24入") : QStringLiteral("標準"));
        l.setValue("QTY", qty * pack);
        l.setValue("UNITNAME", QStringLiteral("個"));
        l.setValue("STD_COST", cost);
        l.setValue("AMT", amt);
        l.setValue("BILL_DATE", kDate);
        l.setValue("STORE_ID", QStringLiteral("01"));
        l.setValue("STOCK_ID", QStringLiteral("A01"));
        l.setValue("PROD_BARCODE", QStringLiteral("21%1").arg(p, 11, 10, QLatin1Char('0')));
        l.setValue("SOURCEID", QStringLiteral("B202612220007"));
        l.setValue("TEMPPRODID", code);
        l.setValue("V_QTY", qty);
        l.setValue("V_UNIT", QString::fromUtf8(units[p % 4]));
        l.setValue("V_PRICE", price);
        l.setValue("PACK1_QTY", pack);
        l.setValue("PACK1_NAME", QStringLiteral("箱"));
        l.setValue("PACK2_QTY", 4.0);
        l.setValue("PACK2_NAME", QStringLiteral("板"));
        l.setValue("STOCK_QTY", QStringLiteral("True"));
        l.setValue("PD_ITEMID", QStringLiteral("%1").arg(p % 6 + 1, 2, 10, QLatin1Char('0')));
        l.setValue("ORDER_QTY", qty + 1);
        l.setValue("ORDER_UNIT", QString::fromUtf8(units[p % 4]));
        l.setValue("DISCOUNT", QStringLiteral("28.57"));
        l.setValue("REMARK", i % 3 ? QStringLiteral("冷藏，到貨即上架") : QStringLiteral("外箱破損一箱"));
        l.setValue("SALE_PRICE", std::round(cost * 1.4));
        l.setValue("CHG_DATE", kDate);
        l.setValue("CHG_USER", QStringLiteral("A001"));
        l.setValue("FLAG", QStringLiteral("商品"));
        l.setValue("PROVIDER_ID", QStringLiteral("P001"));
        l.setValue("PACK_QTY", pack);
        l.setValue("BILL_KIND", QStringLiteral("寄賣"));
        l.setValue("give", QStringLiteral("N"));
        l.setValue("give_qty", 0.0);
        l.setValue("net_cost", cost / 1.05);
        l.setValue("B_PRICE", price);
        l.setValue("U_DIS", 100.0);
        l.setValue("ACC_DATE", kDate);
        l.setValue("OLD_QTY", double(p % 500));
        l.setValue("NEW_QTY", double(p % 500) + qty * pack);
        l.setValue("V_GIVE_QTY", 0.0);
        l.setValue("O_STD", cost);
        l.setValue("N_STD", cost);
        l.setValue("O_AVG", cost * 0.98);
        l.setValue("N_AVG", cost * 0.99);
        l.setValue("FREE_TAX", 0.0);
        l.setValue("FREE_AMT", i % 10 == 0 ? amt : 0.0);
        l.setValue("TAX_KIND", QStringLiteral("應稅"));
        l.post();
        total += amt;
        free += i % 10 == 0 ? amt : 0.0;
    }
    l.enableControls();
    RecordSet& h = r.CDS_Instorage;
    h.append();
    for (auto [name, value] : std::initializer_list<std::pair<const char*, QVariant>>{
             {"MASTERBILLID", id},
             {"BILL_DATE", kDate},
             {"EMPLOYEE_ID", "A001"},
             {"EMPLOYEE_NAME", QStringLiteral("王小明")},
             {"PROVIDER_ID", "P001"},
             {"PROVIDER_NAME", QStringLiteral("福源食品股份有限公司")},
             {"SOURCEID", "B202612220007"},
             {"SOURCE_DATE", "2026/12/20"},
             {"TOTAL_AMT", total},
             {"TOTAL_TAX", std::round(total * 0.05)},
             {"TOTAL_MONEY", total + std::round(total * 0.05)},
             {"NOW_PAY", 0.0},
             {"TOTAL_DISCOUNT", 0.0},
             {"SURPLUS", total},
             {"PAYED_AMT", 0.0},
             {"STORE_ID", "01"},
             {"STOCK_ID", "A01"},
             {"STOCK_NAME", QStringLiteral("總倉")},
             {"FLAG", QStringLiteral("進貨")},
             {"TAX_KIND", "0"},
             {"FR_FLAG", QStringLiteral("寄賣")},
             {"NOTE", QStringLiteral("年終補貨")},
             {"PRICE_FLAG", "1"},
             {"REC_MEM", QStringLiteral("林店長")},
             {"REC_ADD", QStringLiteral("台北市中山區南京東路二段")},
             {"REC_PHONE", "02-25112233"},
             {"CHG_DATE", kDate},
             {"CHG_USER", "A001"},
             {"BUY_CLASS", QStringLiteral("一般")},
             {"INVOICE_NUM", "AB12345678"},
             {"IDISCOUNT", 100.0},
             {"ACC_DATE", kDate},
             {"PROJ_ID", "PJ01"},
             {"TOTAL_DISCOUNT2", 0.0},
             {"DEP_NO", "D01"},
             {"PROVIDER_IDAC", "P001"},
             {"TFREE_AMT", free}})
        h.setValue(QString::fromLatin1(name), value);
}

// Where the floor attaches: the database of a bench's connection parameters, reached as the
// module reaches it.
inline bare::Target bareTarget(const db::ConnectionParams& p)
{
    return {p.database.toUtf8(), (p.user.isEmpty() ? QStringLiteral("SYSDBA") : p.user).toUtf8(), p.password.toUtf8(),
            p.isRemote()};
}

// Peak resident memory since the last resetPeakMemory(), and the resident memory now, in bytes
// (Linux; 0 elsewhere).
inline void resetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
inline qint64 memoryStatus(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}
inline qint64 peakMemory() { return memoryStatus("VmHWM:"); }
inline qint64 residentMemory() { return memoryStatus("VmRSS:"); }

}  // namespace tovra::bench
