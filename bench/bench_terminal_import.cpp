// A data terminal's count of 10,000 items imported into one bill with the repeated-product
// check on (INPDLINE 1), each row through the line rules as the import does it. Figures:
//
//   lines per second  over the whole import
//   last_vs_first     the cost of the last 1,000 rows against the first 1,000: the check of a
//                     repeated product and the running totals must not walk the lines already
//                     there, or the last rows would cost several times the first.
//
//   bench_terminal_import [--products N] [--rows N]
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "bill/bill_connections.h"
#include "bill/bill_form.h"
#include "platform/files/data_packet.h"
#include "support/scripted_ui.h"

using namespace tovra;
using namespace tovra::bill;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

// The import reports each row to the progress display: the time of each report is the row's end.
class TimingUi : public ScriptedUi {
public:
    std::vector<Clock::time_point> marks;
    bool progress(const QString&, int done, int total) override
    {
        if (done > 0 && done <= total)
            marks.push_back(Clock::now());
        return true;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = option(argc, argv, "--rows", 10000);
    const int products = std::max(option(argc, argv, "--products", 20000), rows + 100);
    const QString day = QDate::currentDate().toString("yyyy/MM/dd");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, 100, 1000, 10, day.left(7)}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;
    {
        files::DataPacket corvane = files::readDataPacket(host + "Corvane.dat");
        corvane.setValue(0, "INPDLINE", 1);
        files::writeDataPacket(host + "Corvane.dat", corvane, corvane.encoding);
    }

    // One row per product, each once: a repeat would be refused by the check being measured.
    files::DataPacket count;
    count.fields = {{"TEMPPRODID", "string", 20}, {"P_QTY", "r8"}, {"V_UNIT", "string", 10}};
    {
        db::Connection bare = database.connect();
        db::Statement s = bare.prepare(QStringLiteral("select PROD_BARCODE from PRODUCT where PROD_ID starting with "
                                                      "'L' and PROD_BARCODE is not null order by PROD_ID"));
        s.execute();
        QStringList all;
        while (s.next())
            all << s.value(0).toString();
        const qsizetype step = std::max<qsizetype>(1, all.size() / (rows + 10));
        for (qsizetype i = 0; i < all.size() && count.rows.size() < rows; i += step) {
            const int r = count.appendRow();
            count.setValue(r, "TEMPPRODID", all[i]);
            count.setValue(r, "P_QTY", 1 + r % 7);
        }
    }
    if (count.rows.size() < rows) {
        std::fprintf(stderr, "only %lld barcodes\n", static_cast<long long>(count.rows.size()));
        return 1;
    }

    TimingUi ui;
    BillConnections connections = BillConnections::fromHostFolder(host);
    BillForm form(host, ui, connections);
    form.FormCreate();
    if (!form.FormShow() || form.settings().INPDLINE != 1)
        return 1;
    form.setPidClass(3);
    if (!form.command(QStringLiteral("F5")))
        return 1;
    RecordSet& head = form.records().CDS_Instorage;
    head.setValue("BILL_DATE", day);
    head.setValue("PROVIDER_ID", "P001");
    head.setValue("PRICE_FLAG", "1");
    head.setValue("STOCK_ID", "A01");
    head.setValue("STORE_ID", "01");

    const auto t0 = Clock::now();
    const int stored = form.dataImports().importTerminalRows(count);
    const double total = msSince(t0);
    if (stored != rows || int(ui.marks.size()) < rows) {
        std::fprintf(stderr, "stored %d of %d rows; messages: %s\n", stored, rows,
                     ui.texts().join(" | ").toUtf8().constData());
        return 1;
    }
    const auto span = [&](int from, int to) {  // rows from+1 .. to
        const Clock::time_point start = from == 0 ? t0 : ui.marks[size_t(from - 1)];
        return std::chrono::duration<double, std::milli>(ui.marks[size_t(to - 1)] - start).count();
    };
    const int window = std::min(1000, rows / 2);
    const double first = span(0, window);
    const double last = span(rows - window, rows);
    std::printf("time import_%d: %.0f ms\n", rows, total);
    std::printf("time first_%d: %.1f ms\n", window, first);
    std::printf("time last_%d: %.1f ms\n", window, last);
    std::printf("lines per second: %.0f\n", rows / (total / 1000));
    std::printf("ratio last_vs_first: %.3f\n", last / first);
    return 0;
}
