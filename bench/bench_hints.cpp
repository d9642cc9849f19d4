// The mouse moving across the line grid of a bill of 100 lines, the quantity column selected:
// how many queries a move sends (none while the current line and the selected column stay the
// same), and what a move costs against its floor, a repaint of the same cell.
//
//   bench_hints [--moves N] [--lines N] [--repeat N]
#include <QApplication>
#include <QDate>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_support.h"
#include "bill/bill_form.h"
#include "bill/ui/form_tovra_bill.h"
#include "platform/widgets/db_grid.h"
#include "support/test_database.h"

using namespace tovra;
using tovra::bench::Clock;
using tovra::bench::msSince;
using tovra::bench::option;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int moves = option(argc, argv, "--moves", 1000);
    const int lines = option(argc, argv, "--lines", 100);
    const int repeat = option(argc, argv, "--repeat", 5);
    const QString month = QDate::currentDate().toString("yyyy/MM");

    QTemporaryDir dir;
    const QString host = dir.path() + "/";
    test::TestDatabase database(bench::schemaPath());
    // One bill this month, all its lines of products that exist.
    if (!bench::prepareBulkHost(database, host, {1000, 1, lines, 1, month}, bench::sourceDir(),
                                QStringLiteral(TOVRA_ADMIN_PATH)))
        return 1;

    TFormTovraBill window(host);
    window.resize(1260, 740);
    if (!window.startUp())
        return 1;
    window.show();
    QCoreApplication::processEvents();
    auto* grid = window.findChild<DbGrid*>("bsSkinDBGrid1");
    {
        // The bulk bill, among the demo's bills of the month.
        db::Connection c = database.connect();
        const QString id = c.selectValue("select first 1 MASTERBILLID from TOVRA_SUB group by MASTERBILLID "
                                         "having count(*) = :N",
                                         {{"N", lines}})
                               .toString();
        window.form().records().CDS_Instorage.locate("MASTERBILLID", id);
        QCoreApplication::processEvents();
    }
    RecordSet& sub = window.form().records().CDS_InstorageSub;
    if (!grid || sub.recordCount() != lines) {
        std::fprintf(stderr, "the bill has %d lines, not %d\n", sub.recordCount(), lines);
        return 1;
    }
    const int qtyColumn = grid->recordSetModel()->columnOfField("V_QTY");
    grid->setCurrentIndex(grid->model()->index(0, qtyColumn));
    QWidget* viewport = grid->viewport();
    db::Connection& conn1 = window.form().connections().conn1();

    // The pointer's path: down the rows of the quantity column and back, as many moves as asked.
    QVector<QPoint> path;
    for (int m = 0; m < moves; ++m) {
        const int row = (m / 10) % lines;
        const QRect cell = grid->visualRect(grid->model()->index(row, qtyColumn));
        const QPoint p = cell.isValid() ? cell.center() + QPoint(m % 10 - 5, 0) : QPoint(10 + m % 50, 10 + m % 100);
        path << p;
    }
    auto move = [&](const QPoint& p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(viewport->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
    };
    const QRect cell = grid->visualRect(grid->model()->index(0, qtyColumn));

    double bestMove = 1e300, bestRepaint = 1e300;
    quint64 queries = 0, queriesFirstMove = 0;
    for (int r = 0; r < repeat; ++r) {
        // A fresh start each round: another column, then back, so the first move asks again.
        grid->setCurrentIndex(grid->model()->index(0, qtyColumn - 1));
        move(path[0]);
        grid->setCurrentIndex(grid->model()->index(0, qtyColumn));
        const quint64 q0 = conn1.executedCount();
        auto t0 = Clock::now();
        for (const QPoint& p : path)
            move(p);
        bestMove = std::min(bestMove, msSince(t0) / moves);
        queries += conn1.executedCount() - q0;
        if (r == 0) {
            const quint64 q1 = conn1.executedCount();
            move(path[0]);
            queriesFirstMove = conn1.executedCount() - q1;
        }

        t0 = Clock::now();
        for (int m = 0; m < moves; ++m)
            viewport->repaint(cell);
        bestRepaint = std::min(bestRepaint, msSince(t0) / moves);
    }
    std::printf("moves: %d over %d lines, queries in all: %llu (%d rounds)\n", moves, lines,
                static_cast<unsigned long long>(queries), repeat);
    std::printf("queries of a move within the same cell: %llu\n", static_cast<unsigned long long>(queriesFirstMove));
    std::printf("time move: %.4f ms\n", bestMove);
    std::printf("time repaint_cell: %.4f ms\n", bestRepaint);
    std::printf("ratio queries_per_move: %.4f\n", double(queries) / (double(repeat) * moves));
    std::printf("ratio move_vs_repaint: %.3f\n", bestMove / bestRepaint);
    return 0;
}
