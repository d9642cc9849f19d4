// tovra-admin on a Firebird server, as a shop's administrator runs it: the database, the
// clerks' account with the rights the module needs and no others, the host folder's files, and
// the check that attaches as a clerk would.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "module_tables.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/files/ini_file.h"
#include "support/firebird_server.h"

using namespace tovra;

namespace {

// TOVRA_ADMIN_PATH has to expand to a string literal, because QStringLiteral is built at compile
// time.
const QString kAdmin = QStringLiteral(TOVRA_ADMIN_PATH);

// An exitCode of -1 means the tool did not start, ran out of time or crashed. A test that expects
// 0 or 1 therefore fails in those cases too.
struct ToolRun {
    int exitCode = -1;
    QString out;  // stdout and stderr
};

// Runs the tool once and blocks until it ends. Callers may pass an environment of their own; the
// login variables are taken out of it either way.
ToolRun admin(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    QProcessEnvironment e = env;
    // Firebird's client falls back on ISC_USER and ISC_PASSWORD when a program names no login.
    // Left in place, a login from the developer's shell could let a command succeed where the
    // tests expect it to ask for --user.
    e.remove(QStringLiteral("ISC_USER"));
    e.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kAdmin, args);
    // Starting may take 10 s and the run 120 s. After a timeout, leaving the function destroys p,
    // which kills a process still running.
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return {};
    // exitCode() means something only after a normal exit, so a crash is turned into -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// SetUp only chooses names and writes the two password files. Tests that need the schema and the
// clerk's account call setUpShop themselves; the login test does without. The server is used
// through m_sysdba for administration and through asClerk() to see what the clerk may do.
class AdminOnAServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        m_server = test::FirebirdServer::forRun(&why);
        // Without a server the test body is skipped, but gtest still calls TearDown, which is why
        // that one tests m_server as well.
        if (!m_server)
            GTEST_SKIP() << qPrintable(why);
        m_file = m_server->uniqueFileName(QStringLiteral("admin"));
        m_sysdba = m_server->paramsFor(m_file);
        // Firebird keeps accounts for the whole server by default, not per database, so the
        // process id keeps test processes on one server apart: process 4242 gets CLERK4242.
        // Capitals and digits alone also let asAdmin's grant and revoke name the account without
        // quotes.
        m_clerkName = QStringLiteral("CLERK%1").arg(QCoreApplication::applicationPid());
        writeSecret(QStringLiteral("sysdba.pw"), m_sysdba.password);
        // The apostrophe and the space are deliberate: the first ends an SQL string literal unless
        // it is doubled, the second splits careless parsing. asClerk() repeats this text and must
        // be changed with it.
        writeSecret(QStringLiteral("clerk.pw"), QStringLiteral("Clerk'Pw 7"));
    }
    void TearDown() override
    {
        if (m_server)
            m_server->removeDatabase(m_file);
    }
    // Opening for writing empties an existing file, so a second call with the same name replaces
    // the password. The line end added here is no part of it: asClerk() logs in without one. A
    // failed ASSERT leaves only this helper, not the calling test.
    void writeSecret(const QString& name, const QString& text) const
    {
        QFile f(m_dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8() + "\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList login() const
    {
        return {QStringLiteral("--user"), QStringLiteral("SYSDBA"), QStringLiteral("--password-file"),
                m_dir.filePath(QStringLiteral("sysdba.pw"))};
    }
    QStringList clerk() const
    {
        return {QStringLiteral("--clerk"), m_clerkName, QStringLiteral("--clerk-password-file"),
                m_dir.filePath(QStringLiteral("clerk.pw"))};
    }
    // Same database as m_sysdba but the clerk's login, so what a connection made from this may do
    // is what create-clerk granted.
    db::ConnectionParams asClerk() const { return {m_sysdba.database, m_clerkName, QStringLiteral("Clerk'Pw 7")}; }
    // The database with its schema and the clerks' account, as the README has them made.
    void setUpShop()
    {
        // A failed ASSERT here returns from setUpShop only; the test then goes on and fails at its
        // own first step that needs the shop.
        const ToolRun init = admin(QStringList{QStringLiteral("init-db"), m_sysdba.database} + login());
        ASSERT_EQ(init.exitCode, 0) << qPrintable(init.out);
        // Comes after init-db because rights can only be granted on tables that exist.
        const ToolRun make = admin(QStringList{QStringLiteral("create-clerk"), m_sysdba.database} + clerk() + login());
        ASSERT_EQ(make.exitCode, 0) << qPrintable(make.out);
        // Only the part before the space is looked for, so output that cuts the password at the
        // space is caught as well.
        EXPECT_FALSE(make.out.contains(QStringLiteral("Clerk'Pw"))) << qPrintable(make.out);
    }
    // Changes the database behind the tool's back. A DbError is not caught here: it leaves the
    // test body and gtest counts it as a failure.
    void asAdmin(const QString& sql) const
    {
        db::Connection c(m_sysdba);
        c.open();
        c.execute(sql);
    }

    std::unique_ptr<test::FirebirdServer> m_server;
    // Holds the password files, and removes them with the fixture.
    QTemporaryDir m_dir;
    QString m_file;
    QString m_clerkName;
    db::ConnectionParams m_sysdba;
};

// No database is set up here, so each command has to notice the missing login before anything
// else.
TEST_F(AdminOnAServer, WithoutALoginTheCommandSaysWhichOptionsGiveOne)
{
    for (const char* command : {"init-db", "create-clerk", "grant-clerk", "check"}) {
        QStringList args{QString::fromLatin1(command), m_sysdba.database};
        // create-clerk gets its clerk options so that the login is what it lacks. grant-clerk is
        // given no --clerk and must still name the login options.
        if (QLatin1String(command) == QLatin1String("create-clerk"))
            args << clerk();
        const ToolRun r = admin(args);
        EXPECT_NE(r.exitCode, 0) << command;
        EXPECT_TRUE(r.out.contains(QStringLiteral("--user NAME"))) << command << ": " << qPrintable(r.out);
        EXPECT_TRUE(r.out.contains(QStringLiteral("--password-file FILE"))) << command << ": " << qPrintable(r.out);
    }
}

TEST_F(AdminOnAServer, TheClerksAccountCanDoWhatTheModuleDoesAndNothingElse)
{
    setUpShop();
    db::Connection c(asClerk());
    ASSERT_NO_THROW(c.open());
    // The bill ids below begin with this date without its slashes: 20300102 and then 0001 give
    // 203001020001.
    const QString today = QStringLiteral("2030/01/02");
    // What the module's statements do.
    const QStringList allowed = {
        QStringLiteral("select count(*) from PRODUCT"),
        QStringLiteral("insert into TEMP_TOVRAID(BILL_DATE, LAST_ID) values('%1', 1)").arg(today),
        QStringLiteral("update TEMP_TOVRAID set LAST_ID = LAST_ID + 1 where BILL_DATE = '%1'").arg(today),
        QStringLiteral("insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE) values('203001020001', '%1')").arg(today),
        QStringLiteral("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME) values('203001020001', 'k1')"),
        QStringLiteral("update TOVRA_MASTER set ACC_DATE = '%1' where MASTERBILLID = '203001020001'").arg(today),
        QStringLiteral("update TOVRA_SUB set ACC_DATE = '%1' where MASTERBILLID = '203001020001'").arg(today),
        QStringLiteral("update PRODUCT set NEAR_INDATE = '%1', P_LTCOST = 1 where PROD_ID = 'none'").arg(today),
        QStringLiteral("update PRODUCT set SALE_PRICE = 1, PSALE_PRICE = 1, VIP_PRICE = 1, P_PRICE = 1, CR_PRICE = 1, "
                       "CHG_TIME = 'x', PROD_BARCODE = 'b' where PROD_ID = 'none'"),
        QStringLiteral("insert into SYS_FORMDATA(Form_name, Form_caption, master_table) values('F', 'C', 'T')"),
        QStringLiteral("delete from BUYBILL_MASTER where MASTERBILLID = 'none'"),
        QStringLiteral("delete from TOVRA_SUB where MASTERBILLID = '203001020001'"),
        QStringLiteral("delete from TOVRA_MASTER where MASTERBILLID = '203001020001'"),
    };
    // The order matters: the counter row is inserted before it is updated, the bill before its
    // line, and the line is deleted before the bill. Updates for PROD_ID 'none' are meant to match
    // no row, since the server checks rights for the statement and not for the rows it finds.
    for (const QString& sql : allowed)
        EXPECT_NO_THROW(c.execute(sql)) << qPrintable(sql);
    // What it never does: changing the ERP's other data, its cost fields, the schema.
    const QStringList refused = {
        QStringLiteral("update EMPLOYEE set EMPLOYEE_NAME = 'x'"),
        QStringLiteral("insert into PROVIDER(PROVIDER_ID) values('P')"),
        QStringLiteral("update PRODUCT set STD_COST = 0"),
        QStringLiteral("update TOVRA_MASTER set TOTAL_AMT = 0"),
        QStringLiteral("delete from BUYBILL_SUB"),
        QStringLiteral("delete from TEMP_TOVRAID"),
        QStringLiteral("drop table PAY_SUB"),
    };
    // PRODUCT and TOVRA_MASTER may be updated, but not in these columns, so column rights are
    // tested here too. A new entry must name a table and column the schema has, or the error could
    // come from the unknown name instead of the missing right.
    for (const QString& sql : refused)
        EXPECT_THROW(c.execute(sql), db::DbError) << qPrintable(sql);
}

// The demo's seed keeps the orders' received quantities with rights of its own: a clerk, who may
// not touch BUYBILL_SUB, still has a receipt line raise and lower its order's IN_QTY.
TEST_F(AdminOnAServer, TheDemosReceivedQuantitiesFollowAClerksReceiptLines)
{
    setUpShop();
    const ToolRun seed = admin(QStringList{QStringLiteral("seed-demo"), m_sysdba.database} + login());
    ASSERT_EQ(seed.exitCode, 0) << qPrintable(seed.out);
    EXPECT_TRUE(seed.out.contains(QStringLiteral("demo_receiving.sql"))) << qPrintable(seed.out);
    db::Connection c(asClerk());
    ASSERT_NO_THROW(c.open());
    // Takes the first order line with nothing received instead of a fixed id, so the seed's
    // numbers may change. Starting from 0 is what makes the 6 and the 0 expected below exact.
    db::Statement open = c.prepare(QStringLiteral("select first 1 MASTERBILLID, KEYINTIME, PROD_ID from BUYBILL_SUB "
                                                  "where IN_QTY = 0 order by MASTERBILLID, KEYINTIME"));
    open.execute();
    ASSERT_TRUE(open.next());
    // The values are copied out before the cursor moves on. O is the order, K its line and P the
    // product.
    const QVariantMap line{{QStringLiteral("O"), open.value(0)},
                           {QStringLiteral("K"), open.value(1)},
                           {QStringLiteral("P"), open.value(2)}};
    // Reads to the end of the result, so that no half-read cursor is open on this connection when
    // the writes below run.
    while (open.next()) {
    }
    const auto received = [&] {
        return c
            .selectValue(QStringLiteral("select IN_QTY from BUYBILL_SUB where MASTERBILLID = :O and KEYINTIME = :K"),
                         line)
            .toDouble();
    };
    // The receipt line is tied to the order by SOURCEID and the product; the order line's own
    // KEYINTIME is not passed.
    ASSERT_NO_THROW(c.execute(QStringLiteral("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, SOURCEID, QTY, "
                                             "give_qty) values('203001020001', 'k1', :P, :O, 5, 1)"),
                              line));
    // Ordered and free goods both count as received: QTY 5 plus give_qty 1 is 6. Deleting the line
    // takes the same 6 off again.
    EXPECT_DOUBLE_EQ(received(), 6);
    ASSERT_NO_THROW(c.execute(QStringLiteral("delete from TOVRA_SUB where MASTERBILLID = '203001020001'")));
    EXPECT_DOUBLE_EQ(received(), 0);
    // The clerk's own update is still refused, so the changes above were not made with the clerk's
    // rights.
    EXPECT_THROW(c.execute(QStringLiteral("update BUYBILL_SUB set IN_QTY = 1")), db::DbError);
}

// One database goes through all the stages, each building on what the one before left, so the
// stages cannot be reordered. The check is run after each change and its exit code and report
// compared.
TEST_F(AdminOnAServer, TheCheckReportsAsTheClerkAndNamesWhatIsMissingOrTooMuch)
{
    setUpShop();
    // The host folder of one clerk, written by the tool, checked through its own file.
    QTemporaryDir host;
    // No administrator's login is passed: this command is given just the folder, the database and
    // the clerk's login to store.
    const ToolRun write = admin(QStringList{QStringLiteral("write-connection"), host.path(), m_sysdba.database} +
                                clerk());
    ASSERT_EQ(write.exitCode, 0) << qPrintable(write.out);
    EXPECT_FALSE(write.out.contains(QStringLiteral("Clerk'Pw"))) << qPrintable(write.out);
    const QString ini = QDir(host.path()).filePath(QStringLiteral("dbconnections.ini"));
    // The word struct is needed, because the function stat hides the type of the same name.
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    // The mask drops the file type bits. Only the owner may read the file, since it carries the
    // clerk's password.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An id that no employee has is accepted here; it is the check that looks it up.
    ASSERT_EQ(admin({QStringLiteral("set-userid"), host.path(), QStringLiteral("NOBODY")}).exitCode, 0);

    // Given a folder instead of a database, the check needs no login options and attaches with
    // what the folder's file says.
    ToolRun r = admin({QStringLiteral("check"), host.path()});
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.out);  // the empty schema has no employee NOBODY
    EXPECT_TRUE(r.out.contains(QStringLiteral("使用者 %1").arg(m_clerkName))) << qPrintable(r.out);
    // Any 3.x server passes; another major version fails here.
    EXPECT_TRUE(r.out.contains(QRegularExpression(QStringLiteral("伺服器版本：Firebird 3\\.")))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("字元集：資料庫預設 BIG_5，連線 UTF8"))) << qPrintable(r.out);
    // The count is written out, so adding a table to the module means changing it here.
    EXPECT_TRUE(r.out.contains(QStringLiteral("資料表：模組使用的 27 個資料表"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("✓ TOVRA_MASTER"))) << qPrintable(r.out);
    EXPECT_FALSE(r.out.contains(QStringLiteral("注意"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("今天尚未開單"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("userid NOBODY 不在 EMPLOYEE 資料表中"))) << qPrintable(r.out);

    // This row is the only change between the two runs, so the missing employee alone caused the
    // exit code 1. The row stays for the later stages.
    asAdmin(QStringLiteral("insert into EMPLOYEE(EMPLOYEE_ID, EMPLOYEE_NAME) values('NOBODY', '王小明')"));
    r = admin({QStringLiteral("check"), host.path()});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("userid NOBODY 王小明"))) << qPrintable(r.out);

    // Rights given by hand, too few and too many: named per table; grant-clerk puts them right.
    asAdmin(QStringLiteral("revoke insert on TOVRA_SUB from user %1").arg(m_clerkName));
    // In Firebird ALL is SELECT, INSERT, UPDATE, DELETE and REFERENCES. The clerk is to have
    // SELECT here, so the other four are the surplus reported below.
    asAdmin(QStringLiteral("grant all on EMPLOYEE to user %1").arg(m_clerkName));
    r = admin({QStringLiteral("check"), host.path()});
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("✗ TOVRA_SUB"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("；缺少 INSERT"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("多出的權限 DELETE, INSERT, REFERENCES, UPDATE"))) << qPrintable(r.out);
    // The account exists already, so no clerk password is passed. The command has to add the lost
    // INSERT and also take back the surplus, or the next check would still complain.
    const ToolRun grant = admin(
        QStringList{QStringLiteral("grant-clerk"), m_sysdba.database, QStringLiteral("--clerk"), m_clerkName} +
        login());
    ASSERT_EQ(grant.exitCode, 0) << qPrintable(grant.out);
    r = admin({QStringLiteral("check"), host.path()});
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.out);
    EXPECT_FALSE(r.out.contains(QStringLiteral("注意"))) << qPrintable(r.out);

    // A table and a column gone.
    asAdmin(QStringLiteral("drop table INSTORAGEBK_SUB"));
    // Firebird folds unquoted names to capitals, hence CLOSE_ACCDATE in the report.
    asAdmin(QStringLiteral("alter table PROVIDER drop close_accdate"));
    r = admin({QStringLiteral("check"), host.path()});
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("缺少資料表：INSTORAGEBK_SUB"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("缺少欄位：PROVIDER.CLOSE_ACCDATE"))) << qPrintable(r.out);

    // A wrong password is reported as the server says it.
    writeSecret(QStringLiteral("clerk.pw"), QStringLiteral("wrong"));
    // Writing the wrong password succeeds, as the command does not try it out; the check is the
    // first to use it.
    ASSERT_EQ(admin(QStringList{QStringLiteral("write-connection"), host.path(), m_sysdba.database} + clerk()).exitCode,
              0);
    r = admin({QStringLiteral("check"), host.path()});
    EXPECT_EQ(r.exitCode, 1) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("無法連線"))) << qPrintable(r.out);
}

}  // namespace

// Every table a statement of the module names is one the clerks' account is given rights on,
// with the right to write where the statement writes: a new statement on another table fails
// here before it fails in a shop.
TEST(ClerkRights, EveryTableTheModulesStatementsWriteOrReadIsGranted)
{
    // Read at run time and must name the source root. When it is unset the path becomes
    // /db/schema.sql and the ASSERT below stops the test.
    const QString source = qEnvironmentVariable("TOVRA_SOURCE_DIR");
    QFile schema(source + QStringLiteral("/db/schema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    QSet<QString> tables;
    const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+)"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = create.globalMatch(QString::fromUtf8(schema.readAll())); it.hasNext();)
        tables.insert(it.next().captured(1).toUpper());

    QHash<QString, QString> granted;  // table -> the letters S, I, U, D it is given
    for (const admin::ModuleTable& t : admin::moduleTables()) {
        QString letters = t.privileges;
        // Words are cut to letters because the test below searches for a single letter, and INSERT
        // left whole would pass for an S.
        letters.replace(QStringLiteral("SELECT"), QStringLiteral("S"))
            .replace(QStringLiteral("INSERT"), QStringLiteral("I"))
            .replace(QStringLiteral("DELETE"), QStringLiteral("D"));
        // The right to update is held as a list of columns, so U means at least one column; which
        // ones a statement writes is not compared.
        granted.insert(t.name, letters + (t.updateColumns.isEmpty() ? QString() : QStringLiteral("U")));
    }
    // Works both ways: a schema table without an entry fails, and so does an entry whose table the
    // schema lacks.
    EXPECT_EQ(QSet<QString>(granted.keyBegin(), granted.keyEnd()), tables);

    // A delete is matched from its first word, so its "from" is consumed and not counted again as
    // a read.
    const QRegularExpression statement(QStringLiteral("\\b(insert\\s+into|update|delete\\s+from|from|join)\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    int seen = 0;
    // Only .cpp files directly in these two folders are scanned. Statements placed elsewhere need
    // their folder added here.
    for (const QString& folder : {QStringLiteral("/src/bill"), QStringLiteral("/src/dialogs")}) {
        for (const QFileInfo& f : QDir(source + folder).entryInfoList({QStringLiteral("*.cpp")}, QDir::Files)) {
            QFile file(f.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto it = statement.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString table = m.captured(2).toUpper();
                if (!tables.contains(table))
                    continue;  // prose, or a name that is no table
                ++seen;
                // Runs of blanks and line breaks become one space, so "INSERT   INTO" compares
                // equal to "insert into". What is left over, from and join, needs S.
                const QString verb = m.captured(1).toLower().simplified();
                const QString need = verb == QLatin1String("insert into") ? QStringLiteral("I")
                    : verb == QLatin1String("update")                     ? QStringLiteral("U")
                    : verb == QLatin1String("delete from")                ? QStringLiteral("D")
                                                                          : QStringLiteral("S");
                EXPECT_TRUE(granted.value(table).contains(need))
                    << qPrintable(f.fileName()) << ": " << qPrintable(m.captured(0)) << " needs " << qPrintable(need)
                    << " on " << qPrintable(table);
            }
        }
    }
    EXPECT_GT(seen, 20);  // the scan found the statements at all
}
