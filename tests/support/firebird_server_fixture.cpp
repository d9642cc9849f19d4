// tovra-test-server start|stop FILE: the CTest fixture that gives a whole test run one Firebird
// server (see support/firebird_server.h). Without the server program and no way to install it,
// start succeeds without a server, so that the tests skip as they do when run by hand.
#include <QCoreApplication>
#include <cstdio>

#include "support/firebird_server.h"

using tovra::test::FirebirdServer;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != QLatin1String("start") && args[1] != QLatin1String("stop"))) {
        std::fprintf(stderr, "usage: tovra-test-server start|stop FILE\n");
        return 2;
    }
    QString why;
    if (args[1] == QLatin1String("stop")) {
        if (FirebirdServer::stopForRun(args[2], &why))
            return 0;
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    if (FirebirdServer::startForRun(args[2], &why)) {
        std::printf("a Firebird server for the run, written down in %s\n", qPrintable(args[2]));
        return 0;
    }
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return FirebirdServer::installed() ? 1 : 0;
}
