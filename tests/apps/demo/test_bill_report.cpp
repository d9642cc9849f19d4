// The report program: the bill read from the database, the report laid out from it, and the
// program as the bill window (and a script) starts it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "demo/report/bill_report.h"
#include "platform/db/connection.h"
#include "support/test_database.h"

using namespace tovra;

namespace {

const QString kBill = QStringLiteral("202406150003");

// A bill of three lines, stored out of entry order; one line holds only the base-unit columns,
// one has no resolved product yet, and a name holds the marks HTML would swallow.
void storeBill(db::Connection& c, const QString& id = kBill)
{
    c.execute("insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE, PROVIDER_ID, PROVIDER_NAME, STOCK_ID, STOCK_NAME, "
              "EMPLOYEE_ID, EMPLOYEE_NAME, NOTE, TOTAL_AMT, TOTAL_TAX, TOTAL_MONEY, TOTAL_DISCOUNT, TOTAL_DISCOUNT2, "
              "SURPLUS) values(:ID, '2024/06/15', 'P001', :PN, 'S01', :SN, 'E07', :EN, :NOTE, 1234.5, 61.73, 1296.23, "
              "64, 30, 1202)",
              {{"ID", id},
               {"PN", QStringLiteral("大同食品股份有限公司")},
               {"SN", QStringLiteral("總倉")},
               {"EN", QStringLiteral("陳美玲")},
               {"NOTE", QStringLiteral("早上到貨")}});
    const char* line =
        "insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_ID, TEMPPRODID, PROD_NAME, V_QTY, V_UNIT, V_PRICE, QTY, "
        "UNITNAME, STD_COST, AMT) values(:ID, :K, :P, :T, :N, :VQ, :VU, :VP, :Q, :U, :C, :A)";
    c.execute(line,
              {{"ID", id},
               {"K", "240615-101502 020"},
               {"P", "A2002"},
               {"T", "A2002"},
               {"N", QStringLiteral("<b>烏龍茶</b> & 綠茶")},
               {"VQ", QVariant()},
               {"VU", QVariant()},
               {"VP", QVariant()},
               {"Q", 24.0},
               {"U", QStringLiteral("瓶")},
               {"C", 12.5},
               {"A", 300.0}});
    c.execute(line,
              {{"ID", id},
               {"K", "240615-101501 010"},
               {"P", "A1001"},
               {"T", "4710088412345"},
               {"N", QStringLiteral("礦泉水 600ml")},
               {"VQ", 2.5},
               {"VU", QStringLiteral("箱")},
               {"VP", 360.0},
               {"Q", 60.0},
               {"U", QStringLiteral("瓶")},
               {"C", 15.0},
               {"A", 900.0}});
    c.execute(line,
              {{"ID", id},
               {"K", "240615-101503 030"},
               {"P", QVariant()},
               {"T", "9999"},
               {"N", QVariant()},
               {"VQ", 1.0},
               {"VU", QStringLiteral("個")},
               {"VP", 34.5},
               {"Q", 1.0},
               {"U", QStringLiteral("個")},
               {"C", 34.5},
               {"A", 34.5}});
}

QString kantoPath() { return QStringLiteral(KANTO_PATH); }

struct ProgramRun {
    int exitCode = -1;
    QString err;
};

// Runs Kanto with no display at all, as a script on a server would.
ProgramRun runKanto(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(kantoPath(), args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(BillReport, ReadsTheHeaderAndTheLinesInEntryOrder)
{
    test::TestDatabase database(test::projectSchemaPath());
    db::Connection c = database.connect();
    storeBill(c);
    storeBill(c, "202406150004");  // another bill's lines stay out

    const std::optional<demo::BillReport> r = demo::readBillReport(c, kBill);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->billId, kBill);
    EXPECT_EQ(r->billDate, "2024/06/15");
    EXPECT_EQ(r->providerId, "P001");
    EXPECT_EQ(r->providerName, QStringLiteral("大同食品股份有限公司"));
    EXPECT_EQ(r->stockName, QStringLiteral("總倉"));
    EXPECT_EQ(r->employeeName, QStringLiteral("陳美玲"));
    EXPECT_DOUBLE_EQ(r->totalMoney.toDouble(), 1296.23);
    EXPECT_DOUBLE_EQ(r->totalDiscount2.toDouble(), 30);
    ASSERT_EQ(r->lines.size(), 3);
    // The clerk's unit and price where the line has them...
    EXPECT_EQ(r->lines[0].code, "A1001");
    EXPECT_DOUBLE_EQ(r->lines[0].quantity.toDouble(), 2.5);
    EXPECT_EQ(r->lines[0].unit, QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(r->lines[0].price.toDouble(), 360);
    EXPECT_DOUBLE_EQ(r->lines[0].amount.toDouble(), 900);
    // ...the base unit where it has only those...
    EXPECT_EQ(r->lines[1].code, "A2002");
    EXPECT_DOUBLE_EQ(r->lines[1].quantity.toDouble(), 24);
    EXPECT_EQ(r->lines[1].unit, QStringLiteral("瓶"));
    EXPECT_DOUBLE_EQ(r->lines[1].price.toDouble(), 12.5);
    // ...and the code as typed where no product was resolved.
    EXPECT_EQ(r->lines[2].code, "9999");
    EXPECT_EQ(r->lines[2].name, "");
}

TEST(BillReport, ABillThatDoesNotExistReadsAsNone)
{
    test::TestDatabase database(test::projectSchemaPath());
    db::Connection c = database.connect();
    storeBill(c);
    // The number reaches the server as a parameter, never as SQL text.
    for (const QString& id : {QStringLiteral("202406150009"), QStringLiteral(""), QStringLiteral("x' or '1'='1"),
                              QStringLiteral("2024061500")})
        EXPECT_FALSE(demo::readBillReport(c, id)) << id.toStdString();
}

TEST(BillReport, AHeaderWithoutLinesAndWithoutTotalsPrintsBlanks)
{
    test::TestDatabase database(test::projectSchemaPath());
    db::Connection c = database.connect();
    c.execute("insert into TOVRA_MASTER(MASTERBILLID) values(:ID)", {{"ID", kBill}});
    const std::optional<demo::BillReport> r = demo::readBillReport(c, kBill);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->lines.isEmpty());
    EXPECT_TRUE(r->totalAmt.isNull());
    QTextDocument doc;
    demo::fillReportDocument(doc, *r);
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("共 0 項")));
    EXPECT_FALSE(doc.toPlainText().contains("0.00"));  // null is blank, not zero
}

TEST(BillReport, TheReportShowsHeaderLinesAndTotalsAsTyped)
{
    test::TestDatabase database(test::projectSchemaPath());
    db::Connection c = database.connect();
    storeBill(c);
    QTextDocument doc;
    demo::fillReportDocument(doc, *demo::readBillReport(c, kBill));
    const QString text = doc.toPlainText();
    for (const QString& part :
         {kBill, QStringLiteral("2024/06/15"), QStringLiteral("P001 大同食品股份有限公司"), QStringLiteral("S01 總倉"),
          QStringLiteral("E07 陳美玲"), QStringLiteral("早上到貨"), QStringLiteral("<b>烏龍茶</b> & 綠茶"),
          QStringLiteral("礦泉水 600ml"), QStringLiteral("1,234.50"), QStringLiteral("61.73"),
          QStringLiteral("1,296.23"), QStringLiteral("1,202.00"), QStringLiteral("共 3 項")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // Lines in entry order, each with its quantity, unit, price and amount.
    const qsizetype first = text.indexOf("A1001"), second = text.indexOf("A2002"), third = text.indexOf("9999");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_TRUE(text.contains(QStringLiteral("A1001\n礦泉水 600ml\n2.5\n箱\n360.00\n900.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("24\n瓶\n12.50\n300.00")));
}

TEST(BillReport, NumbersAreGroupedAndNullIsBlank)
{
    struct Case {
        QVariant value;
        const char* money;
        const char* quantity;
    };
    const Case cases[] = {
        {QVariant(), "", ""},     {0.0, "0.00", "0"},   {1234567.891, "1,234,567.89", "1,234,567.891"},
        {-30.0, "-30.00", "-30"}, {2.5, "2.50", "2.5"}, {0.12345, "0.12", "0.1235"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(demo::reportMoney(c.value), QString::fromUtf8(c.money)) << c.money;
        EXPECT_EQ(demo::reportQuantity(c.value), QString::fromUtf8(c.quantity)) << c.quantity;
    }
}

TEST(KantoProgram, WritesThePdfOfABillWithoutADisplay)
{
    test::TestDatabase database(test::projectSchemaPath());
    {
        db::Connection c = database.connect();
        storeBill(c);
    }  // detached: the program opens the file itself
    QTemporaryDir host;
    // The host folder names the database in its settings, as a shop's does.
    QFile ini(QDir(host.path()).filePath("dbconnections.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Tessaly]\r\nDatabase=" + QFile::encodeName(database.path()) + "\r\n");
    ini.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // as the README asks
    ini.close();
    const QString pdf = QDir(host.path()).filePath("bill.pdf");

    const ProgramRun run = runKanto({"--folder", host.path(), "--pdf", pdf, "FormTovraBill", kBill});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray bytes = fileBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF-")) << bytes.left(20).toStdString();
    EXPECT_TRUE(bytes.contains("%%EOF"));  // a finished file, not one cut off
}

TEST(KantoProgram, AMissingBillOrABadCommandLineFailsWithAMessageAndNoFile)
{
    test::TestDatabase database(test::projectSchemaPath());
    {
        db::Connection c = database.connect();
        storeBill(c);
    }
    QTemporaryDir host;
    // Without settings the host folder's Data/POSDATA.GDB is the database.
    ASSERT_TRUE(QDir(host.path()).mkpath("Data"));
    ASSERT_TRUE(QFile::copy(database.path(), QDir(host.path()).filePath("Data/POSDATA.GDB")));
    const QString pdf = QDir(host.path()).filePath("bill.pdf");
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{"FormTovraBill", "202406150099"}, "找不到進貨單「202406150099」"},
        {{"FormOther", kBill}, "不支援的報表：FormOther"},
        {{"FormTovraBill"}, "用法"},
        {{"FormTovraBill", kBill, "extra"}, "用法"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramRun run = runKanto(QStringList{"--folder", host.path(), "--pdf", pdf} << c.args);
        EXPECT_GT(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // The same folder serves an existing bill: the failures above were the bill's, not the folder's.
    EXPECT_EQ(runKanto({"--folder", host.path(), "--pdf", pdf, "FormTovraBill", kBill}).exitCode, 0);
    EXPECT_TRUE(fileBytes(pdf).startsWith("%PDF-"));
}

TEST(KantoProgram, ADatabaseThatCannotBeOpenedIsReported)
{
    QTemporaryDir host;  // no settings and no Data/POSDATA.GDB
    const ProgramRun run = runKanto(
        {"--folder", host.path(), "--pdf", QDir(host.path()).filePath("x.pdf"), "FormTovraBill", kBill});
    EXPECT_GT(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("讀取資料庫失敗"))) << run.err.toStdString();
}
