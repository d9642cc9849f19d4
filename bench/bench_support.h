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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/connection_params.h"
#include "support/test_database.h"

namespace tovra::bench {

using Clock = std::chrono::steady_clock;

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
    std::fprintf(stderr, "seeding %d bills (%d this month), %d lines, %d products...\n", d.bills, d.monthBills,
                 d.lines, d.products);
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

// ---- the floor: the engine's object API with nothing between ----

// One attachment of its own (UTF8, as the module attaches) and one transaction at a time, read
// committed with wait as the module's. Errors end the bench with the engine's text.
class BareAttachment {
public:
    explicit BareAttachment(const db::ConnectionParams& p)
        : m_master(Firebird::fb_get_master_interface()), m_st(m_master->getStatus())
    {
        m_prov = m_master->getDispatcher();
        Firebird::IXpbBuilder* dpb =
            m_master->getUtilInterface()->getXpbBuilder(&m_st, Firebird::IXpbBuilder::DPB, nullptr, 0);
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
        static const unsigned char rw[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                           isc_tpb_rec_version, isc_tpb_wait};
        static const unsigned char ro[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                           isc_tpb_rec_version, isc_tpb_wait};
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
