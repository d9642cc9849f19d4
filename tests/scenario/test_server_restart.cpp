// A shop's server restarts while a clerk is entering a receipt: F5, the provider and three
// scanned lines, then the server goes down before F8. The clerk is told the bill was not saved,
// the bill stays in editing with everything typed and no number is counted; once the server is
// back on the same port and data, F8 saves the whole bill under the first number of the day:
// the window's connections attach again by themselves.
#include <gtest/gtest.h>

#include "scenario/scanned_lines.h"
#include "support/firebird_server.h"

using namespace tovra;
using tovra::test::BillHarness;
using tovra::test::FirebirdServer;

namespace {

struct TypedLine {
    const char* code;
    double qty, price;
};
const TypedLine kLines[] = {{"W0600", 24, 9}, {"A1001", 2, 980}, {"A2002", 3, 750}};

// What the clerk has typed, as the window holds it.
struct Typed {
    QString provider, billDate, maskEdit1, number;
    QStringList lines;  // code:qty:price per line
    bool operator==(const Typed&) const = default;
};

Typed typedOf(BillHarness& h)
{
    Typed t;
    t.provider = h.header().field("PROVIDER_ID").asString();
    t.billDate = h.header().field("BILL_DATE").asString();
    t.maskEdit1 = h.form().model().MaskEdit1;
    t.number = h.header().field("MASTERBILLID").asString();
    RecordSet& l = h.lines();
    for (int r = 0; r < l.rowCount(); ++r)
        t.lines << QStringLiteral("%1:%2:%3")
                       .arg(l.valueAt(r, l.fieldIndex("TEMPPRODID")).toString())
                       .arg(l.valueAt(r, l.fieldIndex("V_QTY")).toDouble())
                       .arg(l.valueAt(r, l.fieldIndex("V_PRICE")).toDouble());
    return t;
}

TEST(ServerRestart, F8WhileTheServerIsDownKeepsTheBillAndF8AfterItsReturnSavesItWhole)
{
    QString why;
    std::unique_ptr<FirebirdServer> server = FirebirdServer::start(&why);
    if (!server) {
        if (FirebirdServer::installed())
            FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    const QString file = server->uniqueFileName("restart");
    const db::ConnectionParams params = server->databaseFrom(test::cachedSchemaDatabase(test::projectSchemaPath()),
                                                             file);
    const QDate today = QDate::currentDate();
    const QString day = today.toString("yyyy/MM/dd");
    const QString number = today.toString("yyyyMMdd") + "0001";

    BillHarness h(params);
    h.seedDemo();
    h.setCorvane("PD_FAC_CHK", 0);
    h.create();
    ASSERT_TRUE(h.show()) << h.messages().join("|").toStdString();
    ASSERT_TRUE(h.press("F5")) << h.messages().join("|").toStdString();
    ASSERT_TRUE(h.typeHeader("PROVIDER_ID", "P001")) << h.messages().join("|").toStdString();
    for (const TypedLine& l : kLines)
        ASSERT_TRUE(test::scanLine(h, l.code, l.qty, l.price)) << l.code;
    ASSERT_TRUE(h.messages().isEmpty()) << h.messages().join("|").toStdString();
    const Typed before = typedOf(h);
    ASSERT_EQ(before.lines.size(), 3);

    // The server goes down between the last line and F8.
    ASSERT_TRUE(server->stop(&why)) << why.toStdString();
    EXPECT_FALSE(h.press("F8"));
    ASSERT_EQ(h.messages().size(), 1) << h.messages().join("|").toStdString();
    EXPECT_TRUE(h.messages().first().startsWith(QStringLiteral("單據未存檔...!")))
        << h.messages().first().toStdString();
    EXPECT_EQ(h.header().state(), DataSetState::Insert);
    EXPECT_EQ(typedOf(h), before) << "everything typed is still there, and no number was taken";
    EXPECT_EQ(h.form().records().CDS_Instorage.field("MASTERBILLID").asString(), "WAIT");

    // A second F8 while it is still down says the same and keeps the bill as well.
    h.ui().clear();
    EXPECT_FALSE(h.press("F8"));
    ASSERT_EQ(h.messages().size(), 1);
    EXPECT_TRUE(h.messages().first().startsWith(QStringLiteral("單據未存檔...!")));
    EXPECT_EQ(typedOf(h), before);

    // Back on the same port and data: F8 attaches again and saves the whole bill.
    ASSERT_TRUE(server->startAgain(&why)) << why.toStdString();
    h.ui().clear();
    ASSERT_TRUE(h.press("F8")) << h.messages().join("|").toStdString();
    EXPECT_TRUE(h.messages().isEmpty()) << h.messages().join("|").toStdString();
    EXPECT_EQ(h.header().state(), DataSetState::Browse);
    EXPECT_EQ(h.header().field("MASTERBILLID").asString(), number);

    // Read back on a connection of the test's own, made after the restart.
    db::Connection c(params);
    c.open();
    auto count = [&](const QString& sql) { return c.selectValue(sql, {{"B", number}, {"D", day}}).toInt(); };
    EXPECT_EQ(count("select count(*) from TOVRA_MASTER where BILL_DATE = :D"), 1);
    EXPECT_EQ(count("select count(*) from TOVRA_MASTER where MASTERBILLID = :B and PROVIDER_ID = 'P001'"), 1);
    EXPECT_EQ(count("select count(*) from TOVRA_SUB where MASTERBILLID = :B"), 3);
    for (const TypedLine& l : kLines) {
        SCOPED_TRACE(l.code);
        EXPECT_EQ(c.selectValue("select V_QTY from TOVRA_SUB where MASTERBILLID = :B and PROD_ID = :P",
                                {{"B", number}, {"P", QString::fromLatin1(l.code)}})
                      .toDouble(),
                  l.qty);
    }
    // The failed tries counted nothing: the day's counter stands after the one number given.
    EXPECT_EQ(count("select LAST_ID from TEMP_TOVRAID where BILL_DATE = :D"), 2);
}

}  // namespace
