// Saves bills into the database given on the command line, one after another, until killed.
// Each bill's header says how many lines it was sent with (NOTE "n=<count>") and their sum
// (TOTAL_AMT), so that whoever kills this process can check that no bill was half-written.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

#include "bill/bill_records.h"
#include "bill/bill_save.h"
#include "platform/db/connection.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: crash_saver DATABASE RUN\n", stderr);
        return 2;
    }
    using namespace tovra;
    db::Connection conn({QString::fromLocal8Bit(argv[1]), {}, {}});
    conn.open();
    const QString run = QString::fromLatin1(argv[2]);
    QRandomGenerator rnd(quint32(run.toUInt() * 7919 + 17));
    bill::BillRecords r;
    for (int bill = 0;; ++bill) {
        RecordSet& head = r.CDS_Instorage;
        RecordSet& lines = r.CDS_InstorageSub;
        head.close();
        lines.close();
        head.open();
        lines.open();
        // Every few bills, one is saved again over itself with other lines.
        const int number = bill % 4 == 3 ? bill - 1 : bill;
        const QString id = QStringLiteral("R%1-%2").arg(run).arg(number, 4, 10, QLatin1Char('0'));
        const int count = 1 + int(rnd.bounded(60));
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            lines.append();
            lines.setValue("MASTERBILLID", id);
            lines.setValue("KEYINTIME", QStringLiteral("k%1").arg(i, 4, 10, QLatin1Char('0')));
            lines.setValue("PROD_ID", QStringLiteral("P%1").arg(i));
            lines.setValue("AMT", double(i + 1));
            lines.post();
            sum += i + 1;
        }
        head.append();
        head.setValue("MASTERBILLID", id);
        head.setValue("BILL_DATE", "2026/12/22");
        head.setValue("NOTE", QStringLiteral("n=%1").arg(count));
        head.setValue("TOTAL_AMT", sum);
        bill::saveBill(conn, head, lines, {});
        head.post();
        std::printf("saved %s\n", qPrintable(id));
        std::fflush(stdout);
    }
}
