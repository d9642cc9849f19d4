/*
 * Takes login, clerk and database arguments out of a command's argument list and turns them into
 * values or an error text. takeLogin and takeClerk remove the options they recognise from the
 * shared list, so takeDatabase has to run after them: an option still there counts as unknown.
 * checkLoginGiven then needs the database name in the params to tell a server from the embedded
 * engine. A step that fails returns false with *error set, which fail() can print and turn into
 * exit code 1.
 */
#include "admin_login.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "module_tables.h"

namespace tovra::admin {

const char* const kLoginHelp = "  login (a server): --user NAME --password-file FILE, or ISC_USER and ISC_PASSWORD;\n"
                               "  the password file's first line is the password. A password is never taken from the\n"
                               "  command line. The embedded engine needs no login.\n";

int fail(const QString& text)
{
    std::fprintf(stderr, "tovra-admin: %s\n", qPrintable(text));
    return 1;
}

// An absent option leaves *value untouched, so a caller can put a default there first. The name
// must be a word of its own: "--user=ANN" is not matched and stays in the list.
bool takeOption(QStringList& args, const QString& name, QString* value, QString* error)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return true;
    if (i + 1 >= args.size()) {
        *error = QStringLiteral("%1 needs a value").arg(name);
        return false;
    }
    *value = args.at(i + 1);
    // Name and value go together: with [shop.fdb, --user, ANN] i is 1 and [shop.fdb] remains. A
    // second --user would stay behind and be refused by takeDatabase.
    args.remove(i, 2);
    return true;
}

bool readPasswordFile(const QString& path, QString* password, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the password file %1").arg(path);
        return false;
    }
    QByteArray line = f.readLine();
    // readLine keeps the line ending, so "abcd\r\n" loses two characters here. Spaces stay, as
    // part of the password. An empty line still counts as success, and callers test for it.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromUtf8(line);
    return true;
}

namespace {

bool refusePasswordOnCommandLine(const QStringList& args, QString* error)
{
    for (const QString& a : args)
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password=")) ||
            a.startsWith(QLatin1String("--clerk-password="))) {
            *error = QStringLiteral("a password on the command line is visible to every user of the machine; "
                                    "use a password file");
            return false;
        }
    return true;
}

}  // namespace

bool takeLogin(QStringList& args, db::ConnectionParams* params, QString* error)
{
    if (!refusePasswordOnCommandLine(args, error))
        return false;
    // The environment comes first so that the options taken below override it.
    params->user = qEnvironmentVariable("ISC_USER");
    params->password = qEnvironmentVariable("ISC_PASSWORD");
    QString file;
    if (!takeOption(args, QStringLiteral("--user"), &params->user, error) ||
        !takeOption(args, QStringLiteral("--password-file"), &file, error))
        return false;
    return file.isEmpty() || readPasswordFile(file, &params->password, error);
}

bool checkLoginGiven(const db::ConnectionParams& params, QString* error)
{
    if (!params.isRemote() || (!params.user.isEmpty() && !params.password.isEmpty()))
        return true;
    *error = QStringLiteral("%1 is on a server, which asks for a login: give --user NAME (the server's "
                            "administrator, e.g. SYSDBA) and --password-file FILE, or set ISC_USER and ISC_PASSWORD")
                 .arg(params.database);
    return false;
}

bool takeClerk(QStringList& args, bool withPassword, QString* clerk, QString* password, QString* error)
{
    *clerk = QStringLiteral("TOVRA");
    if (!takeOption(args, QStringLiteral("--clerk"), clerk, error))
        return false;
    // The name goes unquoted into the GRANT statements, so it is checked here, the default
    // included.
    if (!plainIdentifier(*clerk)) {
        *error = QStringLiteral("the clerk's account must be a plain name (a letter, then letters, digits, _ or $; "
                                "at most 31): %1")
                     .arg(*clerk);
        return false;
    }
    // A --clerk-password-file given to such a command stays in args, where takeDatabase reports
    // it.
    if (!withPassword)
        return true;
    QString file;
    if (!takeOption(args, QStringLiteral("--clerk-password-file"), &file, error))
        return false;
    if (file.isEmpty()) {
        *error = QStringLiteral("the clerk's password is needed: --clerk-password-file FILE (its first line)");
        return false;
    }
    if (!readPasswordFile(file, password, error))
        return false;
    if (password->isEmpty()) {
        *error = QStringLiteral("the clerk's password file %1 holds no password on its first line").arg(file);
        return false;
    }
    return true;
}

bool takeDatabase(QStringList& args, const QString& command, QString* database, QString* error)
{
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        }
    if (args.isEmpty()) {
        *error = QStringLiteral("%1 needs a DATABASE").arg(command);
        return false;
    }
    *database = args.takeFirst();
    const db::ConnectionParams p{*database, {}, {}};
    // A server's host:path must stay as typed; made absolute, it would become a path below the
    // current folder.
    if (!p.isRemote())
        *database = QFileInfo(*database).absoluteFilePath();
    return true;
}

}  // namespace tovra::admin
