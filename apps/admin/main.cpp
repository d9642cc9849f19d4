// tovra-admin: the shop's tool for the database and the host folder's data files.
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <cstdio>

#include "admin_commands.h"
#include "admin_login.h"
#include "tovra_version.h"

// The text is written by hand, apart from the dispatch in main: a new command needs a line here as
// well as a branch there. It goes to standard output even when it follows an error.
static void usage()
{
    std::fputs("usage: tovra-admin COMMAND ...        (tovra-admin COMMAND --help for one command)\n"
               "database (DATABASE is a file path for the embedded engine or host[/port]:path on a server):\n"
               "  init-db DATABASE [login]           create an empty database from the schema\n"
               "  seed-demo DATABASE [login]         fill it with the demo data\n"
               "  seed-large DATABASE [options] [login]  fill it with a large data set\n"
               "  create-clerk DATABASE [--clerk NAME] --clerk-password-file FILE [login]\n"
               "                                     make the clerks' account (default TOVRA) on the server,\n"
               "                                     with the rights the module needs and no others\n"
               "  grant-clerk DATABASE [--clerk NAME] [login]\n"
               "                                     give an existing account exactly those rights\n"
               "  rights                             list the rights the clerks' account is given\n"
               "  check HOSTFOLDER | DATABASE [login]\n"
               "                                     attach as a clerk would and report server, character set,\n"
               "                                     tables and columns, rights and today's counter\n"
               "host folder:\n"
               "  write-connection HOSTFOLDER DATABASE [--clerk NAME] --clerk-password-file FILE\n"
               "                                     write its dbconnections.ini (readable by its owner only)\n"
               "  set-userid HOSTFOLDER USERID [--storeid STOREID]\n"
               "                                     the clerk of this machine (Corvane.ini [privite])\n"
               "  set-delete-password HOSTFOLDER     the password asked before a reconciled bill is deleted,\n"
               "                                     read from the terminal or standard input\n"
               "client-dataset files (Power.dat, Corvane.dat):\n"
               "  cds dump FILE                      print fields and rows\n"
               "  cds new FILE --field NAME:TYPE[:WIDTH]...\n"
               "  cds set FILE ROW FIELD VALUE\n"
               "  cds add-row FILE [FIELD=VALUE]...\n"
               "  --version                          the version of this tool\n",
               stdout);
    std::fputs(tovra::admin::kLoginHelp, stdout);
}

// The first word chooses the command and the rest goes to its function, whose return value becomes
// the exit code. For "tovra-admin check /srv/host", cmd is "check" and args holds just
// "/srv/host". Help and version return 0, a missing or unknown command 2.
int main(int argc, char** argv)
{
    // Must exist before app.arguments() is called below. The core application needs no display, so
    // the tool also runs on a bare server.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovra-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOVRA_VERSION));
    // The tool says what it does on its own output; the module's diagnostics (the connection
    // file read by check, for one) are for the windows' log.
    QLoggingCategory::setFilterRules(QStringLiteral("tovra.*=false"));
    QStringList args = app.arguments().mid(1);
    // isEmpty() has to be tested first, since args[0] on an empty list is out of range.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
        usage();
        // Asking for help succeeds; giving no command at all is a usage error, though both print
        // the same text.
        return args.isEmpty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::printf("tovra-admin %s\n", TOVRA_VERSION);
        return 0;
    }
    // The list cannot be empty here, as that case has returned above. A --help after the command
    // is left in args for the command's own function to answer.
    const QString cmd = args.takeFirst();
    // Functions that serve several commands are given cmd to tell them apart; the others get the
    // arguments alone. Names are compared exactly, so "Check" is unknown.
    if (cmd == "init-db" || cmd == "seed-demo" || cmd == "seed-large")
        return tovra::admin::runDbCommand(cmd, args);
    if (cmd == "create-clerk" || cmd == "grant-clerk" || cmd == "write-connection" || cmd == "set-userid" ||
        cmd == "rights")
        return tovra::admin::runClerkCommand(cmd, args);
    if (cmd == "check")
        return tovra::admin::runCheck(args);
    if (cmd == "cds")
        return tovra::admin::runCdsCommand(args);
    if (cmd == "set-delete-password")
        return tovra::admin::runSetDeletePassword(args);
    // The message goes to stderr, apart from the usage text on stdout, so it still shows when the
    // output is redirected.
    std::fprintf(stderr, "tovra-admin: unknown command '%s'\n", qPrintable(cmd));
    usage();
    return 2;
}
