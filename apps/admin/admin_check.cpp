// tovra-admin check: attaches as a clerk's window would and says, in the window's language,
// whether the module can work there: the server, the character set, the tables and columns
// the module uses, the clerk's rights on each, and today's bill counter.
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cstdio>

#include "admin_commands.h"
#include "admin_login.h"
#include "module_tables.h"
#include "platform/db/connection.h"
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

namespace tovra::admin {

namespace {

// Runs a series of read-only queries against the database and prints one report, where each failed
// test adds to a problem count that decides the exit code. The entry point at the end turns the
// command line into connection parameters, taken from the host folder if one is named and from the
// login options otherwise. After a successful attach the steps run in turn: server, schema,
// rights, counter and, with a host folder, the clerk. The rights step reads the grants from the
// system tables and compares them with the module's own table list, which the schema step uses
// too.
void checkUsage()
{
    std::fputs("usage: tovra-admin check HOSTFOLDER\n"
               "       tovra-admin check DATABASE [login]\n"
               "Attaches as the bill window would: with a HOSTFOLDER through its dbconnections.ini (or\n"
               "its embedded Data/POSDATA.GDB), with a DATABASE as the login given. Reports the server's\n"
               "version, the character set, every table and column the module uses, the rights on each\n"
               "table, today's bill counter and, for a host folder, its clerk (Corvane.ini userid).\n"
               "Exits 0 when the module can work there, 1 when something is missing.\n",
               stdout);
    std::fputs(kLoginHelp, stdout);
}

void say(const QString& line)
{
    const QByteArray b = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

// Trims because CHAR columns come back padded with blanks, which would spoil comparisons such as
// the one with BIG_5. A null value gives an empty string, so a caller that must tell null from
// blank has to ask in another way.
QString one(db::Connection& c, const QString& sql, const QVariantMap& params = {})
{
    return c.selectValue(sql, params).toString().trimmed();
}

// The rights an account holds on one table. Column grants are kept apart because an UPDATE on some
// columns must not pass for an UPDATE on the whole table.
struct Rights {
    QSet<QString> table;  // S, I, U, D, R granted on the whole table
    QSet<QString> updateColumns;  // U granted on these columns
};

// Collects the grants that reach the current user directly, through PUBLIC or through the current
// role, and merges them per table. User type 8 limits the first group to real users, as a role or
// other object may share the name. Keys are in upper case, to match the names in the module's
// table list.
QHash<QString, Rights> grantedRights(db::Connection& c)
{
    QHash<QString, Rights> out;
    db::Statement s = c.prepare(QStringLiteral(
        "select trim(RDB$RELATION_NAME), trim(RDB$PRIVILEGE), trim(RDB$FIELD_NAME) from RDB$USER_PRIVILEGES "
        "where (RDB$USER = CURRENT_USER and RDB$USER_TYPE = 8) or RDB$USER = 'PUBLIC' or RDB$USER = CURRENT_ROLE"));
    s.execute();
    while (s.next()) {
        Rights& r = out[s.value(0).toString().toUpper()];
        const QString priv = s.value(1).toString();
        const QString field = s.value(2).toString().toUpper();
        // A grant on the whole table has a null field name, which arrives here as an empty string.
        // An UPDATE row with a field name covers that one column.
        if (priv == QLatin1String("U") && !field.isEmpty())
            r.updateColumns.insert(field);
        else
            r.table.insert(priv);
    }
    return out;
}

// Translates the words used in the module's table list into the one-letter codes that Firebird
// stores in RDB$PRIVILEGE.
const QHash<QString, QString>& privilegeNames()
{
    static const QHash<QString, QString> names{{QStringLiteral("SELECT"), QStringLiteral("S")},
                                               {QStringLiteral("INSERT"), QStringLiteral("I")},
                                               {QStringLiteral("UPDATE"), QStringLiteral("U")},
                                               {QStringLiteral("DELETE"), QStringLiteral("D")}};
    return names;
}

// Looks the table above up in reverse. REFERENCES is handled apart because it is not in that
// table, and an unknown letter is returned as it is so that it still shows in the report.
QString nameOf(const QString& letter)
{
    const QHash<QString, QString>& names = privilegeNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.value() == letter)
            return it.key();
    return letter == QLatin1String("R") ? QStringLiteral("REFERENCES") : letter;
}

// The missing and the extra rights of one table, as GRANT would write them.
void compareRights(const ModuleTable& t, const Rights& got, QStringList* missing, QStringList* extra)
{
    // Turns a list such as "SELECT, INSERT" into the set {S, I}. The separator must be exactly a
    // comma and one space.
    QSet<QString> needed;
    for (const QString& p : t.privileges.split(QStringLiteral(", ")))
        needed.insert(privilegeNames().value(p));
    for (const QString& p : needed)
        if (!got.table.contains(p))
            *missing << nameOf(p);
    // UPDATE on the whole table covers each of its columns, so no single column is then reported
    // as missing.
    const bool allUpdate = got.table.contains(QStringLiteral("U"));
    for (const QString& col : t.updateColumns)
        if (!allUpdate && !got.updateColumns.contains(col))
            *missing << QStringLiteral("UPDATE (%1)").arg(col);
    // Example: a table needs SELECT and UPDATE on column QTY, and the account holds S and U on the
    // whole table. Nothing is missing, but U is not in the needed set, so it is listed as extra
    // and marked as covering all columns.
    for (const QString& p : got.table)
        if (!needed.contains(p))
            *extra << (p == QLatin1String("U") && !t.updateColumns.isEmpty() ? QStringLiteral("UPDATE（全部欄位）")
                                                                             : nameOf(p));
    for (const QString& col : got.updateColumns)
        if (!t.updateColumns.contains(col))
            *extra << QStringLiteral("UPDATE (%1)").arg(col);
    // QSet has no fixed order, so sorting keeps the report the same from one run to the next.
    missing->sort();
    extra->sort();
}

// Holds the problem count for a single run. The count is not set back to zero, so each check needs
// its own object.
class Check {
public:
    int run(const db::ConnectionParams& params, const QString& hostFolder)
    {
        say(QStringLiteral("連線：%1，使用者 %2")
                .arg(params.database, params.user.isEmpty() ? QStringLiteral("（無）") : params.user));
        db::Connection c(params);
        try {
            c.open();
        } catch (const db::DbError& e) {
            // Without an attachment none of the later steps can ask anything, so the report ends
            // here with this one problem.
            problem(QStringLiteral("無法連線：%1").arg(e.message()));
            return finish();
        }
        try {
            // A DbError in one step skips the steps after it and counts as one more problem. What
            // was already printed stays, and the closing line still appears.
            server(c);
            schema(c);
            rights(c);
            counter(c);
            if (!hostFolder.isEmpty())
                clerk(c, hostFolder);
        } catch (const db::DbError& e) {
            problem(QStringLiteral("查詢失敗：%1").arg(e.message()));
        }
        return finish();
    }

private:
    // Counting and printing are tied together here, so a line marked ✗ from any step also makes
    // the exit code 1.
    void problem(const QString& text)
    {
        ++m_problems;
        say(QStringLiteral("  ✗ ") + text);
    }

    int finish()
    {
        if (m_problems == 0) {
            say(QStringLiteral("結果：一切正常，進貨作業可以使用這個資料庫。"));
            return 0;
        }
        say(QStringLiteral("結果：有 %1 個問題，進貨作業在這裡無法正常運作。").arg(m_problems));
        return 1;
    }

    void server(db::Connection& c)
    {
        say(QStringLiteral("伺服器版本：Firebird %1")
                .arg(one(c, QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from RDB$DATABASE"))));
        const QString charset = one(c, QStringLiteral("select RDB$CHARACTER_SET_NAME from RDB$DATABASE"));
        // Asks the monitoring tables for the character set of this very attachment, which may
        // differ from the database default. It is shown for information, while the default alone
        // is tested below.
        const QString attachment = one(
            c,
            QStringLiteral("select c.RDB$CHARACTER_SET_NAME from MON$ATTACHMENTS a join RDB$CHARACTER_SETS c "
                           "on c.RDB$CHARACTER_SET_ID = a.MON$CHARACTER_SET_ID "
                           "where a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
        say(QStringLiteral("字元集：資料庫預設 %1，連線 %2").arg(charset, attachment));
        // The name is compared exactly, so it has to be the one Firebird uses, BIG_5 with the
        // underscore.
        if (charset != QLatin1String("BIG_5"))
            problem(QStringLiteral("資料庫的預設字元集是 %1，應為 BIG_5（以 tovra-admin init-db 建立）").arg(charset));
    }

    void schema(db::Connection& c)
    {
        // Reads all user columns in one query and does the comparison in memory, which saves a
        // query per table. The system flag may be null on user tables, hence the coalesce.
        QHash<QString, QSet<QString>> columns;
        db::Statement s = c.prepare(
            QStringLiteral("select trim(f.RDB$RELATION_NAME), trim(f.RDB$FIELD_NAME) from RDB$RELATION_FIELDS f "
                           "join RDB$RELATIONS r on r.RDB$RELATION_NAME = f.RDB$RELATION_NAME where "
                           "coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"));
        s.execute();
        while (s.next())
            columns[s.value(0).toString().toUpper()].insert(s.value(1).toString().toUpper());
        int wanted = 0;
        QStringList missingTables, missingColumns;
        for (const ModuleTable& t : moduleTables()) {
            // Counted before the table is looked up, so the total covers the whole list. It is
            // printed when nothing is missing.
            wanted += int(t.columns.size());
            const auto it = columns.constFind(t.name);
            if (it == columns.cend()) {
                missingTables << t.name;
                // A missing table is named once, and its columns are not listed as missing as
                // well.
                continue;
            }
            for (const QString& col : t.columns)
                if (!it->contains(col))
                    missingColumns << t.name + QLatin1Char('.') + col;
        }
        if (missingTables.isEmpty() && missingColumns.isEmpty()) {
            say(QStringLiteral("資料表：模組使用的 %1 個資料表、%2 個欄位都在").arg(moduleTables().size()).arg(wanted));
            return;
        }
        if (!missingTables.isEmpty())
            problem(QStringLiteral("缺少資料表：%1").arg(missingTables.join(QStringLiteral("、"))));
        if (!missingColumns.isEmpty())
            problem(QStringLiteral("缺少欄位：%1").arg(missingColumns.join(QStringLiteral("、"))));
    }

    void rights(db::Connection& c)
    {
        const QString user = one(c, QStringLiteral("select CURRENT_USER from RDB$DATABASE"));
        say(QStringLiteral("權限（使用者 %1）：").arg(user));
        // SYSDBA may do everything without any grant, so comparing grant rows would report rights
        // as missing that the account in fact has.
        if (user == QLatin1String("SYSDBA")) {
            say(QStringLiteral("  %1 是伺服器管理者，擁有全部權限；店員應使用自己的帳號（tovra-admin create-clerk）")
                    .arg(user));
            return;
        }
        const QHash<QString, Rights> granted = grantedRights(c);
        for (const ModuleTable& t : moduleTables()) {
            QStringList missing, extra;
            // A table with no grant rows gives an empty Rights from value(), so everything it
            // needs is reported as missing.
            compareRights(t, granted.value(t.name), &missing, &extra);
            QString needed = t.privileges;
            if (!t.updateColumns.isEmpty())
                needed += QStringLiteral(", UPDATE (%1)").arg(t.updateColumns.join(QStringLiteral(", ")));
            const QString head = QStringLiteral("%1 需要 %2").arg(t.name, -18).arg(needed);
            if (missing.isEmpty())
                say(QStringLiteral("  ✓ ") + head);
            else
                problem(head + QStringLiteral("；缺少 ") + missing.join(QStringLiteral(", ")));
            // Extra rights are printed as a note and do not count as a problem, because the module
            // works with them.
            if (!extra.isEmpty())
                say(QStringLiteral("    注意：多出的權限 %1（模組用不到，tovra-admin grant-clerk 會收回）")
                        .arg(extra.join(QStringLiteral(", "))));
        }
    }

    void counter(db::Connection& c)
    {
        // The date comes from this machine's clock, not the server's, and is compared as text such
        // as 2024/03/05, so the zeros and slashes matter.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
        const QVariant last = c.selectValue(QStringLiteral("select LAST_ID from TEMP_TOVRAID where BILL_DATE = :D"),
                                            {{QStringLiteral("D"), today}});
        const QString days = one(c, QStringLiteral("select count(*) from TEMP_TOVRAID"));
        // No row for today gives no usable value. That is normal before the first bill of the day,
        // so it is reported without counting as a problem.
        if (last.isValid() && !last.isNull())
            say(QStringLiteral("當日計數（TEMP_TOVRAID %1）：下一張單據序號 %2（共 %3 天有計數）")
                    .arg(today, last.toString(), days));
        else
            say(QStringLiteral("當日計數（TEMP_TOVRAID %1）：今天尚未開單（共 %2 天有計數）").arg(today, days));
    }

    void clerk(db::Connection& c, const QString& hostFolder)
    {
        QString userid;
        try {
            userid = files::IniFile::readString(QDir(hostFolder).filePath(QStringLiteral("Corvane.ini")),
                                                QStringLiteral("privite"), QStringLiteral("userid"));
        } catch (const files::Error& e) {
            // Handled here because run() catches DbError, not the errors of the ini file.
            problem(e.message());
            return;
        }
        if (userid.isEmpty()) {
            problem(QStringLiteral("本機店員：Corvane.ini 的 [privite] 沒有 userid（tovra-admin set-userid）"));
            return;
        }
        const QString name = one(c, QStringLiteral("select EMPLOYEE_NAME from EMPLOYEE where EMPLOYEE_ID = :ID"),
                                 {{QStringLiteral("ID"), userid}});
        // An empty name can mean that there is no such employee or that the name is blank. The
        // second query counts the rows to tell these apart, and it runs just when the name is
        // empty.
        if (name.isEmpty() &&
            c.selectValue(QStringLiteral("select count(*) from EMPLOYEE where EMPLOYEE_ID = :ID"),
                          {{QStringLiteral("ID"), userid}})
                    .toInt() == 0)
            problem(QStringLiteral("本機店員：userid %1 不在 EMPLOYEE 資料表中").arg(userid));
        else
            say(QStringLiteral("本機店員：userid %1 %2（每位店員的電腦要有自己的 userid）").arg(userid, name));
    }

    int m_problems = 0;
};

}  // namespace

int runCheck(QStringList args)
{
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        checkUsage();
        return 0;
    }
    db::ConnectionParams params;
    QString target, error;
    if (!takeLogin(args, &params, &error) || !takeDatabase(args, QStringLiteral("check"), &target, &error)) {
        fail(error);
        checkUsage();
        return 2;
    }
    QString hostFolder;
    // An existing folder is taken as a host folder, and anything else as a database name or path.
    if (QFileInfo(target).isDir()) {
        hostFolder = target;
        try {
            // Replaces the parameters as a whole, so login options typed along with a host folder
            // have no effect: the test must use the account the window would use.
            params = db::loadConnectionParams(hostFolder);
        } catch (const db::DbError& e) {
            say(QStringLiteral("  ✗ ") + e.message());
            return 1;
        }
    } else {
        params.database = target;
        if (!checkLoginGiven(params, &error))
            return fail(error);
    }
    // An empty hostFolder tells run() to leave out the clerk step.
    return Check().run(params, hostFolder);
}

}  // namespace tovra::admin
