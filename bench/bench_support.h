#pragma once
// What the benches share: timing, their command-line sizes, and a host folder on bulk data.
#include <firebird/Interface.h>
#include <ibase.h>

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
#include <stdexcept>
#include <vector>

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

// ---- the floor: the engine's object API with nothing between ----

// One attachment of its own (UTF8, as the module attaches) and one transaction at a time, read
// committed with wait as the module's. Errors end the bench with the engine's text.
class BareAttachment {
public:
    explicit BareAttachment(const db::ConnectionParams& p)
        : m_master(Firebird::fb_get_master_interface())
        , m_st(m_master->getStatus())
    {
        m_prov = m_master->getDispatcher();
        Firebird::IXpbBuilder* dpb = m_master->getUtilInterface()->getXpbBuilder(&m_st, Firebird::IXpbBuilder::DPB,
                                                                                 nullptr, 0);
        const QByteArray user = (p.user.isEmpty() ? QStringLiteral("SYSDBA") : p.user).toUtf8();
        dpb->insertString(&m_st, isc_dpb_user_name, user.constData());
        if (!p.password.isEmpty())
            dpb->insertString(&m_st, isc_dpb_password, p.password.toUtf8().constData());
        dpb->insertString(&m_st, isc_dpb_lc_ctype, "UTF8");
        const QByteArray path = p.database.toUtf8();
        m_att = m_prov->attachDatabase(&m_st, path.constData(), dpb->getBufferLength(&m_st), dpb->getBuffer(&m_st));
        dpb->dispose();
    }
    ~BareAttachment()
    {
        try {
            if (tra)
                tra->rollback(&m_st);
            m_att->detach(&m_st);
        } catch (...) {
        }
        m_prov->release();
        m_st.dispose();
    }
    BareAttachment(const BareAttachment&) = delete;
    BareAttachment& operator=(const BareAttachment&) = delete;

    void begin(bool readOnly = false)
    {
        static const unsigned char rw[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                           isc_tpb_wait};
        static const unsigned char ro[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                           isc_tpb_wait};
        tra = readOnly ? m_att->startTransaction(&m_st, sizeof ro, ro) : m_att->startTransaction(&m_st, sizeof rw, rw);
    }
    void commit()
    {
        tra->commit(&m_st);
        tra = nullptr;
    }
    Firebird::IAttachment* att() { return m_att; }
    Firebird::ThrowStatusWrapper& status() { return m_st; }
    Firebird::ITransaction* tra = nullptr;

private:
    Firebird::IMaster* m_master;
    Firebird::ThrowStatusWrapper m_st;
    Firebird::IProvider* m_prov = nullptr;
    Firebird::IAttachment* m_att = nullptr;
};

// A value as a client holds it before binding: UTF-8 bytes or a double, or null.
struct BareValue {
    bool null = true;
    bool text = false;
    QByteArray utf8;
    double real = 0;
};

inline BareValue bareValue(const QVariant& v)
{
    BareValue b;
    if (!v.isValid() || v.isNull())
        return b;
    b.null = false;
    if (v.typeId() == QMetaType::QString) {
        b.text = true;
        b.utf8 = v.toString().toUtf8();
    } else {
        b.real = v.toDouble();
    }
    return b;
}

inline std::vector<BareValue> bareValues(const QVariantList& row)
{
    std::vector<BareValue> out;
    out.reserve(size_t(row.size()));
    for (const QVariant& v : row)
        out.push_back(bareValue(v));
    return out;
}

// A statement prepared once, its parameters written by position straight into the engine's
// own message layout: what any client does at the least.
class BareStatement {
public:
    BareStatement(BareAttachment& a, const char* sql) : m_a(a)
    {
        auto& st = a.status();
        const bool own = !a.tra;
        if (own)
            a.begin(true);
        m_stmt = a.att()->prepare(&st, a.tra, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        if (own)
            a.commit();
        m_in = m_stmt->getInputMetadata(&st);
        m_out = m_stmt->getOutputMetadata(&st);
        m_inBuf.assign(m_in->getMessageLength(&st), 0);
        m_outBuf.assign(m_out->getMessageLength(&st), 0);
        for (unsigned i = 0, n = m_in->getCount(&st); i < n; ++i)
            m_params.push_back({m_in->getType(&st, i) & ~1u, m_in->getLength(&st, i), m_in->getOffset(&st, i),
                                m_in->getNullOffset(&st, i)});
    }
    ~BareStatement()
    {
        try {
            m_in->release();
            m_out->release();
            m_stmt->free(&m_a.status());
        } catch (...) {
        }
    }
    BareStatement(const BareStatement&) = delete;
    BareStatement& operator=(const BareStatement&) = delete;

    int parameterCount() const { return int(m_params.size()); }

    void set(int i, const BareValue& v)
    {
        const Param& p = m_params[size_t(i)];
        unsigned char* at = m_inBuf.data() + p.offset;
        short nul = v.null ? -1 : 0;
        std::memcpy(m_inBuf.data() + p.nullOffset, &nul, sizeof nul);
        if (v.null)
            return;
        if (p.type == SQL_VARYING) {
            if (unsigned(v.utf8.size()) > p.length)
                throw std::runtime_error("a bench value is longer than its column");
            const ISC_USHORT len = ISC_USHORT(v.utf8.size());
            std::memcpy(at, &len, sizeof len);
            std::memcpy(at + sizeof len, v.utf8.constData(), size_t(len));
        } else if (p.type == SQL_DOUBLE) {
            std::memcpy(at, &v.real, sizeof v.real);
        } else {
            throw std::runtime_error("the bare floor binds text and double precision only");
        }
    }
    void set(const std::vector<BareValue>& row)
    {
        for (size_t i = 0; i < row.size(); ++i)
            set(int(i), row[i]);
    }
    void execute() { m_stmt->execute(&m_a.status(), m_a.tra, m_in, m_inBuf.data(), nullptr, nullptr); }
    // Opens the cursor and fetches every row into the output message; the number of rows.
    int fetchAll()
    {
        auto& st = m_a.status();
        Firebird::IResultSet* rs = m_stmt->openCursor(&st, m_a.tra, m_in, m_inBuf.data(), m_out, 0);
        int rows = 0;
        while (rs->fetchNext(&st, m_outBuf.data()) == Firebird::IStatus::RESULT_OK)
            ++rows;
        rs->close(&st);
        return rows;
    }

private:
    struct Param {
        unsigned type, length, offset, nullOffset;
    };
    BareAttachment& m_a;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IMessageMetadata* m_in = nullptr;
    Firebird::IMessageMetadata* m_out = nullptr;
    std::vector<unsigned char> m_inBuf, m_outBuf;
    std::vector<Param> m_params;
};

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
