// One clerk: posts N new bills of one date through the bill window's logic, as fast as it can.
// Standard input gives, one a line: the database, the user, the password (never on the command
// line), the bill date "YYYY/MM/DD", the number of bills and the clerk's tag. Each bill carries
// the tag in its NOTE and in every line's REMARK, so that a bill written over by another clerk
// shows. Prints the numbers it got; exits 1 with the clerk's messages when a post is refused.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "scenario/scanned_lines.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream in(stdin);
    tovra::db::ConnectionParams params;
    params.database = in.readLine();
    params.user = in.readLine();
    params.password = in.readLine();
    const QDate day = QDate::fromString(in.readLine(), "yyyy/MM/dd");
    const int bills = in.readLine().toInt();
    const QString tag = in.readLine();
    if (qEnvironmentVariableIsSet("CLERK_TRACE"))
        std::fprintf(stderr, "start %s %s\n", qPrintable(QTime::currentTime().toString("hh:mm:ss.zzz")),
                     qPrintable(tag));
    std::unique_ptr<tovra::test::BillHarness> owner;
    tovra::test::BillHarness* h = nullptr;
    try {
        owner = std::make_unique<tovra::test::BillHarness>(params);
        h = owner.get();
        h->setToday(day);
        h->create();
        if (!h->show())
            throw std::runtime_error("the window did not open");
        for (int i = 0; i < bills; ++i) {
            const bool ok = h->press("F5") && h->typeHeader("PROVIDER_ID", "P001") && h->typeHeader("NOTE", tag) &&
                tovra::test::scanLine(*h, "W0600", 24, 9) && h->typeCell("REMARK", tag) &&
                tovra::test::scanLine(*h, "A1001", 1 + i % 5, 980) && h->typeCell("REMARK", tag) && h->press("F8");
            if (!ok) {
                std::fprintf(stderr, "bill %d refused: %s\n", i, qPrintable(h->messages().join(" | ")));
                return 1;
            }
            std::printf("%s\n", qPrintable(h->header().field("MASTERBILLID").asString()));
            if (qEnvironmentVariableIsSet("CLERK_TRACE"))
                std::fprintf(stderr, "%s %s\n", qPrintable(QTime::currentTime().toString("hh:mm:ss.zzz")),
                             qPrintable(tag));
        }
    } catch (const std::exception& e) {
        // What the clerk was doing, for a failure that only shows now and then under load.
        std::fprintf(stderr, "%s\n", e.what());
        if (h) {
            tovra::RecordSet& l = h->lines();
            if (l.isActive() && l.currentRow() >= 0)
                std::fprintf(stderr, "line %d: TEMPPRODID '%s' PROD_ID '%s', state %d; messages: %s\n", l.currentRow(),
                             qPrintable(l.value("TEMPPRODID").toString()), qPrintable(l.value("PROD_ID").toString()),
                             int(l.state()), qPrintable(h->messages().join(" | ")));
        }
        return 1;
    }
    return 0;
}
