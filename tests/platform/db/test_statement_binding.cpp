// What a bound value becomes in the database: statements are executed many times with other
// values, and the message they send is built once and reused, so each case changes the values
// of one prepared statement between executions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "support/db_backend.h"

using namespace tovra::db;
using tovra::test::Backend;

namespace {

class StatementBinding : public tovra::test::BackendTest {
protected:
    QString schemaPath() const override { return QStringLiteral(TOVRA_DB_TEST_SCHEMA); }
};

INSTANTIATE_TEST_SUITE_P(Db, StatementBinding, tovra::test::BothBackends(), tovra::test::backendName);

QString key(int i) { return QStringLiteral("K%1").arg(i); }

TEST_P(StatementBinding, NumbersBoundByPositionKeepTheirExactValue)
{
    Connection c = connect();
    const struct {
        double value;
        double storedAsNumeric;  // AMT is NUMERIC(15,2): the engine's own rounding to cents
    } cases[] = {
        {0.1 + 0.2, 0.3},
        {1e15 + 0.5, std::numeric_limits<double>::quiet_NaN()},  // beyond 15 digits: not stored there
        {-0.0, 0.0},
        {9007199254740993.0, std::numeric_limits<double>::quiet_NaN()},
        {1.0 / 3.0, 0.33},
        {19.99, 19.99},
        {-0.01, -0.01},
        {1234567890123.45, 1234567890123.45},
        {std::numeric_limits<double>::denorm_min(), 0.0},
        {std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN()},
    };
    {
        Statement ins = c.prepare("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, QTY) values(?, ?, ?)");
        ins.bind(0, QStringLiteral("B"));
        for (int i = 0; i < int(std::size(cases)); ++i) {
            ins.bind(1, key(i));
            ins.bind(2, cases[i].value);
            ins.execute();
        }
    }
    Statement amt = c.prepare("update TOVRA_SUB set AMT = ? where KEYINTIME = ?");
    for (int i = 0; i < int(std::size(cases)); ++i) {
        if (std::isnan(cases[i].storedAsNumeric))
            continue;
        amt.bind(0, cases[i].value);
        amt.bind(1, key(i));
        amt.execute();
        EXPECT_EQ(amt.rowsAffected(), 1);
    }
    for (int i = 0; i < int(std::size(cases)); ++i) {
        Statement s = c.prepare("select QTY, AMT from TOVRA_SUB where KEYINTIME = ?");
        s.bind(0, key(i));
        s.execute();
        ASSERT_TRUE(s.next()) << i;
        const double qty = s.value(0).toDouble();
        EXPECT_EQ(qty, cases[i].value) << "case " << i;
        EXPECT_EQ(std::signbit(qty), std::signbit(cases[i].value)) << "case " << i;
        if (!std::isnan(cases[i].storedAsNumeric))
            EXPECT_DOUBLE_EQ(s.value(1).toDouble(), cases[i].storedAsNumeric) << "case " << i;
        s.close();
    }
}

TEST_P(StatementBinding, LargeIntegersAreNotSentThroughADouble)
{
    Connection c = connect();
    Statement s = c.prepare("select cast(? as bigint), cast(? as integer) from RDB$DATABASE");
    for (const qint64 big : {Q_INT64_C(9007199254740993), Q_INT64_C(-9223372036854775807), Q_INT64_C(0)}) {
        s.bind(0, big);
        s.bind(1, 2147483647);
        s.execute();
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.value(0).toLongLong(), big);
        EXPECT_EQ(s.value(1).toInt(), 2147483647);
        s.close();
    }
}

// One statement, one text parameter, values of every length and kind in turn: the message is
// sized for one value and must grow, shrink back and switch to NULL without mixing them up.
TEST_P(StatementBinding, TextsOfChangingLengthAndNullsReadBackAsSent)
{
    Connection c = connect();
    const QString chinese50 = QString(QStringLiteral("進貨單明細")).repeated(10);  // the column's 50 characters
    const QVariant values[] = {
        QStringLiteral("a"),
        QVariant(),
        QString(""),
        chinese50,
        QString(50, QLatin1Char('x')),
        QStringLiteral("礦泉水 600ml"),
        QVariant(),
        QStringLiteral("b"),
    };
    Statement ins = c.prepare("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME, QTY) values(?, ?, ?, ?)");
    for (int i = 0; i < int(std::size(values)); ++i) {
        ins.bind(0, QStringLiteral("B"));
        ins.bind(1, key(i));
        ins.bind(2, values[i]);
        ins.bind(3, i % 2 ? QVariant() : QVariant(double(i)));  // numbers and NULLs take turns too
        ins.execute();
    }
    Statement sel = c.prepare("select PROD_NAME, QTY from TOVRA_SUB where KEYINTIME = ?");
    for (int i = 0; i < int(std::size(values)); ++i) {
        sel.bind(0, key(i));
        sel.execute();
        ASSERT_TRUE(sel.next());
        const QVariant name = sel.value(0);
        EXPECT_EQ(name.isValid(), values[i].isValid()) << "case " << i;
        EXPECT_EQ(name.toString(), values[i].toString()) << "case " << i;
        EXPECT_EQ(sel.value(1).isValid(), i % 2 == 0) << "case " << i;
        sel.close();
    }
}

TEST_P(StatementBinding, TextTooLongForItsColumnIsRefusedNotCut)
{
    Connection c = connect();
    Statement ins = c.prepare("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME) values(?, ?, ?)");
    const QString tooLong[] = {
        QString(51, QLatin1Char('x')),
        QString(QStringLiteral("進")).repeated(51),
        QString(QStringLiteral("進")).repeated(70),  // more UTF-8 bytes than the column describes
        QString(20000, QLatin1Char('y')),
    };
    for (int i = 0; i < int(std::size(tooLong)); ++i) {
        ins.bind(0, QStringLiteral("B"));
        ins.bind(1, key(i));
        ins.bind(2, tooLong[i]);
        try {
            ins.execute();
            ADD_FAILURE() << "case " << i << " was stored";
        } catch (const DbError& e) {
            // The engine's words: cut inside a character it says "Malformed string".
            EXPECT_TRUE(e.message().contains("truncation", Qt::CaseInsensitive) || e.message().contains("Malformed"))
                << i << ": " << e.what();
        }
    }
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB").toInt(), 0);
    // The statement is still good for a value that fits.
    ins.bind(2, QStringLiteral("ok"));
    ins.execute();
    EXPECT_EQ(c.selectValue("select PROD_NAME from TOVRA_SUB").toString(), "ok");
}

TEST_P(StatementBinding, TextTheColumnsCharacterSetCannotHoldIsReported)
{
    Connection c = connect();
    Statement ins = c.prepare("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME) values(?, ?, ?)");
    ins.bind(0, QStringLiteral("B"));
    ins.bind(1, key(1));
    ins.bind(2, QStringLiteral("茶"));
    ins.execute();
    ins.bind(1, key(2));
    ins.bind(2, QStringLiteral("茶～葉"));  // U+FF5E: in glibc's Big5, not in Firebird's
    try {
        ins.execute();
        ADD_FAILURE() << "an unstorable character was stored";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("Cannot transliterate")) << e.what();
        EXPECT_TRUE(e.message().contains("U+FF5E")) << e.what();
    }
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB").toInt(), 1);
}

// A statement handed out again by the connection must describe the table as it is now: after
// the table changed, what was learnt about the old one at prepare time is gone with it.
TEST_P(StatementBinding, APreparedTextMeetsTheTableAsItIsAfterItChanged)
{
    Connection c = connect();
    c.execute("create table T_BIND (A varchar(3), B integer)");
    {
        Statement s = c.prepare("insert into T_BIND(A, B) values(?, ?)");
        s.bind(0, QStringLiteral("abc"));
        s.bind(1, 1);
        s.execute();
    }  // given back, kept prepared
    c.execute("drop table T_BIND");
    c.execute("create table T_BIND (A varchar(20), B double precision)");
    Statement s = c.prepare("insert into T_BIND(A, B) values(?, ?)");
    s.bind(0, QStringLiteral("longer than three"));
    s.bind(1, 0.1 + 0.2);
    s.execute();
    Statement r = c.prepare("select A, B from T_BIND");
    r.execute();
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), "longer than three");
    EXPECT_EQ(r.value(1).toDouble(), 0.1 + 0.2);
}

TEST_P(StatementBinding, ATakenRowIsMovedOutAndTheNextRowComesWhole)
{
    Connection c = connect();
    c.execute("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME, QTY) values('B', 'K1', '茶', 1.5)");
    c.execute("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME, QTY) values('B', 'K2', null, 2.5)");
    Statement s = c.prepare("select KEYINTIME, PROD_NAME, QTY from TOVRA_SUB order by KEYINTIME");
    s.execute();
    QVariantList row{QStringLiteral("left over"), 1, 2, 3};
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(1).toString(), QStringLiteral("茶"));
    ASSERT_TRUE(s.next());
    EXPECT_FALSE(s.value(1).isValid()) << "a NULL after a value is NULL, not the value before";
    s.takeRow(row);
    EXPECT_EQ(row, (QVariantList{"K2", QVariant(), 2.5}));
    EXPECT_FALSE(row[1].isValid());
    EXPECT_THROW(s.value(0), DbError) << "the row is used up";
    EXPECT_FALSE(s.next());
    // Again from the start, every row taken: the values moved out leave nothing behind.
    s.execute();
    ASSERT_TRUE(s.next());
    s.takeRow(row);
    EXPECT_EQ(row, (QVariantList{"K1", QStringLiteral("茶"), 1.5}));
    ASSERT_TRUE(s.next());
    s.takeRow(row);
    EXPECT_EQ(row, (QVariantList{"K2", QVariant(), 2.5}));
}

// A statement executed for many rows binds straight into its message. Each row of the table is
// one execution; a column left out of a row keeps what was bound before, as any binding does,
// and a binding through bind() that needs another slot rebuilds the message under the values
// written straight into the old one.
TEST_P(StatementBinding, DirectBindingsStoreWhatBindStores)
{
    Connection c = connect();
    enum How { Keep, Direct, AsVariant };
    struct Bound {
        How how;
        QVariant value;  // for Direct: a QString, a double or null
    };
    const struct {
        Bound name, qty, amt;
        QVariant wantName, wantQty, wantAmt;  // as read back
    } rows[] = {
        // Before the first execution there is no message yet: bound as bind() binds.
        {{Direct, QStringLiteral("a")}, {Direct, 1.5}, {Direct, 19.99}, "a", 1.5, 19.99},
        {{Direct, QStringLiteral("礦泉水 600ml")},
         {Direct, 0.1 + 0.2},
         {Direct, -0.01},
         "礦泉水 600ml",
         0.1 + 0.2,
         -0.01},
        {{Direct, QVariant()}, {Direct, QVariant()}, {Direct, 3.0}, QVariant(), QVariant(), 3.0},
        {{Direct, QString("")}, {Direct, -0.0}, {Direct, 1234567890123.45}, "", 0.0, 1234567890123.45},
        // A number for the text takes another slot: the message is rebuilt, and the values
        // written straight into the old one stay bound.
        {{AsVariant, 7}, {Keep, {}}, {Keep, {}}, "7", 0.0, 1234567890123.45},
        // A text again where the message now has a number: bound as bind() binds.
        {{Direct, QStringLiteral("進貨")}, {Direct, 2.25}, {AsVariant, QVariant()}, "進貨", 2.25, QVariant()},
        {{Keep, {}}, {AsVariant, 8}, {Direct, 0.5}, "進貨", 8.0, 0.5},
        {{Direct, QString(QStringLiteral("進貨單明細")).repeated(10)},
         {Direct, 1e300},
         {Keep, {}},
         QString(QStringLiteral("進貨單明細")).repeated(10),
         1e300,
         0.5},
        // UTF-8 of one, two and three bytes in one text.
        {{Direct, QStringLiteral("α×β 25° 茶")}, {Keep, {}}, {Keep, {}}, QStringLiteral("α×β 25° 茶"), 1e300, 0.5},
    };
    auto bindOne = [](Statement& s, int at, const Bound& b) {
        if (b.how == AsVariant)
            s.bind(at, b.value);
        else if (b.how == Direct && !b.value.isValid())
            s.bindNull(at);
        else if (b.how == Direct && b.value.typeId() == QMetaType::QString)
            s.bindText(at, b.value.toString());
        else if (b.how == Direct)
            s.bindReal(at, b.value.toDouble());
    };
    {
        Statement ins = c.prepare(
            "insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME, QTY, AMT) values(?, ?, ?, ?, ?)");
        ins.bindText(0, QStringLiteral("B"));
        for (int i = 0; i < int(std::size(rows)); ++i) {
            ins.bindText(1, key(i));
            bindOne(ins, 2, rows[i].name);
            bindOne(ins, 3, rows[i].qty);
            bindOne(ins, 4, rows[i].amt);
            ins.execute();
        }
    }
    Statement sel = c.prepare("select PROD_NAME, QTY, AMT from TOVRA_SUB where MASTERBILLID = 'B' and KEYINTIME = ?");
    for (int i = 0; i < int(std::size(rows)); ++i) {
        sel.bind(0, key(i));
        sel.execute();
        ASSERT_TRUE(sel.next()) << "row " << i;
        EXPECT_EQ(sel.value(0).isValid(), rows[i].wantName.isValid()) << "row " << i;
        EXPECT_EQ(sel.value(0).toString(), rows[i].wantName.toString()) << "row " << i;
        EXPECT_EQ(sel.value(1).isValid(), rows[i].wantQty.isValid()) << "row " << i;
        EXPECT_EQ(sel.value(1).toDouble(), rows[i].wantQty.toDouble()) << "row " << i;
        EXPECT_EQ(sel.value(2).isValid(), rows[i].wantAmt.isValid()) << "row " << i;
        EXPECT_DOUBLE_EQ(sel.value(2).toDouble(), rows[i].wantAmt.toDouble()) << "row " << i;
        sel.close();
    }
}

// A text written straight into the message is narrowed eight or four ASCII units at a time
// and written as UTF-8 unit by unit after: every length about those blocks, with other
// characters (below and above U+8000) before, inside and after them, reads back as sent.
TEST_P(StatementBinding, DirectTextsOfEveryLengthAndMixReadBackAsSent)
{
    Connection c = connect();
    const QString texts[] = {
        "",
        "a",
        "abc",
        "abcd",
        "abcde",
        "abcdefgh",
        "abcdefghi",
        "abcdefghijkl",
        "abcdefghijklmno",
        "abcdefghijklmnop",
        "abcdefghijklmnopq",
        QStringLiteral("abcdefg臺"),
        QStringLiteral("臺abcdefgh"),
        QStringLiteral("abcdefgh臺abc"),
        QStringLiteral("abcdefghijk臺"),
        QStringLiteral("abcdefghijkl臺"),
        QStringLiteral("茶abcd"),
        QStringLiteral("abcd茶"),
        QStringLiteral("abc茶defg"),
        QStringLiteral("ab×cdefgh°ij"),  // two-byte characters
        QStringLiteral("600ml*24入"),
        QStringLiteral("α×β 25° 茶"),
        QString(QStringLiteral("進貨單明細")).repeated(10),
        QString(50, QLatin1Char('x')),
        QStringLiteral("x") + QString(QStringLiteral("進")).repeated(49),
        QString(49, QLatin1Char('y')) + QStringLiteral("茶"),
        QString(QLatin1String("~\x7F\x01 ")),  // the last ASCII, control characters
    };
    Statement ins = c.prepare("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME) values(?, ?, ?)");
    ins.bindText(0, QStringLiteral("B"));
    ins.bindText(1, key(99));
    ins.bindText(2, QStringLiteral("first"));
    ins.execute();  // the message exists: what follows is written straight into it
    for (int i = 0; i < int(std::size(texts)); ++i) {
        ins.bindText(1, key(i));
        ins.bindText(2, texts[i]);
        ins.execute();
    }
    Statement sel = c.prepare("select PROD_NAME from TOVRA_SUB where KEYINTIME = ?");
    for (int i = 0; i < int(std::size(texts)); ++i) {
        sel.bind(0, key(i));
        sel.execute();
        ASSERT_TRUE(sel.next()) << "case " << i;
        EXPECT_EQ(sel.value(0).toString(), texts[i]) << "case " << i;
        sel.close();
    }
}

// Written straight into the message, a text is still the engine's to refuse: too long for its
// column, or with a character the column's character set lacks, reported as bind() reports it.
TEST_P(StatementBinding, DirectTextsAreRefusedAsBoundTextsAre)
{
    Connection c = connect();
    Statement ins = c.prepare("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, PROD_NAME) values(?, ?, ?)");
    ins.bindText(0, QStringLiteral("B"));
    ins.bindText(1, key(0));
    ins.bindText(2, QStringLiteral("ok"));
    ins.execute();  // the message exists: what follows is written straight into it
    const struct {
        QString text;
        const char* want;
    } refused[] = {
        {QString(51, QLatin1Char('x')), "truncation"},
        {QString(QStringLiteral("進")).repeated(51), "truncation"},
        {QString(QStringLiteral("進")).repeated(70), "truncation"},  // more than the slot's room
        {QStringLiteral("茶～葉"), "U+FF5E"},  // U+FF5E: in glibc's Big5, not in Firebird's
        {QStringLiteral("茶🍵"), "U+1F375"},  // outside the BMP: a surrogate pair, one character
        {QStringLiteral("abcdefgh🍵"), "U+1F375"},  // ... after whole blocks of ASCII
    };
    for (int i = 0; i < int(std::size(refused)); ++i) {
        ins.bindText(1, key(i + 1));
        ins.bindText(2, refused[i].text);
        try {
            ins.execute();
            ADD_FAILURE() << "case " << i << " was stored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(refused[i].want, Qt::CaseInsensitive) || e.message().contains("Malformed"))
                << i << ": " << e.what();
        }
    }
    ins.bindText(1, key(9));
    ins.bindText(2, QStringLiteral("茶"));
    ins.execute();
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB").toInt(), 2);
    EXPECT_EQ(c.selectValue("select PROD_NAME from TOVRA_SUB where KEYINTIME = 'K9'").toString(), QStringLiteral("茶"));
}

// A statement given back and handed out again has nothing bound, whatever was written straight
// into its message before.
TEST_P(StatementBinding, AStatementHandedOutAgainForgetsItsDirectBindings)
{
    Connection c = connect();
    const QString sql = QStringLiteral("insert into TOVRA_SUB(MASTERBILLID, KEYINTIME, QTY) values(?, ?, ?)");
    {
        Statement ins = c.prepare(sql);
        for (int i = 0; i < 2; ++i) {
            ins.bindText(0, QStringLiteral("B"));
            ins.bindText(1, key(i));
            ins.bindReal(2, 1.5);
            ins.execute();
        }
    }
    Statement again = c.prepare(sql);
    again.bindText(0, QStringLiteral("B"));
    again.bindText(1, key(5));
    EXPECT_THROW(again.execute(), DbError);
    EXPECT_EQ(c.selectValue("select count(*) from TOVRA_SUB").toInt(), 2);
}

}  // namespace
