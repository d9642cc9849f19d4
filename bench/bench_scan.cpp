// A scanned barcode becomes a priced line before the next scan arrives. Two figures on the large
// data set (200,000 products):
//
//   scan_vs_bare   resolving and pricing one code on a line (the code rule with its product
//                  rule, the header's history price source, quotation and promotions) against
//                  the same six reads on the engine's object API, prepared once, each first row
//                  read and its cursor closed, each in a transaction of its own as the module's:
//                  what the rules and the record set add to the database's own work.
//   line_10000     10,000 codes entered line after line (append, scan, store): the cost of a
//                  line around the 10,000th against one around the 100th. Nothing per line may
//                  walk the lines already there.
//
//   bench_scan [--products N] [--codes N] [--repeat N]
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "bill/bill_connections.h"
#include "bill/bill_form.h"
#include "bill/pricing.h"
#include "bill/product_lookups.h"
#include "support/scripted_ui.h"

using namespace tovra;
using namespace tovra::bill;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

constexpr int kLines = 10100;
constexpr int kWindow = 50;

void startBill(BillForm& form, const QString& day)
{
    if (!form.command(QStringLiteral("F5")))
        throw std::runtime_error("no new bill");
    RecordSet& head = form.records().CDS_Instorage;
    head.setValue("MASTERBILLID", QString(day).remove('/') + "9999");
    head.setValue("BILL_DATE", day);
    head.setValue("PROVIDER_ID", "P001");
    head.setValue("PRICE_FLAG", "1");  // history: one read more than the standard cost
    head.setValue("STOCK_ID", "A01");
    head.setValue("STORE_ID", "01");
}

// The reads of one code, prepared once as the module's.
struct ScanFloor {
    explicit ScanFloor(bench::bare::Attachment& a)
        : byCode(a, ProductLookups::codeStatement(CodeKind::Any))
        , product(a, ProductLookups::productStatement())
        , history(a, Pricing::historyStatement())
        , quotation(a, Pricing::quotationStatement())
        , promotion(a, Pricing::purchasePromotionStatement())
        , salesPromotion(a, Pricing::salesPromotionStatement())
    {
    }
    bench::bare::Statement byCode, product, history, quotation, promotion, salesPromotion;
};

// Opens s, reads its first row if any and closes it; whether there was one.
bool firstRow(bench::bare::Statement& s)
{
    s.open();
    const bool found = s.fetch();
    s.close();
    return found;
}

// The code, its product, the history price, the quotation, the purchase promotion and, when
// there is none, the sales promotion: what the window reads for one scanned code.
[[gnu::noinline]] double scanFloorMs(ScanFloor& f, const std::vector<QByteArray>& codes, const QByteArray& provider,
                                     const QByteArray& day)
{
    const auto t0 = Clock::now();
    for (const QByteArray& code : codes) {
        f.byCode.setText("CODE", code);
        f.byCode.open();
        const QByteArray id = f.byCode.fetch() ? f.byCode.text("PROD_ID") : QByteArray();
        f.byCode.close();
        f.product.setText("PROD_ID", id);
        firstRow(f.product);
        f.history.setText("PROVIDER_ID", provider);
        f.history.setText("CODE", id);
        firstRow(f.history);
        for (bench::bare::Statement* s : {&f.quotation, &f.promotion}) {
            s->setText("PROVIDER_ID", provider);
            s->setText("CODE", code);
            s->setText("BILL_DATE", day);
        }
        firstRow(f.quotation);
        if (firstRow(f.promotion))
            continue;  // a purchase promotion leaves the sales promotion unasked
        f.salesPromotion.setText("CODE", code);
        f.salesPromotion.setText("BILL_DATE", day);
        firstRow(f.salesPromotion);
    }
    return msSince(t0);
}

double meanMs(const std::vector<double>& t, int centre)
{
    double sum = 0;
    for (int i = centre - kWindow; i < centre + kWindow; ++i)
        sum += t[size_t(i - 1)];
    return sum / (2 * kWindow);
}

}  // namespace

int run(int argc, char** argv)
{
    const int products = std::max(option(argc, argv, "--products", 200000), kLines + 100);
    const int codes = option(argc, argv, "--codes", 2000);
    const int repeat = option(argc, argv, "--repeat", 3);
    const QString day = QDate::currentDate().toString("yyyy/MM/dd");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, 100, 1000, 10, day.left(7)}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    db::Connection reader = database.connect();
    QStringList barcodes;
    {
        db::Statement s = reader.prepare(QStringLiteral("select PROD_BARCODE from PRODUCT where PROD_ID starting with "
                                                        "'L' and PROD_BARCODE is not null order by PROD_ID"));
        s.execute();
        QStringList all;
        while (s.next())
            all << s.value(0).toString();
        // Spread over the whole range: a product late in the code order must cost what an early one does.
        const qsizetype step = std::max<qsizetype>(1, all.size() / (kLines + 10));
        for (qsizetype i = 0; i < all.size() && barcodes.size() < kLines + 10; i += step)
            barcodes << all[i];
    }
    reader.close();
    if (barcodes.size() < kLines) {
        std::fprintf(stderr, "only %lld barcodes\n", static_cast<long long>(barcodes.size()));
        return 1;
    }

    ScriptedUi ui;
    BillConnections connections = BillConnections::fromHostFolder(host);
    BillForm form(host, ui, connections);
    form.FormCreate();
    if (!form.FormShow())
        return 1;
    form.setPidClass(3);  // 不分碼: a code is matched against all three columns
    RecordSet& lines = form.records().CDS_InstorageSub;
    Field& code = lines.field("TEMPPRODID");
    {
        db::Statement plan = connections.conn1().prepare(ProductLookups::codeStatement(CodeKind::Any));
        std::fprintf(stderr, "code lookup plan:%s\n", plan.plan().toUtf8().constData());
    }

    // ---- one code on a line, against the same reads bare --------------------------------------
    bench::bare::Attachment bare(bench::bareTarget(database.params()));
    ScanFloor floor(bare);
    std::vector<QByteArray> bareCodes;
    bareCodes.reserve(size_t(codes));
    for (int i = 0; i < codes; ++i)
        bareCodes.push_back(barcodes[i].toUtf8());
    double bestScan = 1e300, bestBare = 1e300;
    quint64 sent = 0, sentFloor = 0;
    for (int r = 0; r < repeat; ++r) {
        startBill(form, day);
        double scan = 0;
        sent = 0;
        for (int i = 0; i < codes; ++i) {
            lines.append();
            const quint64 q0 = connections.conn1().executedCount();
            const auto t0 = Clock::now();
            code.setValue(barcodes[i], ChangeOrigin::User);
            scan += msSince(t0);
            sent += connections.conn1().executedCount() - q0;
            lines.cancel();
        }
        bestScan = std::min(bestScan, scan / codes);
        form.command(QStringLiteral("F9"));  // cancel the bill
        lines.cancelUpdates();
        const quint64 f0 = bare.executed;
        bestBare = std::min(bestBare, scanFloorMs(floor, bareCodes, "P001", day.toUtf8()) / codes);
        sentFloor = bare.executed - f0;
    }
    ui.clear();

    // ---- 10,000 codes line after line ---------------------------------------------------------
    std::vector<double> perLine(kLines);
    double total = 0;
    startBill(form, day);
    for (int i = 0; i < kLines; ++i) {
        const auto t0 = Clock::now();
        lines.append();
        code.setValue(barcodes[i], ChangeOrigin::User);
        lines.post();
        perLine[size_t(i)] = msSince(t0);
        total += perLine[size_t(i)];
    }
    const double at100 = meanMs(perLine, 100);
    const double at10000 = meanMs(perLine, 10000);
    std::fprintf(stderr, "messages during the lines: %lld\n", static_cast<long long>(ui.log().size()));

    std::printf("statements of %d scans: %llu (the floor's: %llu)\n", codes, static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(sentFloor));
    std::printf("time scan: %.4f ms\n", bestScan);
    std::printf("time scan_bare: %.4f ms\n", bestBare);
    std::printf("time line_100: %.4f ms\n", at100);
    std::printf("time line_10000: %.4f ms\n", at10000);
    std::printf("lines per second: %.0f\n", kLines / (total / 1000));
    std::printf("ratio scan_vs_bare: %.3f\n", bestScan / bestBare);
    std::printf("ratio line_10000: %.3f\n", at10000 / at100);
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(argc, argv);
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_scan: %s\n", qPrintable(bench::bare::errorText(e)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_scan: %s\n", e.what());
    }
    return 1;
}
