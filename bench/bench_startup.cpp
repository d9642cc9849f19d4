// From ShowMdiForm to the first bill shown, on a large database, against its floor: what the
// window asks of the database to show its first bill, on the engine's object API, and one plain
// repaint of a grid of the line grid's size and columns showing that bill's lines. As the
// window does, a worker attaches, prepares the four statements of every start and then attaches
// a second time and prepares the five of a save, while the first attachment reads the stock
// locations, the form's registration, the month list's first packet of 100 bills and the first
// bill's lines, every row held, each select in the attachment's read transaction: that is the
// first paint. The window then reads the header display's lookups (names, voucher, closing
// day); the floor does too, after its repaint, and both are timed to that moment as well.
// Also against the same with every bill of the month read, as a client without packets would.
//
//   bench_startup [--bills N] [--month-bills N] [--lines N] [--products N] [--repeat N]
#include <QApplication>
#include <QDate>
#include <QMainWindow>
#include <QMdiArea>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "bill/bill_fields.h"
#include "bill/bill_form.h"
#include "bill/bill_list.h"
#include "bill/bill_save.h"
#include "bill/ui/form_tovra_bill.h"
#include "plugin/host_link.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;
namespace bare = tovra::bench::bare;

namespace {

const QString kStockItems = QStringLiteral("SELECT STOCK_ID FROM STOCK_ITEM ORDER BY STOCK_ID");
const QString kFormData = QStringLiteral("select * from SYS_FORMDATA where Form_name = :Form_name");
const QString kRegisterForm = QStringLiteral(
    "insert into SYS_FORMDATA(Form_name, Form_caption, master_table) values(:Form_name, :Form_caption, "
    ":master_table)");
const QString kProject = QStringLiteral("select PROJ_NAME from PROJ_ITEM where PROJ_ID = :PROJ_ID");
const QString kDepartment = QStringLiteral("select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");
const QString kVoucher = QStringLiteral(
    "select masterbillid, REMARK, chg_date, DEP_NO from ACC_MAIN where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'F'");
const QString kCloseDay = QStringLiteral("select CLOSE_ACCDATE from PROVIDER where PROVIDER_ID = :PROVIDER_ID");

// A lookup of the header display, prepared at its first use as the window prepares it.
void lookup(bare::Attachment& a, const QString& sql, const char* param, const QByteArray& key)
{
    if (key.isEmpty())
        return;  // an empty key asks nothing
    bare::Statement s(a, sql);
    s.setText(param, key);
    s.open();
    s.fetch();
    s.close();
}

// What one start leaves, freed after the clock stops as the window's are when it closes.
struct Start {
    std::unique_ptr<bare::Attachment> first, second;
    std::vector<std::unique_ptr<bare::Statement>> prepared, save;
    bare::Rows stocks, list, lines;
    std::thread worker;
    ~Start()
    {
        if (worker.joinable())
            worker.join();
        prepared.clear();
        save.clear();
    }
};

// With wholeMonth, every bill of the month is read instead of the first packet.
struct StartTimes {
    double firstPaint = 1e300, withDisplay = 1e300;
    void keepBest(const StartTimes& t)
    {
        firstPaint = std::min(firstPaint, t.firstPaint);
        withDisplay = std::min(withDisplay, t.withDisplay);
    }
};

[[gnu::noinline]] StartTimes startFloorMs(const bare::Target& target, const QByteArray& month, bare::PlainGrid& grid,
                                          quint64* sentFirstPaint, quint64* sent, bool wholeMonth = false)
{
    Start s;
    const auto t0 = Clock::now();
    std::promise<void> firstReady;
    std::future<void> first = firstReady.get_future();
    s.worker = std::thread([&s, &target, &firstReady] {
        try {
            s.first = std::make_unique<bare::Attachment>(target);
            for (const QString& sql :
                 {kStockItems, kFormData, bill::BillList::monthBillsStatement(), bill::BillList::billLinesStatement()})
                s.prepared.push_back(std::make_unique<bare::Statement>(*s.first, sql));
            firstReady.set_value();
        } catch (...) {
            firstReady.set_exception(std::current_exception());
            return;
        }
        try {
            s.second = std::make_unique<bare::Attachment>(target);
            for (const QString& sql : bill::saveStatements())
                s.save.push_back(std::make_unique<bare::Statement>(*s.second, sql));
        } catch (const Firebird::FbException&) {
        }
    });
    first.get();
    bare::Attachment& a = *s.first;
    bare::Statement& stocks = *s.prepared[0];
    bare::Statement& formData = *s.prepared[1];
    bare::Statement& list = *s.prepared[2];
    bare::Statement& lines = *s.prepared[3];
    // The month's list goes into a record set a packet at a time; the bill's lines are read
    // whole, in a snapshot of their own.
    list.setBrowsing(true);

    stocks.fetchInto(s.stocks);
    formData.setText("FORM_NAME", QByteArray(bill::BillForm::kFormName));
    formData.open();
    const bool registered = formData.fetch() && !formData.text("FORM_NAME").isEmpty();
    formData.close();
    if (!registered) {
        bare::Statement add(a, kRegisterForm);
        add.setText("FORM_NAME", QByteArray(bill::BillForm::kFormName));
        add.setText("FORM_CAPTION", QStringLiteral("寄賣進貨作業"));
        add.setText("MASTER_TABLE", QByteArray("TOVRA_MASTER"));
        add.execute();
    }
    list.setText("BILL_DATE", month);
    list.fetchInto(s.list, wholeMonth ? INT_MAX : 100);
    const unsigned char* bill = s.list.count() > 0 ? s.list.row(0) : nullptr;
    if (bill) {
        lines.setText("MASTERBILLID", list.text(bill, list.columnIndex("MASTERBILLID")));
        lines.fetchInto(s.lines);
    }
    grid.repaint(lines, s.lines);
    StartTimes t;
    t.firstPaint = msSince(t0);
    *sentFirstPaint = a.executed;
    if (bill) {
        lookup(a, kProject, "PROJ_ID", list.text(bill, list.columnIndex("PROJ_ID")));
        lookup(a, kDepartment, "DEP_NO", list.text(bill, list.columnIndex("DEP_NO")));
        lookup(a, kVoucher, "SOURCE_ID", list.text(bill, list.columnIndex("MASTERBILLID")));
        lookup(a, kCloseDay, "PROVIDER_ID", list.text(bill, list.columnIndex("PROVIDER_ID")));
    }
    t.withDisplay = msSince(t0);
    *sent = a.executed;
    QCoreApplication::processEvents();
    grid.clear();
    return t;
}

int run(QApplication& app, int argc, char** argv)
{
    const int bills = option(argc, argv, "--bills", 100000);
    const int monthBills = option(argc, argv, "--month-bills", 3000);
    const int lines = option(argc, argv, "--lines", 300000);
    const int products = option(argc, argv, "--products", 20000);
    const int repeat = option(argc, argv, "--repeat", 15);
    const QString month = QDate::currentDate().toString("yyyy/MM");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, bills, lines, monthBills, month}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;
    db::Connection count = database.connect();
    const int listed =
        count.selectValue("select count(*) from TOVRA_MASTER where BILL_DATE starting with :M", {{"M", month}}).toInt();
    count.close();

    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    main.resize(1280, 800);
    main.show();
    plugin::HostLink link([&](QWidget* parent) { return new TFormTovraBill(host, parent); });

    // One start off the record, for the size and columns of the window's line grid.
    link.showMdiForm(&app, nullptr, 1, &main);
    QCoreApplication::processEvents();
    const auto* shownGrid = main.findChild<QTableView*>(QStringLiteral("bsSkinDBGrid1"));
    if (!shownGrid)
        return 1;
    QStringList columns;
    std::vector<int> widths;
    for (const char* c : lineGridColumns()) {
        widths.push_back(shownGrid->columnWidth(int(columns.size())));
        columns << QString::fromLatin1(c);
    }
    bare::PlainGrid grid(columns, shownGrid->size(), widths);
    link.closeForm();
    QCoreApplication::processEvents();

    const bare::Target target = bench::bareTarget(database.params());
    const QByteArray bareMonth = month.toUtf8();
    StartTimes bestStart, bestFloor, bestWhole;
    quint64 sentPaint = 0, sent = 0, sentFloorPaint = 0, sentFloor = 0, sentWhole = 0, sentWholePaint = 0;
    for (int r = 0; r < repeat; ++r) {
        bestFloor.keepBest(startFloorMs(target, bareMonth, grid, &sentFloorPaint, &sentFloor));
        StartTimes t;
        const auto t0 = Clock::now();
        link.showMdiForm(&app, nullptr, 1, &main);
        QCoreApplication::processEvents();  // the first paint of the window and its first bill
        t.firstPaint = msSince(t0);
        auto* window = main.findChild<TFormTovraBill*>();
        if (window)
            sentPaint = window->form().connections().conn1().executedCount();
        // The header display, queued by the first paint.
        for (int turns = 0; window && window->form().browse().displayDue() && turns < 100; ++turns)
            QCoreApplication::processEvents();
        t.withDisplay = msSince(t0);
        if (window)
            sent = window->form().connections().conn1().executedCount();
        bestStart.keepBest(t);
        link.closeForm();
        QCoreApplication::processEvents();
    }
    // After every start: reading 3,000 bills would leave the caches cold for the next one.
    for (int r = 0; r < repeat; ++r)
        bestWhole.keepBest(startFloorMs(target, bareMonth, grid, &sentWholePaint, &sentWhole, true));
    const auto n = [](quint64 v) { return static_cast<unsigned long long>(v); };
    std::printf("bills in the month: %d of %d\n", listed, bills);
    std::printf("statements to the first paint: %llu (the floor's: %llu)\n", n(sentPaint), n(sentFloorPaint));
    std::printf("statements with the header display: %llu (the floor's: %llu)\n", n(sent), n(sentFloor));
    std::printf("time startup: %.1f ms, with the header display %.1f ms\n", bestStart.firstPaint,
                bestStart.withDisplay);
    std::printf("time floor: %.1f ms, with the header display %.1f ms\n", bestFloor.firstPaint, bestFloor.withDisplay);
    std::printf("time floor_whole_month: %.1f ms\n", bestWhole.firstPaint);
    std::printf("ratio startup_vs_whole_month: %.3f\n", bestStart.firstPaint / bestWhole.firstPaint);
    std::printf("ratio startup_vs_floor: %.3f\n", bestStart.firstPaint / bestFloor.firstPaint);
    std::printf("ratio startup_with_display_vs_floor: %.3f\n", bestStart.withDisplay / bestFloor.withDisplay);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return run(app, argc, argv);
    } catch (const Firebird::FbException& e) {
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(bench::bare::errorText(e)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_startup: %s\n", e.what());
    }
    return 1;
}
