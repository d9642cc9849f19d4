// tovra-admin's commands for a shared database: the clerk's account and its rights, a host
// folder's connection file, and each clerk's own user id.
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "admin_commands.h"
#include "admin_login.h"
#include "module_tables.h"
#include "platform/db/connection.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

namespace tovra::admin {

namespace {

// Handles the commands that set up clerks, some working on the database and others on files in a
// host folder. create-clerk and grant-clerk share one path: the options are taken out of the
// argument list, the connection is opened, the account is made if asked for, and then the rights
// are set. write-connection and set-userid touch just the host folder's ini files and never
// connect, so a wrong password or an unknown user id is not noticed there. The list of module
// tables drives both the printed rights and the table count in the closing message.
void clerkUsage()
{
    std::fputs("usage: tovra-admin create-clerk DATABASE [--clerk NAME] --clerk-password-file FILE [login]\n"
               "       tovra-admin grant-clerk DATABASE [--clerk NAME] [login]\n"
               "       tovra-admin write-connection HOSTFOLDER DATABASE [--clerk NAME] --clerk-password-file FILE\n"
               "       tovra-admin set-userid HOSTFOLDER USERID [--storeid STOREID]\n"
               "create-clerk makes the clerks' account on the server (default TOVRA) or sets its password,\n"
               "then gives it the rights the module needs, as grant-clerk does: SELECT on the module's\n"
               "tables, and only the writes its statements make (tovra-admin rights lists them). Every\n"
               "other right the account had is taken back.\n"
               "write-connection writes HOSTFOLDER/dbconnections.ini, readable by its owner only, naming\n"
               "DATABASE and the clerk's account; every other line of the file stays.\n"
               "set-userid writes the clerk's own EMPLOYEE_ID (and store) into HOSTFOLDER/Corvane.ini:\n"
               "each clerk's machine needs its own.\n",
               stdout);
    std::fputs(kLoginHelp, stdout);
}

// A password as an SQL text literal: account statements take no parameters.
bool passwordLiteral(const QString& password, QString* literal, QString* error)
{
    // Control characters are refused rather than escaped. Any quote in the password is then
    // doubled and the whole put in quotes, so o'neil becomes 'o''neil' and the quote cannot end
    // the literal early.
    for (const QChar c : password)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            *error = QStringLiteral("the clerk's password may not hold control characters");
            return false;
        }
    *literal = QLatin1Char('\'') + QString(password).replace(QLatin1Char('\''), QLatin1String("''")) +
        QLatin1Char('\'');
    return true;
}

// Runs the statements in the order they are given. The first one that fails throws DbError and the
// rest are not run, which createOrGrant reports.
void grantRights(db::Connection& c, const QString& clerk)
{
    for (const QString& sql : grantStatements(clerk))
        c.execute(sql);
}

// Takes args by value because the parsing helpers remove what they recognise from the list.
int createOrGrant(const QString& command, QStringList args)
{
    db::ConnectionParams params;
    QString clerk, clerkPassword, error;
    const bool create = command == QLatin1String("create-clerk");
    // The order matters: options are taken out first so that the database name is left, and
    // checkLoginGiven comes last because it needs params.database filled in. The chain stops at
    // the first failure, so error describes that one.
    if (!takeLogin(args, &params, &error) || !takeClerk(args, create, &clerk, &clerkPassword, &error) ||
        !takeDatabase(args, command, &params.database, &error) || !checkLoginGiven(params, &error)) {
        fail(error);
        clerkUsage();
        return 2;
    }
    // Whatever the helpers left behind is a mistyped or surplus argument. It stops the command
    // before the server is contacted.
    if (!args.isEmpty()) {
        fail(QStringLiteral("unexpected argument %1").arg(args.first()));
        return 2;
    }
    QString literal;
    if (create && !passwordLiteral(clerkPassword, &literal, &error))
        return fail(error);
    try {
        db::Connection c(params);
        c.open();
        if (create) {
            // CREATE OR ALTER works whether or not the account exists, so running the command
            // again sets a new password. Both values are filled in by one arg() call, so a
            // password containing "%1" is not changed.
            c.execute(QStringLiteral("CREATE OR ALTER USER %1 PASSWORD %2").arg(clerk, literal));
            // Overwrites this copy of the password, as nothing below reads it again.
            literal.fill(QLatin1Char(' '));
            std::printf("account %s ready on the server of %s\n", qPrintable(clerk), qPrintable(params.database));
        }
        // Runs for both commands, and after the account statement, since create-clerk may only
        // just have made the account that receives the rights.
        grantRights(c, clerk);
    } catch (const db::DbError& e) {
        // The server's text may quote the statement: never the one with the password.
        if (create && e.message().contains(clerkPassword))
            return fail(QStringLiteral("the server refused the account %1").arg(clerk));
        return fail(e.message());
    }
    std::printf("rights of %s on %d tables set in %s (see tovra-admin rights)\n", qPrintable(clerk),
                int(moduleTables().size()), qPrintable(params.database));
    return 0;
}

int writeConnection(QStringList args)
{
    QString clerk, clerkPassword, error;
    if (!takeClerk(args, true, &clerk, &clerkPassword, &error)) {
        fail(error);
        clerkUsage();
        return 2;
    }
    // With the clerk options already taken out, exactly two arguments must remain. The test for a
    // leading dash catches a misspelt option that would otherwise pass for a folder or a database.
    if (args.size() != 2 || args[0].startsWith(QLatin1String("-")) || args[1].startsWith(QLatin1String("-"))) {
        fail(QStringLiteral("write-connection needs HOSTFOLDER and DATABASE"));
        clerkUsage();
        return 2;
    }
    const QString folder = args[0];
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(folder));
    const QString ini = QDir(folder).filePath(QString::fromLatin1(db::kConnectionFileName));
    try {
        // The values go in by position: database, user, password.
        db::saveConnectionParams(ini, {args[1], clerk, clerkPassword});
    } catch (const db::DbError& e) {
        return fail(e.message());
    }
    std::printf("wrote %s: [%s] Database=%s User_Name=%s (readable by its owner only)\n", qPrintable(ini),
                db::kConnectionName, qPrintable(args[1]), qPrintable(clerk));
    return 0;
}

int setUserid(QStringList args)
{
    QString store, error;
    if (!takeOption(args, QStringLiteral("--storeid"), &store, &error) || args.size() != 2 ||
        args[0].startsWith(QLatin1String("-")) || args[1].startsWith(QLatin1String("-"))) {
        // takeOption fills error when it fails. If error is empty, the number or form of the
        // remaining arguments was wrong, so a general message is used.
        fail(error.isEmpty() ? QStringLiteral("set-userid needs HOSTFOLDER and USERID") : error);
        clerkUsage();
        return 2;
    }
    if (!QFileInfo(args[0]).isDir())
        return fail(QStringLiteral("%1 is not a folder").arg(args[0]));
    const QString ini = QDir(args[0]).filePath(QStringLiteral("Corvane.ini"));
    try {
        files::IniFile file;
        file.load(ini);
        // The section name is spelled "privite" here and in the check command that reads it back,
        // so the two must be changed together or not at all.
        file.setValue(QStringLiteral("privite"), QStringLiteral("userid"), args[1]);
        // Without --storeid no store value is set, so a clerk's id can be changed on its own.
        if (!store.isEmpty())
            file.setValue(QStringLiteral("privite"), QStringLiteral("storeid"), store);
        file.save();
    } catch (const files::Error& e) {
        return fail(e.message());
    }
    // The temporary string behind qPrintable lives until the end of the whole statement, so the
    // pointer is still valid while printf runs.
    std::printf("%s: userid=%s%s\n", qPrintable(ini), qPrintable(args[1]),
                store.isEmpty() ? "" : qPrintable(QStringLiteral(" storeid=") + store));
    return 0;
}

// Needs no connection, as it prints what the module requires and not what an account holds. Column
// rights are added in the same form as in the check report.
void printRights()
{
    for (const ModuleTable& t : moduleTables()) {
        QString rights = t.privileges;
        if (!t.updateColumns.isEmpty())
            rights += QStringLiteral(", UPDATE (%1)").arg(t.updateColumns.join(QStringLiteral(", ")));
        std::printf("%-18s %s\n", qPrintable(t.name), qPrintable(rights));
    }
}

}  // namespace

int runClerkCommand(const QString& command, const QStringList& args)
{
    // Looked for anywhere in the arguments and before the command is chosen, so adding --help to a
    // complete command does nothing but print the help.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        clerkUsage();
        return 0;
    }
    if (command == QLatin1String("create-clerk") || command == QLatin1String("grant-clerk"))
        return createOrGrant(command, args);
    if (command == QLatin1String("write-connection"))
        return writeConnection(args);
    if (command == QLatin1String("set-userid"))
        return setUserid(args);
    if (command == QLatin1String("rights")) {
        printRights();
        return 0;
    }
    return fail(QStringLiteral("unknown command %1").arg(command));
}

}  // namespace tovra::admin
