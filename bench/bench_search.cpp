// Finding a bill among 100,000: the bill-number search (the bill and its lines shown) and the
// line search for a product code across every bill's lines, each against its floor, the same
// statements issued bare on a connection of their own (for the bill-number search: the bill, its
// lines and the four lookups of the header display it moved to). The plans go to stderr.
//
//   bench_search [--bills N] [--lines N] [--products N] [--repeat N]
#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "bill/bill_connections.h"
#include "bill/bill_form.h"
#include "dialogs/lookup_dialog.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_ui.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

namespace {

const QString kBill = QStringLiteral("select * from TOVRA_MASTER where masterbillid = :masterbillid");
const QString kLines = QStringLiteral("select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");
// What the window shows of a bill it moved to: the header display's lookups.
const QString kProject = QStringLiteral("select PROJ_NAME from PROJ_ITEM where PROJ_ID = :PROJ_ID");
const QString kDepartment = QStringLiteral("select DEP_NAME from ACC_DEPART where DEP_NO = :DEP_NO");
const QString kVoucher = QStringLiteral(
    "select masterbillid, REMARK, chg_date, DEP_NO from ACC_MAIN where SOURCE_ID = :SOURCE_ID and SOURCE_FLAG = 'F'");
const QString kCloseDay = QStringLiteral("select CLOSE_ACCDATE from PROVIDER where PROVIDER_ID = :PROVIDER_ID");

int drain(db::Statement& s, int limit = 1 << 30)
{
    int n = 0;
    while (n < limit && s.next())
        ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int bills = option(argc, argv, "--bills", 100000);
    const int lines = option(argc, argv, "--lines", 300000);
    const int products = option(argc, argv, "--products", 20000);
    const int repeat = option(argc, argv, "--repeat", 5);
    const QString month = QDate::currentDate().toString("yyyy/MM");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    if (!bench::prepareBulkHost(database, host, {products, bills, lines, bills / 13, month}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    ScriptedUi ui;
    test::ScriptedDialogs dialogs;
    bill::BillConnections connections = bill::BillConnections::fromHostFolder(host);
    bill::BillForm form(host, ui, connections);
    form.setDialogs(&dialogs);
    form.FormCreate();
    if (!form.FormShow())
        return 1;

    db::Connection bare = database.connect();
    // A bill of an earlier month, and a code its lines hold: neither is in the month list.
    const QString billId =
        bare.selectValue("select first 1 skip 1000 MASTERBILLID from TOVRA_MASTER order by MASTERBILLID").toString();
    const QString code = bare.selectValue("select first 1 TEMPPRODID from TOVRA_SUB where MASTERBILLID = :ID",
                                          {{"ID", billId}})
                             .toString();
    {
        db::Statement s = bare.prepare(kBill);
        std::fprintf(stderr, "plan bill-number search: %s\n", qPrintable(s.plan()));
    }

    // ---- the bill-number search: the prompt answered with the number, the bill and its lines shown
    // Its floor: the same statements bare, the bill, its lines and the header display's lookups.
    double bestSearch = 1e300, bestSearchFloor = 1e300;
    quint64 sent = 0;
    for (int r = 0; r < repeat; ++r) {
        // From the month list each time, so that every lookup of the display has a new key.
        form.command("N5");
        ui.answer(billId);
        const quint64 q0 = connections.conn1().executedCount();
        auto t0 = Clock::now();
        form.command("SpeedButton3");
        bestSearch = std::min(bestSearch, msSince(t0));
        sent = connections.conn1().executedCount() - q0;
        if (form.records().CDS_Instorage.recordCount() != 1) {
            std::fprintf(stderr, "the search did not find %s\n", qPrintable(billId));
            return 1;
        }
        db::Statement head = bare.prepare(kBill);
        db::Statement sub = bare.prepare(kLines);
        db::Statement project = bare.prepare(kProject), department = bare.prepare(kDepartment),
                      voucher = bare.prepare(kVoucher), closeDay = bare.prepare(kCloseDay);
        t0 = Clock::now();
        head.bind("masterbillid", billId);
        head.execute();
        head.next();
        const QVariantMap row = head.row();
        drain(head);
        sub.bind("MASTERBILLID", billId);
        sub.execute();
        drain(sub);
        project.bind("PROJ_ID", row.value("PROJ_ID"));
        project.execute();
        drain(project);
        department.bind("DEP_NO", row.value("DEP_NO"));
        department.execute();
        drain(department);
        voucher.bind("SOURCE_ID", billId);
        voucher.execute();
        drain(voucher);
        closeDay.bind("PROVIDER_ID", row.value("PROVIDER_ID"));
        closeDay.execute();
        drain(closeDay);
        bestSearchFloor = std::min(bestSearchFloor, msSince(t0));
    }

    // ---- the line search: "子檔查詢", the code searched exactly in TEMPPRODID
    double bestLine = 1e300, bestLineFloor = 1e300;
    dialogs::LastSearch last;
    int found = 0;
    for (int r = 0; r < repeat; ++r) {
        double took = 0;
        dialogs.lookup = [&](dialogs::LookupDialog& d) {
            d.open();
            d.setFieldChoice(int(d.fieldNames().indexOf("TEMPPRODID")));
            d.setMatchMode(dialogs::MatchMode::Exact);
            d.setSearchText(code);
            const auto t0 = Clock::now();
            d.search();
            took = msSince(t0);
            found = d.CDS_Query.rowCount();
            last = d.lastSearch();
            d.cancel();
            return false;
        };
        form.command("N13");
        bestLine = std::min(bestLine, took);
        db::Statement s = bare.prepare(last.sql);
        const auto t0 = Clock::now();
        s.bindAll(last.params);
        s.execute();
        drain(s, 100);  // the dialog reads its first packet of 100
        bestLineFloor = std::min(bestLineFloor, msSince(t0));
        if (r == 0)
            std::fprintf(stderr, "plan line search: %s\n", qPrintable(s.plan()));
    }
    std::printf("bills: %d, lines: %d; bill %s; code %s found in %d lines\n", bills, lines, qPrintable(billId),
                qPrintable(code), found);
    std::printf("statements of a bill-number search: %llu (the floor issues 6)\n",
                static_cast<unsigned long long>(sent));
    std::printf("time bill_number_search: %.3f ms\n", bestSearch);
    std::printf("time bill_number_bare: %.3f ms\n", bestSearchFloor);
    std::printf("time line_search: %.3f ms\n", bestLine);
    std::printf("time line_search_bare: %.3f ms\n", bestLineFloor);
    std::printf("ratio bill_number_search: %.3f\n", bestSearch / bestSearchFloor);
    std::printf("ratio line_search: %.3f\n", bestLine / bestLineFloor);
    return 0;
}
