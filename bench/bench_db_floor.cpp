// The database floor: what a prepared single-row lookup by barcode in a large product table
// and a transaction of prepared inserts cost on the embedded engine and on a server over
// loopback. Other benches measure against these figures.
//
//   bench_db_floor [--products N] [--lookups N] [--inserts N]
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <optional>

#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <vector>

#include "bench_support.h"
#include "platform/db/connection.h"
#include "support/firebird_server.h"

using namespace tovra::db;
using tovra::bench::Clock;
using tovra::bench::msSince;

namespace {

// Both select figures are means per lookup, while the insert figure is the total for the whole
// transaction, so it has to be divided by the insert count before it can be set beside a select.
struct Figures {
    double selectMs = 0;  // one lookup through this layer
    double rawSelectMs = 0;  // the same lookup on the bare object API
    double insertMs = 0;  // the whole transaction
};

double rawSelectMs(const ConnectionParams& p, int products, int lookups);

// Builds a new database at the given parameters, fills it, then times three things in turn:
// lookups through the layer, the same lookups on the bare API, and one transaction of inserts. The
// bare run opens its own attachment to this database, so the product table must be filled before
// it starts.
Figures measure(const ConnectionParams& params, int products, int lookups, int inserts, const char* label)
{
    Connection::createDatabase(params);
    Connection c(params);
    c.open();
    c.execute("create table PRODUCT (PROD_ID varchar(20) not null primary key, PROD_BARCODE varchar(20), "
              "PROD_NAME varchar(50), STD_COST double precision, NEAR_INDATE varchar(10))");
    c.execute("create index IX_PRODUCT_BARCODE on PRODUCT (PROD_BARCODE)");
    c.execute("create table TOVRA_SUB (MASTERBILLID varchar(20), KEYINTIME varchar(20), PROD_ID varchar(20), "
              "PROD_NAME varchar(50), QTY double precision, AMT double precision)");
    const auto t0 = Clock::now();
    // The loop runs inside the engine, so filling the table takes one statement instead of one per
    // product. Row 42 gets PROD_ID 00000042, barcode 4710000000042 and cost 21.0.
    c.execute("execute block (N integer = :N) as declare i integer = 0; begin "
              "while (i < :N) do begin "
              "insert into PRODUCT values (lpad(:i, 8, '0'), '471' || lpad(:i, 10, '0'), '商品' || :i, :i * 0.5, "
              "'2024/01/31'); "
              "i = i + 1; end end",
              {{"N", products}});
    std::printf("# %s: %d products made in %.0f ms\n", label, products, msSince(t0));
    // The index was created on an empty table. Its selectivity is recomputed after the load and
    // before the lookup is prepared, so that the optimizer plans with figures for the filled
    // table.
    c.execute("set statistics index IX_PRODUCT_BARCODE");

    Statement sel = c.prepare("select PROD_ID, PROD_NAME, STD_COST from PRODUCT where PROD_BARCODE = :CODE");
    // The bare run uses the same seed and the same 1000 warm-up draws, so both time the same
    // sequence of barcodes.
    QRandomGenerator rng(42);
    auto lookup = [&] {
        // The number is padded to ten digits exactly as the load did it, and bounded() stays below
        // the product count, so each draw names a row that exists: 42 gives 4710000000042.
        sel.bind("CODE", QStringLiteral("471%1").arg(rng.bounded(products), 10, 10, QLatin1Char('0')));
        sel.execute();
        // A miss stops the run, since a lookup that returns no row would do less work and distort
        // the mean.
        if (!sel.next())
            throw DbError("lookup found nothing");
        sel.close();
    };
    for (int i = 0; i < 1000; ++i)  // warm the cache
        lookup();
    Figures f;
    auto t1 = Clock::now();
    for (int i = 0; i < lookups; ++i)
        lookup();
    f.selectMs = msSince(t1) / lookups;

    f.rawSelectMs = rawSelectMs(params, products, lookups);

    Statement ins = c.prepare("insert into TOVRA_SUB (MASTERBILLID, KEYINTIME, PROD_ID, PROD_NAME, QTY, AMT) "
                              "values (:M, :K, :P, :N, :Q, :A)");
    // The statement is already prepared here. The clock is read again only after the guard's scope
    // ends, so the figure covers the start of the transaction, the inserts and the commit.
    auto t2 = Clock::now();
    {
        TransactionGuard tx(c);
        for (int i = 0; i < inserts; ++i) {
            // The values vary with the row but repeat in short cycles: for i = 15, Q is 1.0 + 1 =
            // 2.0 and A is 10.5 * 2 = 21.0.
            ins.bindAll({{"M", "202401310001"},
                         {"K", QString::number(i)},
                         {"P", QString::number(i % products)},
                         {"N", QStringLiteral("商品%1").arg(i)},
                         {"Q", 1.0 + i % 7},
                         {"A", 10.5 * (i % 13)}});
            ins.execute();
        }
        tx.commit();
    }
    f.insertMs = msSince(t2);
    std::printf("# %s: select %.4f ms (bare API %.4f ms), %d inserts %.1f ms\n", label, f.selectMs, f.rawSelectMs,
                inserts, f.insertMs);
    return f;
}

// The same lookup with nothing between the caller and the client library: fixed messages,
// one read-only transaction, no QVariant. What this layer adds is measured against it.
double rawSelectMs(const ConnectionParams& p, int products, int lookups)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    // This wrapper throws when a call reports an error, which is why the calls below have no
    // status checks.
    ThrowStatusWrapper st(master->getStatus());
    IProvider* prov = master->getDispatcher();
    IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    // The embedded run passes an empty user name and falls back to SYSDBA here; an empty password
    // is left out altogether.
    dpb->insertString(&st, isc_dpb_user_name, p.user.isEmpty() ? "SYSDBA" : p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    const QByteArray db = p.database.toUtf8();
    IAttachment* att = prov->attachDatabase(&st, db.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                        isc_tpb_wait};
    // All lookups share this transaction, so neither its start nor its commit enters the timed
    // loop.
    ITransaction* tra = att->startTransaction(&st, sizeof tpb, tpb);
    // A length of 0 tells the API that the text is null-terminated, and the 3 is the SQL dialect.
    // Prefetching brings the metadata along with the prepare.
    IStatement* stmt = att->prepare(&st, tra, 0,
                                    "select PROD_ID, PROD_NAME, STD_COST from PRODUCT where PROD_BARCODE = ?", 3,
                                    IStatement::PREPARE_PREFETCH_METADATA);
    // The engine's own message layouts, filled by hand.
    IMessageMetadata* inMeta = stmt->getInputMetadata(&st);
    IMessageMetadata* outMeta = stmt->getOutputMetadata(&st);
    std::vector<unsigned char> in(inMeta->getMessageLength(&st)), out(outMeta->getMessageLength(&st));
    // The offsets come from the engine's metadata, so the code below assumes nothing about padding
    // or field order.
    const unsigned codeAt = inMeta->getOffset(&st, 0), codeNullAt = inMeta->getNullOffset(&st, 0);
    QRandomGenerator rng(42);
    char code[32];
    auto lookup = [&] {
        const int n = std::snprintf(code, sizeof code, "471%010u", unsigned(rng.bounded(products)));
        const ISC_USHORT len = ISC_USHORT(n);
        // A varchar in a message is a two-byte length followed by its bytes, without a terminator;
        // the length here is 13.
        std::memcpy(in.data() + codeAt, &len, sizeof len);
        std::memcpy(in.data() + codeAt + sizeof len, code, size_t(n));
        // Zero in the null indicator marks the parameter as not null.
        std::memset(in.data() + codeNullAt, 0, sizeof(short));
        IResultSet* rs = stmt->openCursor(&st, tra, inMeta, in.data(), outMeta, 0);
        if (rs->fetchNext(&st, out.data()) != IStatus::RESULT_OK)
            throw DbError("raw lookup found nothing");
        // A successful close also releases the result set, so no release() follows.
        rs->close(&st);
    };
    for (int i = 0; i < 1000; ++i)
        lookup();
    const auto t0 = Clock::now();
    for (int i = 0; i < lookups; ++i)
        lookup();
    const double ms = msSince(t0) / lookups;
    inMeta->release();
    outMeta->release();
    // Statement, transaction and attachment go in that order, each before what it depends on;
    // these calls release their interfaces on success, unlike the metadata, which needs release().
    stmt->free(&st);
    tra->commit(&st);
    att->detach(&st);
    prov->release();
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int products = 200000, lookups = 20000, inserts = 10000;
    const QStringList args = app.arguments();
    // Arguments are read in pairs: an unknown option is skipped with its value, and a last option
    // without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--products")
            products = args[i + 1].toInt();
        else if (args[i] == "--lookups")
            lookups = args[i + 1].toInt();
        else if (args[i] == "--inserts")
            inserts = args[i + 1].toInt();
    }
    try {
        QTemporaryDir dir;
        const Figures emb = measure({dir.filePath("floor.fdb"), {}, {}}, products, lookups, inserts, "embedded");

        QString why;
        auto server = tovra::test::FirebirdServer::start(&why);
        std::optional<Figures> srv;
        // Without a server the run still succeeds, but prints only the embedded figures.
        if (server)
            srv = measure(server->paramsFor("floor.fdb"), products, lookups, inserts, "server");
        else
            std::printf("# no server: %s\n", qPrintable(why));

        std::printf("time select_by_barcode_embedded: %.4f ms\n", emb.selectMs);
        std::printf("time select_by_barcode_bare_api_embedded: %.4f ms\n", emb.rawSelectMs);
        std::printf("time insert_%d_embedded: %.1f ms\n", inserts, emb.insertMs);
        if (srv) {
            std::printf("time select_by_barcode_server: %.4f ms\n", srv->selectMs);
            std::printf("time select_by_barcode_bare_api_server: %.4f ms\n", srv->rawSelectMs);
            std::printf("time insert_%d_server: %.1f ms\n", inserts, srv->insertMs);
            std::printf("ratio server_vs_embedded_select: %.2f\n", srv->selectMs / emb.selectMs);
            std::printf("ratio server_vs_embedded_insert: %.2f\n", srv->insertMs / emb.insertMs);
            std::printf("ratio layer_vs_bare_select_server: %.2f\n", srv->selectMs / srv->rawSelectMs);
        }
        // Dividing by the insert count first gives the time per row: 500 ms for 10000 inserts is
        // 0.05 ms, which against a 0.025 ms select prints 2.00.
        std::printf("ratio insert_vs_select_embedded: %.2f\n", emb.insertMs / inserts / emb.selectMs);
        std::printf("ratio layer_vs_bare_select_embedded: %.2f\n", emb.selectMs / emb.rawSelectMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_db_floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
