// tovra-admin: the shop's tool for the database and the host folder's data files.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "admin_commands.h"

static void usage()
{
    std::fputs("usage: tovra-admin COMMAND ...\n"
               "database:\n"
               "  init-db DATABASE                 create an empty database from the schema\n"
               "  seed-demo DATABASE               fill it with the demo data\n"
               "  seed-large DATABASE [options]    fill it with a large data set (see seed-large --help)\n"
               "client-dataset files (Power.dat, Corvane.dat):\n"
               "  cds dump FILE                    print fields and rows\n"
               "  cds new FILE --field NAME:TYPE[:WIDTH]...\n"
               "  cds set FILE ROW FIELD VALUE\n"
               "host folder:\n"
               "  set-delete-password HOSTFOLDER   the password asked before a reconciled bill is deleted,\n"
               "                                   read from the terminal or standard input\n"
               "DATABASE is a file path (embedded engine) or host[/port]:path (server).\n",
               stdout);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
        usage();
        return args.isEmpty() ? 2 : 0;
    }
    const QString cmd = args.takeFirst();
    if (cmd == "init-db" || cmd == "seed-demo" || cmd == "seed-large")
        return tovra::admin::runDbCommand(cmd, args);
    if (cmd == "cds")
        return tovra::admin::runCdsCommand(args);
    if (cmd == "set-delete-password")
        return tovra::admin::runSetDeletePassword(args);
    std::fprintf(stderr, "tovra-admin: unknown command '%s'\n", qPrintable(cmd));
    usage();
    return 2;
}
