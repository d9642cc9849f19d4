// tovra-admin's database commands: init-db, seed-demo, seed-large.
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "admin_commands.h"
#include "admin_login.h"
#include "platform/db/connection.h"

namespace tovra::admin {

namespace {

using db::Connection;
using db::ConnectionParams;
using db::DbError;

// Creates databases and fills them by running SQL scripts. The entry point parses the options into
// one structure, finds the scripts the command needs and then connects, so a wrong option or an
// absent script is reported before the database is touched. A DbError from the script search or
// from the database ends in the same handler, which prints it and gives the exit code. Creating a
// database has one more rule: if the schema script fails, the new database is dropped again.
void dbUsage()
{
    std::fputs("usage: tovra-admin init-db DATABASE [--user NAME] [--password-file FILE]\n"
               "       tovra-admin seed-demo DATABASE [--user NAME] [--password-file FILE]\n"
               "       tovra-admin seed-large DATABASE [--products N] [--bills N] [--lines N]\n"
               "                                       [--month-bills N] [--user NAME] [--password-file FILE]\n"
               "DATABASE is a file path (embedded engine) or host[/port]:path (a Firebird server).\n"
               "For a server the user and password come from ISC_USER and ISC_PASSWORD, or from\n"
               "--user and --password-file (the first line of the file). A password is never taken\n"
               "from the command line.\n"
               "seed-large: N products, N bills of which N fall in the current month, N lines in all\n"
               "(defaults 200000, 100000, 2000, 300000).\n"
               "Scripts (schema.sql, seed_demo.sql, demo_receiving.sql, seed_large.sql) are looked for in db/\n"
               "beside the program, then in ../share/tovra/db/ beside it, then in the source tree it was\n"
               "built from. seed-demo runs demo_receiving.sql after seed_demo.sql.\n",
               stdout);
}

// Where the SQL scripts are: an installed copy beside the program wins over the source tree.
QString findScript(const QString& name)
{
    const QDir exe(QCoreApplication::applicationDirPath());
    // Tried in this order, and the first folder that holds the file wins. The search is made for
    // each script separately, so two scripts of one command may come from different folders. The
    // last entry is a path fixed when the program was built.
    const QStringList dirs = {exe.filePath(QStringLiteral("db")), exe.filePath(QStringLiteral("../share/tovra/db")),
                              QStringLiteral(TOVRA_SOURCE_DIR "/db")};
    for (const QString& d : dirs) {
        const QString p = QDir(d).filePath(name);
        if (QFileInfo::exists(p))
            return QDir::cleanPath(p);
    }
    throw DbError(QStringLiteral("cannot find %1 (looked in %2)").arg(name, dirs.join(QStringLiteral(", "))));
}

// What the command line and the environment gave: where and how to connect, and for seed-large how
// much to create.
struct Options {
    ConnectionParams params;
    // The keys are the option names with their dashes. For the other commands the map stays empty,
    // so --products is then refused as an unknown option.
    QMap<QString, int> counts;  // seed-large
};

bool parse(const QString& command, QStringList args, Options* o, QString* error)
{
    // The environment is read first, so that --user and --password-file can replace its values
    // below.
    o->params.user = qEnvironmentVariable("ISC_USER");
    o->params.password = qEnvironmentVariable("ISC_PASSWORD");
    if (command == QLatin1String("seed-large"))
        o->counts = {{QStringLiteral("--products"), 200000},
                     {QStringLiteral("--bills"), 100000},
                     {QStringLiteral("--month-bills"), 2000},
                     {QStringLiteral("--lines"), 300000}};
    // An error text that is no longer empty is the sign of failure inside this loop, so the caller
    // must pass in an empty string.
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        // Takes the next argument whatever it looks like, even if it starts with dashes. When
        // there is none it sets the error and returns an empty string, so each use must be
        // followed by a test of the error.
        auto value = [&]() -> QString {
            if (args.isEmpty()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return {};
            }
            return args.takeFirst();
        };
        if (a == QLatin1String("--user")) {
            o->params.user = value();
        } else if (a == QLatin1String("--password-file")) {
            const QString path = value();
            QFile f(path);
            // Tested before the file is opened. Otherwise a missing value would be reported as an
            // unreadable file with an empty name.
            if (!error->isEmpty())
                return false;
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("cannot read the password file %1").arg(path);
                return false;
            }
            // Uses the first line and removes just its line end, so "abc\r\n" gives "abc" while
            // blanks at either end stay part of the password. An empty file gives an empty
            // password.
            QByteArray line = f.readLine();
            while (line.endsWith('\n') || line.endsWith('\r'))
                line.chop(1);
            o->params.password = QString::fromUtf8(line);
        } else if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password="))) {
            *error = QStringLiteral("a password on the command line is visible to every user of the machine; "
                                    "use --password-file or ISC_PASSWORD");
            return false;
        } else if (o->counts.contains(a)) {
            bool ok = false;
            const int n = value().toInt(&ok);
            // Comes before the number test, because an empty string is not a number either and the
            // message about the missing value would be overwritten.
            if (!error->isEmpty())
                return false;
            if (!ok || n < 0) {
                *error = QStringLiteral("%1 needs a whole number of 0 or more").arg(a);
                return false;
            }
            o->counts[a] = n;
        } else if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else if (o->params.database.isEmpty()) {
            // The first argument that is not an option is the database, and a second one is an
            // error.
            o->params.database = a;
        } else {
            *error = QStringLiteral("unexpected argument %1").arg(a);
            return false;
        }
        if (!error->isEmpty())
            return false;
    }
    if (o->params.database.isEmpty()) {
        *error = QStringLiteral("%1 needs a DATABASE").arg(command);
        return false;
    }
    // A local path is made absolute so that it does not depend on the folder the program was
    // started in. A host:path name belongs to the server and must stay as typed.
    if (!o->params.isRemote())
        o->params.database = QFileInfo(o->params.database).absoluteFilePath();
    return checkLoginGiven(o->params, error);
}

}  // namespace

int runDbCommand(const QString& command, const QStringList& args)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        dbUsage();
        return 0;
    }
    Options o;
    QString error;
    if (!parse(command, args, &o, &error)) {
        fail(error);
        dbUsage();
        return 2;
    }
    try {
        if (command == QLatin1String("init-db")) {
            // Looked up before the database is created, so a missing schema file does not leave an
            // empty database behind.
            const QString schema = findScript(QStringLiteral("schema.sql"));
            // Creates the missing parent folders of a local database. On a server the path is not
            // on this machine, so nothing is made.
            if (!o.params.isRemote())
                QDir().mkpath(QFileInfo(o.params.database).absolutePath());
            Connection::createDatabase(o.params);
            Connection c(o.params);
            c.open();
            try {
                c.runScript(schema);
            } catch (const DbError&) {
                // Half a schema is no use to anyone; leave the name free for the next try.
                try {
                    // An error while dropping is swallowed, because the reason the schema failed
                    // is the one worth reporting.
                    c.dropDatabase();
                } catch (const DbError&) {
                }
                // Throws the schema script's error again, even if the drop failed too, so the
                // outer handler prints the original cause.
                throw;
            }
            std::printf("created %s from %s\n", qPrintable(o.params.database), qPrintable(schema));
        } else if (command == QLatin1String("seed-demo")) {
            // Both scripts are located before connecting, so if the second is missing the first
            // has not yet changed anything.
            const QString script = findScript(QStringLiteral("seed_demo.sql"));
            // The demo plays the ERP that keeps the orders' received quantities as well.
            const QString receiving = findScript(QStringLiteral("demo_receiving.sql"));
            Connection c(o.params);
            c.open();
            c.runScript(script);
            c.runScript(receiving);
            std::printf("seeded %s from %s and %s\n", qPrintable(o.params.database), qPrintable(script),
                        qPrintable(receiving));
        } else if (command == QLatin1String("seed-large")) {
            const QString script = findScript(QStringLiteral("seed_large.sql"));
            // The script takes its inputs by name or, written with "?", in this order.
            const QVariant products = o.counts.value(QStringLiteral("--products"));
            const QVariant bills = o.counts.value(QStringLiteral("--bills"));
            const QVariant lines = o.counts.value(QStringLiteral("--lines"));
            const QVariant monthBills = o.counts.value(QStringLiteral("--month-bills"));
            // Year and month in this machine's time, for example 2024/03 on any day of March 2024.
            const QVariant month = QDate::currentDate().toString(QStringLiteral("yyyy/MM"));
            // MONTH and BILL_MONTH carry the same value, so a script may use either name. The
            // positional list further down holds the month once, as its fifth value, and its order
            // must match the script's question marks.
            const QVariantMap named = {
                {QStringLiteral("PRODUCTS"), products}, {QStringLiteral("BILLS"), bills},
                {QStringLiteral("LINES"), lines},       {QStringLiteral("MONTH_BILLS"), monthBills},
                {QStringLiteral("MONTH"), month},       {QStringLiteral("BILL_MONTH"), month}};
            Connection c(o.params);
            c.open();
            c.runScript(script, named, {products, bills, lines, monthBills, month});
            std::printf("seeded %s from %s\n", qPrintable(o.params.database), qPrintable(script));
        } else {
            // The command name is tested after parsing, so an unknown command with a wrong command
            // line gets the parsing error first.
            return fail(QStringLiteral("unknown command %1").arg(command));
        }
    } catch (const DbError& e) {
        return fail(e.message());
    }
    return 0;
}

}  // namespace tovra::admin
