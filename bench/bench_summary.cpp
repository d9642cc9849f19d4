// The month's summary on a month of 3,000 bills (the large demo data): its aggregate
// statements as the window reads them on connection 2, against their floor, the same
// statements issued bare through the engine's object API and fetched to the end. Printed too:
// the first summary of a window (which also reads the category names), and the summary page's
// own build (its tables and chart filled) and paint, and the month's lines exported to a
// workbook and to CSV.
//
//   bench_summary [--bills N] [--month-bills N] [--lines N] [--products N] [--repeat N] [--shot FILE]
#include <firebird/Interface.h>
#include <ibase.h>

#include <QApplication>
#include <QDate>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "bill/bill_form.h"
#include "bill/month_export.h"
#include "bill/month_summary.h"
#include "bill/ui/form_tovra_bill.h"
#include "bill/ui/month_summary_window.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

QString textOption(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return {};
}

// A statement of the summary as the floor issues it: the month's condition, its parameter
// written "?" for the object API.
QByteArray bareText(const QString& sql)
{
    return QString(sql).replace(QLatin1String("{scope}"), QStringLiteral("m.BILL_DATE starting with ?")).toUtf8();
}

// The floor: the summary's statements straight on the engine's object API, nothing of the
// module between. One attachment (UTF8, as the module attaches), the statements prepared once,
// the month bound as text and every row fetched into the output message, in one read-only
// read-committed transaction.
class BareAggregates {
public:
    BareAggregates(const db::ConnectionParams& p, const QList<QByteArray>& statements, const QString& month)
        : m_master(Firebird::fb_get_master_interface())
        , m_st(m_master->getStatus())
        , m_prov(m_master->getDispatcher())
    {
        Firebird::IXpbBuilder* dpb = m_master->getUtilInterface()->getXpbBuilder(&m_st, Firebird::IXpbBuilder::DPB,
                                                                                 nullptr, 0);
        dpb->insertString(&m_st, isc_dpb_user_name, p.user.isEmpty() ? "SYSDBA" : p.user.toUtf8().constData());
        if (!p.password.isEmpty())
            dpb->insertString(&m_st, isc_dpb_password, p.password.toUtf8().constData());
        dpb->insertString(&m_st, isc_dpb_lc_ctype, "UTF8");
        m_att = m_prov->attachDatabase(&m_st, p.database.toUtf8().constData(), dpb->getBufferLength(&m_st),
                                       dpb->getBuffer(&m_st));
        dpb->dispose();
        Firebird::ITransaction* tra = begin();
        const QByteArray text = month.toUtf8();
        for (const QByteArray& sql : statements) {
            Query q;
            q.stmt = m_att->prepare(&m_st, tra, 0, sql.constData(), 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
            q.in = q.stmt->getInputMetadata(&m_st);
            q.out = q.stmt->getOutputMetadata(&m_st);
            q.inBuf.assign(q.in->getMessageLength(&m_st), 0);
            q.outBuf.assign(q.out->getMessageLength(&m_st), 0);
            // The one parameter, the month, as VARCHAR text.
            unsigned char* at = q.inBuf.data() + q.in->getOffset(&m_st, 0);
            const auto len = ISC_USHORT(text.size());
            std::memcpy(at, &len, sizeof len);
            std::memcpy(at + sizeof len, text.constData(), size_t(len));
            m_queries.push_back(std::move(q));
        }
        tra->commit(&m_st);
    }
    ~BareAggregates()
    {
        try {
            for (Query& q : m_queries) {
                q.in->release();
                q.out->release();
                q.stmt->free(&m_st);
            }
            m_att->detach(&m_st);
        } catch (...) {
        }
        m_prov->release();
        m_st.dispose();
    }
    BareAggregates(const BareAggregates&) = delete;
    BareAggregates& operator=(const BareAggregates&) = delete;

    // Runs every statement to its last row; the rows fetched.
    int run()
    {
        Firebird::ITransaction* tra = begin();
        int rows = 0;
        for (Query& q : m_queries) {
            Firebird::IResultSet* rs = q.stmt->openCursor(&m_st, tra, q.in, q.inBuf.data(), q.out, 0);
            while (rs->fetchNext(&m_st, q.outBuf.data()) == Firebird::IStatus::RESULT_OK)
                ++rows;
            rs->close(&m_st);
        }
        tra->commit(&m_st);
        return rows;
    }

private:
    struct Query {
        Firebird::IStatement* stmt = nullptr;
        Firebird::IMessageMetadata* in = nullptr;
        Firebird::IMessageMetadata* out = nullptr;
        std::vector<unsigned char> inBuf, outBuf;
    };
    Firebird::ITransaction* begin()
    {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                            isc_tpb_wait};
        return m_att->startTransaction(&m_st, sizeof tpb, tpb);
    }

    Firebird::IMaster* m_master;
    Firebird::ThrowStatusWrapper m_st;
    Firebird::IProvider* m_prov;
    Firebird::IAttachment* m_att = nullptr;
    std::vector<Query> m_queries;
};

// The exports' progress box, answered by no one.
class SilentUi : public Ui {
public:
    void warning(const QString&) override { }
    void information(const QString&) override { }
    void message(const QString&) override { }
    bool confirm(const QString&) override { return false; }
    std::optional<QString> prompt(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    void setBusy(bool) override { }
    void focus(const QString&) override { }
    void setClipboardText(const QString&) override { }
    void injectLeftArrow() override { }
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int bills = option(argc, argv, "--bills", 20000);
    const int monthBills = option(argc, argv, "--month-bills", 3000);
    const int lines = option(argc, argv, "--lines", 200000);
    const int products = option(argc, argv, "--products", 20000);
    const int repeat = option(argc, argv, "--repeat", 20);
    const QString shot = textOption(argc, argv, "--shot");
    const QString month = QDate::currentDate().toString("yyyy/MM");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, bills, lines, monthBills, month}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    TFormTovraBill window(host);
    window.resize(1260, 740);
    if (!window.startUp())
        return 1;
    window.show();
    QCoreApplication::processEvents();
    bill::BillForm& form = window.form();
    db::Connection& conn2 = form.connections().conn2();
    const bill::BillScope scope = form.monthReports().scope();
    if (!scope.isMonth()) {
        std::fprintf(stderr, "the list does not hold the month\n");
        return 1;
    }

    // The window's first summary reads the category names besides the aggregates.
    bill::MonthSummary summary;
    auto t0 = Clock::now();
    bill::MonthFigures figures = summary.read(conn2, scope);
    const double first = msSince(t0);

    QList<QByteArray> statements;
    for (const QString& sql : {bill::MonthSummary::byDayAndProviderStatement(),
                               bill::MonthSummary::byCategoryStatement(), bill::MonthSummary::biggestStatement()})
        statements.append(bareText(sql));
    BareAggregates floor(database.params(), statements, month);

    double bestSummary = 1e300, bestFloor = 1e300;
    int floorRows = 0;
    for (int r = 0; r < repeat; ++r) {
        t0 = Clock::now();
        figures = summary.read(conn2, scope);
        bestSummary = std::min(bestSummary, msSince(t0));

        t0 = Clock::now();
        floorRows = floor.run();
        bestFloor = std::min(bestFloor, msSince(t0));
    }

    // The page: built from the figures, then painted as the screen would show it.
    double bestBuild = 1e300, bestPaint = 1e300;
    QPixmap picture;
    for (int r = 0; r < std::max(1, repeat / 4); ++r) {
        t0 = Clock::now();
        MonthSummaryWindow page(
            &window, [](const QString&) {}, QStringLiteral("#,#0"));
        page.setFigures(figures);
        page.show();
        QCoreApplication::processEvents();
        bestBuild = std::min(bestBuild, msSince(t0));
        t0 = Clock::now();
        picture = page.grab();
        bestPaint = std::min(bestPaint, msSince(t0));
    }
    if (!shot.isEmpty())
        picture.save(shot);

    // The month's lines to a file, as the clerk's export writes them.
    SilentUi silent;
    double exportTimes[2] = {0, 0};
    int exported = 0;
    const char* suffixes[2] = {"xlsx", "csv"};
    for (int f = 0; f < 2; ++f) {
        t0 = Clock::now();
        exported = bill::exportBillLines(conn2, scope, form.records().CDS_InstorageSub,
                                         dir.filePath(QStringLiteral("lines.") + QLatin1String(suffixes[f])), silent)
                       .rows;
        exportTimes[f] = msSince(t0);
    }

    std::printf("month %s: %d bills, %d lines, %lld providers, %lld categories; floor rows %d\n", qPrintable(month),
                figures.bills, figures.lines, static_cast<long long>(figures.providers.size()),
                static_cast<long long>(figures.categories.size()), floorRows);
    std::printf("time first_summary: %.3f ms\n", first);
    std::printf("time summary: %.3f ms\n", bestSummary);
    std::printf("time floor: %.3f ms\n", bestFloor);
    std::printf("time page_build: %.3f ms\n", bestBuild);
    std::printf("time page_paint: %.3f ms\n", bestPaint);
    std::printf("time export_lines_xlsx: %.1f ms (%d lines)\n", exportTimes[0], exported);
    std::printf("time export_lines_csv: %.1f ms\n", exportTimes[1]);
    std::printf("ratio summary_vs_floor: %.3f\n", bestSummary / bestFloor);
    return 0;
}
