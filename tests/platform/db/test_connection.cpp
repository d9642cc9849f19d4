#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/db/connection.h"
#include "platform/db/lock_retry.h"
#include "platform/db/statement_row_source.h"
#include "support/db_backend.h"

using namespace tovra::db;
using tovra::test::Backend;

namespace {

class DbTest : public tovra::test::BackendTest {
protected:
    QString schemaPath() const override { return QStringLiteral(TOVRA_DB_TEST_SCHEMA); }
};

INSTANTIATE_TEST_SUITE_P(Db, DbTest, tovra::test::BothBackends(), tovra::test::backendName);

TEST_P(DbTest, TheSchemaScriptCreatedItsTablesProcedureAndRows)
{
    Connection c = connect();
    EXPECT_EQ(c.selectValue("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in "
                            "('PRODUCT', 'TEMP_TOVRAID', 'TOVRA_SUB')")
                  .toInt(),
              3);
    EXPECT_EQ(c.selectValue("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE").toString(), "BIG_5");
    EXPECT_EQ(c.selectValue("select N from NEXT_ID('2024/01/31')").toInt(), 1);
    EXPECT_EQ(c.selectValue("select LAST_ID from TEMP_TOVRAID").toInt(), 2);
}

// The closing dates of the bill guards are carried in table names.
TEST_P(DbTest, ClosingDatesComeFromTheGreatestMatchingTableName)
{
    Connection c = connect();
    const QString tempdep = "select SUBSTRING(MAX(TRIM(RDB$RELATION_NAME)) FROM 9 FOR 8) from RDB$RELATIONS \n"
                            "WHERE RDB$RELATION_NAME LIKE 'TEMPDEP_%' ";
    const QString bkdep = "select SUBSTRING(MAX(TRIM(RDB$RELATION_NAME)) FROM 6 FOR 8) from RDB$RELATIONS \n"
                          "WHERE RDB$RELATION_NAME LIKE 'BKDEP%' ";
    EXPECT_FALSE(c.selectValue(tempdep).isValid());
    EXPECT_FALSE(c.selectValue(bkdep).isValid());

    for (const char* ddl : {"create table TEMPDEP_20231231 (A integer)", "create table TEMPDEP_20240131 (A integer)",
                            "create table BKDEP20240131 (A integer)", "create table BKDEP20230630 (A integer)"})
        c.execute(ddl);
    EXPECT_EQ(c.selectValue(tempdep).toString(), "20240131");
    EXPECT_EQ(c.selectValue(bkdep).toString(), "20240131");

    // The old UDF spelling is not there: the server says so in its own words.
    try {
        c.selectValue("select SUBSTR(MAX(RDB$RELATION_NAME),6,13) from RDB$RELATIONS");
        FAIL() << "SUBSTR is not a built-in function";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("Function unknown")) << e.what();
        EXPECT_TRUE(e.message().contains("SUBSTR")) << e.what();
    }
}

TEST_P(DbTest, TraditionalChineseRoundTripsAndTakesTwoBytesACharacterInBig5)
{
    Connection c = connect();
    Statement ins = c.prepare(
        "insert into PRODUCT (PROD_ID, PROD_NAME, STD_COST, PACK_QTY) values (:ID, :NAME, :COST, :QTY)");
    const struct {
        const char* name;
        int bytes, chars;
        double cost;
    } rows[] = {{"寄賣", 4, 2, 0},
                {"進貨作業", 8, 4, 12.5},
                {"鮮奶（大）", 10, 5, 25},
                {"abc中文123", 10, 8, 37.5},
                {"", 0, 0, 50}};
    for (int i = 0; i < int(std::size(rows)); ++i) {
        ins.bindAll({{"ID", QString::number(i)},
                     {"NAME", QString::fromUtf8(rows[i].name)},
                     {"COST", rows[i].cost},
                     {"QTY", i}});
        ins.execute();
        EXPECT_EQ(ins.rowsAffected(), 1);
    }
    Statement sel = c.prepare("select PROD_NAME, octet_length(PROD_NAME) as BYTES, char_length(PROD_NAME) as CHARS, "
                              "STD_COST, PACK_QTY from PRODUCT where PROD_ID = :ID");
    for (int i = 0; i < int(std::size(rows)); ++i) {
        sel.bind("id", QString::number(i));
        sel.execute();
        ASSERT_TRUE(sel.next());
        EXPECT_EQ(sel.value("prod_name").toString(), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(sel.value("BYTES").toInt(), rows[i].bytes) << rows[i].name;
        EXPECT_EQ(sel.value("CHARS").toInt(), rows[i].chars) << rows[i].name;
        EXPECT_DOUBLE_EQ(sel.value("STD_COST").toDouble(), rows[i].cost);
        EXPECT_EQ(sel.value(4).toInt(), i);
        EXPECT_FALSE(sel.next());
    }
}

TEST_P(DbTest, NullsAndTypesGoInAndComeOutAsTheyAre)
{
    Connection c = connect();
    c.execute("insert into TOVRA_SUB (MASTERBILLID, KEYINTIME, PROD_ID, QTY, AMT, REMARK) "
              "values (:M, :K, :P, :Q, :A, :R)",
              {{"M", "200603080015"}, {"K", "1"}, {"P", QVariant()}, {"Q", 2}, {"A", 1234.56}, {"R", QString("")}});
    Statement s = c.prepare("select s.*, 'x' as MASTERBILLID from TOVRA_SUB s");
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_FALSE(s.value("PROD_ID").isValid());  // null stays null
    EXPECT_TRUE(s.value("REMARK").isValid());  // empty is not null
    EXPECT_EQ(s.value("REMARK").toString(), "");
    EXPECT_EQ(s.value("QTY").metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(s.value("AMT").toDouble(), 1234.56);  // NUMERIC(15,2) reads as a real
    EXPECT_EQ(s.value("masterbillid").toString(), "200603080015");  // the first of a name wins

    const struct {
        const char* name;
        ColumnType type;
        int size;
    } expected[] = {{"MASTERBILLID", ColumnType::Text, 20},
                    {"PROD_NAME", ColumnType::Text, 50},
                    {"QTY", ColumnType::Real, 8},
                    {"AMT", ColumnType::Real, 8},
                    {"REMARK", ColumnType::Text, 100}};
    for (const auto& e : expected) {
        const int i = s.columnIndex(e.name);
        ASSERT_GE(i, 0) << e.name;
        EXPECT_EQ(s.column(i).name, e.name);
        EXPECT_EQ(s.column(i).type, e.type) << e.name;
        EXPECT_EQ(s.column(i).size, e.size) << e.name;
    }
    EXPECT_EQ(s.column(s.columnIndex("MASTERBILLID")).relation, "TOVRA_SUB");
    EXPECT_EQ(s.columnIndex("NO_SUCH"), -1);
    EXPECT_THROW(s.value("NO_SUCH"), DbError);

    Statement cnt = c.prepare("select count(*) as N, cast(1 as integer) as I from RDB$DATABASE");
    cnt.execute();
    ASSERT_TRUE(cnt.next());
    EXPECT_EQ(cnt.column(1).type, ColumnType::Integer);
    EXPECT_EQ(cnt.value("I").metaType().id(), QMetaType::Int);
}

TEST_P(DbTest, DatesBooleansBigIntegersAndTextBlobsRoundTrip)
{
    Connection c = connect();
    Statement s = c.prepare("select cast(:D as date) as D, cast(:TS as timestamp) as TS, cast(:B as boolean) as B, "
                            "cast(:BIG as bigint) as BIG, cast(:TXT as blob sub_type text) as TXT, "
                            "cast(:NUM as varchar(20)) as NUM from RDB$DATABASE");
    const QString longText = QString::fromUtf8("進貨").repeated(40000);  // past one blob segment
    s.bindAll({{"D", QDate(2024, 1, 31)},
               {"TS", QDateTime(QDate(2006, 3, 8), QTime(13, 45, 6, 789))},
               {"B", true},
               {"BIG", qint64(1) << 40},
               {"TXT", longText},
               {"NUM", 12.5}});
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value("D").toDate(), QDate(2024, 1, 31));
    EXPECT_EQ(s.value("TS").toDateTime(), QDateTime(QDate(2006, 3, 8), QTime(13, 45, 6, 789)));
    EXPECT_EQ(s.value("B").toBool(), true);
    EXPECT_EQ(s.value("BIG").toLongLong(), qint64(1) << 40);
    EXPECT_EQ(s.value("TXT").toString(), longText);
    // The engine writes a real into text its own way: callers that store a number's text send
    // the text they mean.
    EXPECT_NE(s.value("NUM").toString(), "12.5");
    EXPECT_DOUBLE_EQ(s.value("NUM").toString().toDouble(), 12.5);
}

// A row kept packed reads back, column by column, exactly as next() gives it: every kind of
// column, nulls and empty text, CHAR padding, Chinese text, and rows wide enough that the
// packed form needs its wide marks.
TEST_P(DbTest, PackedRowsReadBackAsTheirValues)
{
    Connection c = connect();
    const char* kinds =
        "select cast(:T as varchar(10) character set big_5) as T, cast(:C as char(5)) as C, cast(:E as varchar(5)) as "
        "E, "
        "cast(:R as double precision) as R, cast(:N as numeric(9,2)) as N, cast(:I as integer) as I, "
        "cast(:S as smallint) as S, cast(:BIG as bigint) as BIG, cast(:D as date) as D, cast(:TM as time) as TM, "
        "cast(:TS as timestamp) as TS, cast(:B as boolean) as B, cast(:W1 as varchar(8000) character set utf8) as W1, "
        "cast(:W2 as varchar(8000) character set utf8) as W2, cast(:W3 as varchar(8000) character set utf8) as W3, "
        "cast(:L as varchar(3)) as L from RDB$DATABASE";
    const QString wide = QString::fromUtf8("進").repeated(8000);  // 24,000 bytes a column
    const QVariantMap full{{"T", QString::fromUtf8("進貨作業")},
                           {"C", "ab"},
                           {"E", ""},
                           {"R", 1234.5678},
                           {"N", 12.34},
                           {"I", -7},
                           {"S", 3},
                           {"BIG", qint64(1) << 40},
                           {"D", QDate(2026, 12, 23)},
                           {"TM", QTime(13, 45, 6, 789)},
                           {"TS", QDateTime(QDate(2006, 3, 8), QTime(1, 2, 3))},
                           {"B", true},
                           {"W1", wide},
                           {"W2", wide},
                           {"W3", wide},
                           {"L", "end"}};
    QVariantMap nulls;
    for (auto it = full.begin(); it != full.end(); ++it)
        nulls.insert(it.key(), QVariant());
    for (const QVariantMap& params : {full, nulls}) {
        SCOPED_TRACE(params.value("T").isValid() ? "values" : "nulls");
        Statement asValues = c.prepare(kinds);
        asValues.bindAll(params);
        asValues.execute();
        ASSERT_TRUE(asValues.next());
        Statement packed = c.prepare(QString(kinds) + " ");  // another statement, not the one above
        packed.bindAll(params);
        packed.execute();
        std::vector<unsigned char> row(packed.packedRowLimit());
        ASSERT_GT(row.size(), 3u * 24000u);
        const size_t used = packed.nextPacked(row.data());
        ASSERT_GT(used, 0u);
        EXPECT_LE(used, row.size());
        for (int i = 0; i < asValues.columnCount(); ++i) {
            SCOPED_TRACE(asValues.column(i).name.toStdString());
            const QVariant want = asValues.value(i);
            const QVariant got = packed.unpackValue(row.data(), i);
            EXPECT_EQ(got.metaType(), want.metaType());
            EXPECT_EQ(got, want);
        }
        EXPECT_EQ(packed.nextPacked(row.data()), 0u) << "one row, then the end";
    }

    // Short rows take little: the marks are two bytes, the texts only as long as they are.
    Statement narrow = c.prepare(
        "select cast('ab' as varchar(50)) as A, cast(null as varchar(50)) as B from RDB$DATABASE");
    narrow.execute();
    std::vector<unsigned char> row(narrow.packedRowLimit());
    EXPECT_EQ(narrow.nextPacked(row.data()), 2u * 2u + 2u + 2u);
    EXPECT_EQ(narrow.unpackValue(row.data(), 0), QVariant(QString("ab")));
    EXPECT_FALSE(narrow.unpackValue(row.data(), 1).isValid());
    EXPECT_THROW(narrow.unpackValue(row.data(), 2), DbError);

    // A blob is read through the fetch's transaction: such rows are only ever values.
    Statement blob = c.prepare("select cast('x' as blob sub_type text) as TXT from RDB$DATABASE");
    EXPECT_EQ(blob.packedRowLimit(), 0u);

    // What was fetched stays readable once the connection is gone (a server that died while a
    // bill is shown).
    auto gone = std::make_unique<Connection>(m_params);
    gone->open();
    Statement kept = gone->prepare(
        "select cast(:T as varchar(10)) as T, cast(2.5 as double precision) as R from RDB$DATABASE");
    kept.bind("T", QString::fromUtf8("進貨"));
    kept.execute();
    std::vector<unsigned char> keptRow(kept.packedRowLimit());
    ASSERT_GT(kept.nextPacked(keptRow.data()), 0u);
    gone.reset();
    EXPECT_EQ(kept.unpackValue(keptRow.data(), 0), QVariant(QString::fromUtf8("進貨")));
    EXPECT_EQ(kept.unpackValue(keptRow.data(), 1), QVariant(2.5));
}

TEST_P(DbTest, ABarcodeLookupUsesItsIndex)
{
    Connection c = connect();
    Statement s = c.prepare("select PROD_NAME from PRODUCT where PROD_BARCODE = :CODE");
    EXPECT_TRUE(s.plan().contains("IX_PRODUCT_BARCODE")) << s.plan().toStdString();
}

TEST_P(DbTest, OneNameMayStandForSeveralPlacesAndBindingsStayBetweenRuns)
{
    Connection c = connect();
    c.execute("insert into PRODUCT (PROD_ID, PROD_BARCODE, PROD_NAME) values ('A1', '471000', '甲')");
    c.execute("insert into PRODUCT (PROD_ID, PROD_BARCODE, PROD_NAME) values ('471000X', 'B2', '乙')");
    Statement s = c.prepare("select PROD_NAME from PRODUCT where PROD_ID = :CODE or PROD_BARCODE = :CODE order by 1");
    EXPECT_EQ(s.parameterNames(), QStringList{"CODE"});
    EXPECT_THROW(s.execute(), DbError);  // nothing bound yet
    s.bind(":code", "471000");
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), "甲");
    EXPECT_FALSE(s.next());
    s.execute();  // same binding again
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), "甲");
    s.bind("CODE", "B2");
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), "乙");
    EXPECT_THROW(s.bind("OTHER", 1), DbError);
}

// A statement given back is handed out again for the same text, but as if freshly prepared:
// nothing bound, no cursor left open, and never to two owners at once.
TEST_P(DbTest, AGivenBackStatementComesBackFreshAndOnlyToOneOwner)
{
    Connection c = connect();
    c.execute("insert into PRODUCT (PROD_ID, PROD_NAME) values ('A1', '甲')");
    c.execute("insert into PRODUCT (PROD_ID, PROD_NAME) values ('A2', '乙')");
    const QString byId = "select PROD_NAME from PRODUCT where PROD_ID >= :ID order by PROD_ID";
    const int idleBefore = c.idleStatementCount();
    {
        Statement s = c.prepare(byId);
        s.bind("ID", "A1");
        s.execute();
        ASSERT_TRUE(s.next());  // given back with its cursor still open
    }
    EXPECT_EQ(c.idleStatementCount(), idleBefore + 1);

    Statement again = c.prepare(byId);
    EXPECT_EQ(c.idleStatementCount(), idleBefore);
    EXPECT_THROW(again.execute(), DbError) << "the old binding must not come back with it";
    EXPECT_FALSE(again.next());
    again.bind("ID", "A2");
    again.execute();
    Statement second = c.prepare(byId);  // the first is in use: a statement of its own
    second.bind("ID", "A1");
    second.execute();
    ASSERT_TRUE(again.next());
    ASSERT_TRUE(second.next());
    EXPECT_EQ(again.value(0).toString(), "乙");
    EXPECT_EQ(second.value(0).toString(), "甲");
    ASSERT_TRUE(second.next());
    EXPECT_EQ(second.value(0).toString(), "乙");
    EXPECT_FALSE(again.next());

    // Moving another statement over one gives the overwritten one back.
    Statement other = c.prepare("select count(*) from PRODUCT");
    const int idle = c.idleStatementCount();
    other = std::move(second);
    EXPECT_EQ(c.idleStatementCount(), idle + 1);
}

// Kept statements hold their tables: a metadata change on the same connection frees them
// first, and so does a rollback, whose tables they may name.
TEST_P(DbTest, KeptStatementsNeverHoldUpAMetadataChange)
{
    Connection c = connect();
    c.execute("create table SCRATCH (A integer)");
    c.startTransaction();
    c.execute("insert into SCRATCH values (1)");
    EXPECT_EQ(c.selectValue("select count(*) from SCRATCH").toInt(), 1);
    c.commit();
    EXPECT_GT(c.idleStatementCount(), 0);
    EXPECT_NO_THROW(c.execute("drop table SCRATCH"));
    c.startTransaction();
    EXPECT_THROW(c.selectValue("select count(*) from SCRATCH"), DbError);
    c.rollback();

    c.startTransaction();
    c.execute("create table SCRATCH2 (A integer)");
    c.commit();
    c.startTransaction();
    EXPECT_EQ(c.selectValue("select count(*) from SCRATCH2").toInt(), 0);
    c.rollback();
    EXPECT_EQ(c.idleStatementCount(), 0);
}

// The pool keeps the most recently given back and frees the oldest.
TEST_P(DbTest, ThePoolOfKeptStatementsIsBounded)
{
    Connection c = connect();
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(c.selectValue(QString("select %1 from RDB$DATABASE").arg(i)).toInt(), i);
    EXPECT_EQ(c.idleStatementCount(), 32);
    EXPECT_EQ(c.selectValue("select 49 from RDB$DATABASE").toInt(), 49);
    c.close();
    EXPECT_EQ(c.idleStatementCount(), 0);
}

TEST_P(DbTest, UpdateReturningGivesTheRowAndANullWhenNothingMatched)
{
    Connection c = connect();
    Statement inc = c.prepare("update TEMP_TOVRAID set LAST_ID = LAST_ID + 1 where BILL_DATE = :D returning LAST_ID");
    inc.bind("D", "2024/01/31");
    for (int expected : {2, 3}) {
        inc.execute();
        ASSERT_TRUE(inc.next());
        EXPECT_EQ(inc.value("LAST_ID").toInt(), expected);
        EXPECT_FALSE(inc.next());
    }
    inc.bind("D", "1999/01/01");
    inc.execute();
    ASSERT_TRUE(inc.next());
    EXPECT_FALSE(inc.value(0).isValid());  // no row: a null output, not an error
    EXPECT_EQ(inc.rowsAffected(), 0);
}

TEST_P(DbTest, RowsAreFetchedAPacketAtATime)
{
    Connection c = connect();
    c.execute("execute block as declare i integer = 0; begin "
              "while (i < 250) do begin insert into PRODUCT (PROD_ID, PACK_QTY) values (lpad(:i, 6, '0'), :i); i = i + "
              "1; end end");
    Statement s = c.prepare("select PROD_ID, PACK_QTY from PRODUCT order by PROD_ID");
    s.execute();
    int seen = 0;
    for (int i = 0; i < 100 && s.next(); ++i)
        EXPECT_EQ(s.value("PACK_QTY").toInt(), seen++);
    // Between two packets the connection does other work, committed at once.
    c.execute("update TEMP_TOVRAID set LAST_ID = 7");
    Connection other = connect();
    EXPECT_EQ(other.selectValue("select LAST_ID from TEMP_TOVRAID").toInt(), 7);
    while (s.next())
        EXPECT_EQ(s.value(1).toInt(), seen++);
    EXPECT_EQ(seen, 250);
    EXPECT_FALSE(s.next());
    EXPECT_THROW(s.value(0), DbError);
}

TEST_P(DbTest, ReadCommittedSeesCommittedWorkOfAnotherConnectionInsideATransaction)
{
    Connection a = connect();
    Connection b = connect();
    b.startTransaction();
    EXPECT_TRUE(b.inTransaction());
    EXPECT_EQ(b.selectValue("select RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') from RDB$DATABASE").toString(),
              "READ COMMITTED");
    const QString count = "select count(*) from PRODUCT";
    EXPECT_EQ(b.selectValue(count).toInt(), 0);

    a.startTransaction();
    a.execute("insert into PRODUCT (PROD_ID) values ('P1')");
    EXPECT_EQ(a.selectValue(count).toInt(), 1);  // its own work
    EXPECT_EQ(b.selectValue(count).toInt(), 0);  // not committed: not seen
    a.commit();
    EXPECT_FALSE(a.inTransaction());
    EXPECT_EQ(b.selectValue(count).toInt(), 1);  // committed: seen, in the same transaction
    b.rollback();

    // Outside a transaction each statement is committed at once.
    a.execute("insert into PRODUCT (PROD_ID) values ('P2')");
    EXPECT_EQ(b.selectValue(count).toInt(), 2);
    // A select outside reads in a read-only snapshot of its own.
    EXPECT_EQ(a.selectValue("select RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL') from RDB$DATABASE").toString(),
              "SNAPSHOT");
}

// A record set's rows come from the long-lived read transaction while they browse (a list shown
// a packet at a time), or from a snapshot of their own when read whole at once.
TEST_P(DbTest, ARowSourceBrowsesInTheReadTransactionOrReadsASnapshotOfItsOwn)
{
    Connection c = connect();
    const QString sql = "select RDB$GET_CONTEXT('SYSTEM', 'ISOLATION_LEVEL'), RDB$GET_CONTEXT('SYSTEM', 'READ_ONLY') "
                        "from RDB$DATABASE";
    const struct {
        StatementRowSource::Reading reading;
        const char *isolation, *readOnly;
    } cases[] = {{StatementRowSource::Reading::Browsing, "READ COMMITTED", "TRUE"},
                 {StatementRowSource::Reading::Snapshot, "SNAPSHOT", "TRUE"}};
    for (const auto& k : cases) {
        StatementRowSource rows(c, sql, {}, k.reading);
        QVariantList row;
        ASSERT_TRUE(rows.fetch(row));
        EXPECT_EQ(row.value(0).toString(), k.isolation);
        EXPECT_EQ(row.value(1).toString(), k.readOnly);
    }
}

// A select of a procedure that writes is refused by a read-only transaction: outside a
// transaction it is run again, unseen, in one that may write, whether it browses or not.
TEST_P(DbTest, ASelectOfAProcedureThatWritesRunsAndIsCommittedOutsideATransaction)
{
    Connection c = connect();
    c.execute("create procedure ADD_PRODUCT (ID varchar(20)) returns (ADDED varchar(20)) as begin "
              "insert into PRODUCT (PROD_ID) values (:ID); ADDED = :ID; suspend; end");
    Connection other = connect();
    for (const bool browsing : {false, true}) {
        SCOPED_TRACE(browsing ? "browsing" : "not browsing");
        const QString id = browsing ? QStringLiteral("B1") : QStringLiteral("N1");
        Statement s = c.prepare("select ADDED from ADD_PRODUCT(:ID)");
        s.setBrowsing(browsing);
        s.bind("ID", id);
        s.execute();
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.value(0).toString(), id);
        EXPECT_FALSE(s.next());
        EXPECT_EQ(other.selectValue("select count(*) from PRODUCT where PROD_ID = :ID", {{"ID", id}}).toInt(), 1);
    }
}

// A cursor's own snapshot keeps old row versions from being collected while it lives: it must
// end with the cursor, and only a browsing select may read without one.
TEST_P(DbTest, ASelectOutsideATransactionReadsInATransactionOfItsOwnThatEndsWithItsCursor)
{
    Connection c = connect();
    Connection watch = connect();
    c.execute("insert into PRODUCT (PROD_ID) values ('P1')");
    c.execute("insert into PRODUCT (PROD_ID) values ('P2')");
    const qint64 id = c.selectValue("select CURRENT_CONNECTION from RDB$DATABASE").toLongLong();
    // A read-only snapshot (isolation mode 1); the connection's read transaction is read
    // committed (2).
    const auto ownTransactions = [&] {
        return watch
            .selectValue("select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = :A "
                         "and MON$ISOLATION_MODE = 1 and MON$READ_ONLY = 1",
                         {{"A", id}})
            .toInt();
    };
    const QString sql = "select PROD_ID from PRODUCT order by PROD_ID";
    const struct {
        bool browsing;
        int whileOpen;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& k : cases) {
        Statement s = c.prepare(sql);
        s.setBrowsing(k.browsing);
        s.execute();
        ASSERT_TRUE(s.next());
        EXPECT_EQ(ownTransactions(), k.whileOpen) << "browsing " << k.browsing;
        EXPECT_TRUE(s.next());
        EXPECT_FALSE(s.next());
        EXPECT_EQ(ownTransactions(), 0) << "browsing " << k.browsing;
    }
    // Closed early, executed again, or given back: each ends the transaction too.
    Statement s = c.prepare(sql);
    s.execute();
    ASSERT_TRUE(s.next());
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(ownTransactions(), 1);
    s.close();
    EXPECT_EQ(ownTransactions(), 0);
    s.execute();
    ASSERT_TRUE(s.next());
    s = c.prepare("select PROD_ID from PRODUCT where PROD_ID = 'P2'");
    EXPECT_EQ(ownTransactions(), 0);
    // A statement given back while browsing is handed out again reading in its own transaction.
    s.setBrowsing(true);
    s = c.prepare(sql);
    s.execute();
    ASSERT_TRUE(s.next());
    EXPECT_EQ(ownTransactions(), 1);
}

// A lookup that stops on an error must say so: taken for the end of the rows, the product it
// was looking for would be reported as missing.
TEST_P(DbTest, AnErrorWhileFetchingIsThrownNotTakenForTheEnd)
{
    Connection c = connect();
    c.execute("insert into PRODUCT (PROD_ID, PACK_QTY) values ('A', 1)");
    c.execute("insert into PRODUCT (PROD_ID, PACK_QTY) values ('B', 2)");
    for (const bool browsing : {false, true}) {
        Statement s = c.prepare("select 1 / (PACK_QTY - 2) from PRODUCT order by PROD_ID");
        s.setBrowsing(browsing);
        s.execute();
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.value(0).toInt(), -1);
        try {
            const bool more = s.next();
            ADD_FAILURE() << "next() gave " << more << " instead of the division's error, browsing " << browsing;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains("divide by zero")) << e.what();
        }
        EXPECT_THROW(s.value(0), DbError);
    }
    EXPECT_EQ(c.selectValue("select count(*) from PRODUCT").toInt(), 2);
}

TEST_P(DbTest, TheGuardRollsBackUnlessCommitted)
{
    Connection c = connect();
    {
        TransactionGuard tx(c);
        c.execute("insert into PRODUCT (PROD_ID) values ('LOST')");
    }
    EXPECT_FALSE(c.inTransaction());
    {
        TransactionGuard tx(c);
        c.execute("insert into PRODUCT (PROD_ID) values ('KEPT')");
        tx.commit();
    }
    try {
        TransactionGuard tx(c);
        c.execute("insert into PRODUCT (PROD_ID) values ('ALSO_LOST')");
        c.execute("insert into PRODUCT (PROD_ID) values ('KEPT')");  // duplicate key
        tx.commit();
        FAIL() << "the duplicate key must fail";
    } catch (const DbError& e) {
        EXPECT_EQ(e.sqlCode(), -803) << e.what();
        EXPECT_EQ(e.gdsCode(), 335544665L) << e.what();
        EXPECT_TRUE(e.isDuplicateKey()) << e.what();
        EXPECT_FALSE(e.isLockConflict()) << e.what();
        EXPECT_TRUE(e.message().contains("PK_PRODUCT")) << e.what();
    }
    EXPECT_FALSE(c.inTransaction());
    Connection other = connect();
    EXPECT_EQ(other.selectValue("select list(PROD_ID) from PRODUCT").toString(), "KEPT");
    EXPECT_THROW(c.commit(), DbError);
    c.startTransaction();
    EXPECT_THROW(c.startTransaction(), DbError);
    c.rollback();
}

TEST_P(DbTest, StatementErrorsCarryTheServersText)
{
    Connection c = connect();
    const struct {
        const char* sql;
        const char* text;
        int sqlCode;
    } cases[] = {{"select * from NO_SUCH_TABLE", "Table unknown", -204},
                 {"select NO_SUCH_COLUMN from PRODUCT", "Column unknown", -206},
                 {"insert into PRODUCT (PROD_ID) values (null)", "PROD_ID", -625},
                 // VARCHAR(20) in BIG_5 is 40 bytes: the engine checks bytes, so 41 letters are too many
                 {"insert into PRODUCT (PROD_ID) values ('12345678901234567890123456789012345678901')",
                  "string right truncation", -802}};
    for (const auto& k : cases) {
        try {
            c.execute(k.sql);
            ADD_FAILURE() << k.sql;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(k.text)) << e.what();
            EXPECT_EQ(e.sqlCode(), k.sqlCode) << e.what();
        }
    }
    EXPECT_TRUE(c.isOpen());  // the connection goes on
    EXPECT_EQ(c.selectValue("select count(*) from PRODUCT").toInt(), 0);
}

TEST_P(DbTest, ACharacterBig5CannotHoldIsNamed)
{
    Connection c = connect();
    Statement ins = c.prepare("insert into PRODUCT (PROD_ID, PROD_NAME) values ('X', :NAME)");
    const struct {
        const char* text;
        const char* bad;
        const char* code;
    } cases[] = {
        {"特價€99", "€", "U+20AC"}, {"鮮奶～", "～", "U+FF5E"}, {"Café", "é", "U+00E9"}, {"表情😀", "😀", "U+1F600"}};
    for (const auto& k : cases) {
        ins.bind("NAME", QString::fromUtf8(k.text));
        try {
            ins.execute();
            ADD_FAILURE() << k.text << " was stored";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains("Cannot transliterate character")) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.bad))) << e.what();
            EXPECT_TRUE(e.message().contains(k.code)) << e.what();
        }
    }
    // Big5 box drawing passes.
    ins.bind("NAME", QString::fromUtf8("─┼─"));
    EXPECT_NO_THROW(ins.execute());
}

// a commits only once b's update is running and has met a's record, waiting on its lock:
// committed earlier, b would find the row free and no conflict would happen. The monitoring
// tables tell; an attachment writes its part of them once between two of its own steps, so
// b names itself (`waiter`, 0 until then) only as its last step before the update, and nothing
// looks at it before. False when b was never seen waiting, or was `done` first.
bool seenWaitingOnALock(Connection& watch, const std::atomic<qint64>& waiter, const std::atomic<bool>& done)
{
    bool waiting = false;
    const QDeadlineTimer deadline(60000);
    while (!waiting && !done && !deadline.hasExpired()) {
        if (waiter != 0)
            waiting = watch
                          .selectValue("select count(*) from MON$STATEMENTS s "
                                       "join MON$RECORD_STATS r on r.MON$STAT_ID = s.MON$STAT_ID "
                                       "where s.MON$ATTACHMENT_ID = :B and s.MON$STATE = 1 and r.MON$RECORD_WAITS > 0",
                                       {{"B", waiter.load()}})
                          .toInt() > 0;
        if (!waiting)
            QThread::msleep(5);
    }
    return waiting;
}

TEST_P(DbTest, AWaitingUpdateFailsWithALockConflictOnceTheOtherCommits)
{
    Connection a = connect();
    Connection watch = connect();  // outside a transaction: each query a fresh monitoring snapshot
    a.startTransaction();
    a.execute("update TEMP_TOVRAID set LAST_ID = LAST_ID + 1");
    std::atomic<bool> done{false};
    std::atomic<qint64> waiter{0};
    bool conflict = false;
    QString text;
    std::thread t([&] {
        Connection b(m_params);
        b.open();
        try {
            TransactionGuard tx(b);
            Statement up = b.prepare("update TEMP_TOVRAID set LAST_ID = LAST_ID + 1");
            waiter = b.selectValue("select CURRENT_CONNECTION from RDB$DATABASE").toLongLong();
            up.execute();  // waits for a
            tx.commit();
        } catch (const DbError& e) {
            conflict = e.isLockConflict();
            text = e.message();
        }
        done = true;
    });
    const bool waiting = seenWaitingOnALock(watch, waiter, done);
    const bool doneBeforeCommit = done;
    a.commit();
    t.join();
    EXPECT_TRUE(waiting) << "the second update was never seen waiting on the lock";
    EXPECT_FALSE(doneBeforeCommit);  // it waits on the lock
    EXPECT_TRUE(conflict) << text.toStdString();
    EXPECT_EQ(a.selectValue("select LAST_ID from TEMP_TOVRAID").toInt(), 2);
}

// Two clerks on one counter row: the second waits on the first, is refused once the first
// commits, and goes through on its retry, counting on from the first's value.
TEST_P(DbTest, AnUpdateConflictIsRetriedUntilItGoesThrough)
{
    Connection a = connect();
    Connection watch = connect();
    a.startTransaction();
    a.execute("update TEMP_TOVRAID set LAST_ID = LAST_ID + 10");
    std::atomic<bool> done{false};
    std::atomic<qint64> waiter{0};
    int tries = 0;
    std::vector<long> refusals;
    std::atomic<int> waits{0};
    QVariant counted;
    QString error;
    std::thread t([&] {
        Connection b(m_params);
        b.open();
        RetryPolicy policy;
        policy.sleep = [&](std::chrono::microseconds) { ++waits; };
        try {
            counted = withLockRetry(
                [&] {
                    try {
                        TransactionGuard tx(b);
                        Statement up = b.prepare("update TEMP_TOVRAID set LAST_ID = LAST_ID + 1 returning LAST_ID");
                        if (++tries == 1)
                            waiter = b.selectValue("select CURRENT_CONNECTION from RDB$DATABASE").toLongLong();
                        up.execute();  // the first try waits for a
                        const QVariant v = up.next() ? up.value(0) : QVariant();
                        tx.commit();
                        return v;
                    } catch (const DbError& e) {
                        refusals.push_back(e.gdsCode());
                        EXPECT_FALSE(b.inTransaction()) << "rolled back before the next try";
                        throw;
                    }
                },
                policy);
        } catch (const DbError& e) {
            error = e.message();
        }
        done = true;
    });
    const bool waiting = seenWaitingOnALock(watch, waiter, done);
    a.commit();
    t.join();
    ASSERT_TRUE(waiting) << "the second update was never seen waiting on the lock";
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(tries, 2);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(DbError({}, 0, refusals[0]).isLockConflict()) << refusals[0];
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(counted.toInt(), 12);
    EXPECT_EQ(a.selectValue("select LAST_ID from TEMP_TOVRAID").toInt(), 12);
}

TEST_P(DbTest, ScriptsRunWithParametersAndNameTheFailingLine)
{
    Connection c = connect();
    c.runScriptText("SET TERM ^ ;\n"
                    "EXECUTE BLOCK (N INTEGER = :PRODUCTS, M VARCHAR(7) = :MONTH) AS\n"
                    "  DECLARE I INTEGER = 0;\n"
                    "BEGIN\n"
                    "  WHILE (I < :N) DO BEGIN\n"
                    "    INSERT INTO PRODUCT (PROD_ID, NEAR_INDATE) VALUES (:M || '-' || :I, :M);\n"
                    "    I = I + 1;\n"
                    "  END\n"
                    "END^\n"
                    "SET TERM ; ^\n"
                    "CREATE TABLE EXTRA (A INTEGER);\n"
                    "INSERT INTO EXTRA VALUES (1);\n"
                    "COMMIT;\n",
                    {{"PRODUCTS", 5}, {"MONTH", "2024/01"}});
    EXPECT_EQ(c.selectValue("select count(*) from PRODUCT where NEAR_INDATE = '2024/01'").toInt(), 5);
    EXPECT_EQ(c.selectValue("select A from EXTRA").toInt(), 1);

    try {
        c.runScriptText("INSERT INTO EXTRA VALUES (2);\n\n-- the next one fails\nINSERT INTO NOWHERE VALUES (3);\n", {},
                        "seed.sql");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith("seed.sql:4: ")) << e.what();
        EXPECT_TRUE(e.message().contains("NOWHERE")) << e.what();
    }
    EXPECT_EQ(c.selectValue("select count(*) from EXTRA").toInt(), 1);  // the failed run left nothing
    EXPECT_THROW(c.runScriptText("SELECT :MISSING FROM RDB$DATABASE;"), DbError);

    // Inputs written as "?" take the positional values in order.
    c.runScriptText("SET TERM ^ ;\nEXECUTE BLOCK (A INTEGER = ?, B VARCHAR(10) = ?) AS BEGIN\n"
                    "  INSERT INTO EXTRA VALUES (:A + CHAR_LENGTH(:B));\nEND^\n",
                    {}, "pos.sql", {40, "寄賣"});
    EXPECT_EQ(c.selectValue("select max(A) from EXTRA").toInt(), 42);
    EXPECT_THROW(c.runScriptText("SELECT CAST(? AS INTEGER) FROM RDB$DATABASE;"), DbError);
}

TEST_P(DbTest, StatementsOfAClosedConnectionFailCleanly)
{
    auto c = std::make_unique<Connection>(m_params);
    c->open();
    Statement s = c->prepare("select PROD_ID from PRODUCT");
    c->close();
    EXPECT_FALSE(c->isOpen());
    EXPECT_THROW(s.execute(), DbError);
    c->open();
    Statement s2 = c->prepare("select PROD_ID from PRODUCT");
    s2.execute();
    c.reset();  // the statement outlives its connection
    EXPECT_FALSE(s2.next());
}

TEST(DbAttach, ErrorsNameTheDatabaseButNeverThePassword)
{
    QTemporaryDir dir;
    const QString secret = "Zq9SecretPw";
    ConnectionParams missing{dir.filePath("missing.fdb"), "SYSDBA", secret};
    Connection c(missing);
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains("missing.fdb")) << e.what();
        EXPECT_FALSE(e.message().contains(secret)) << e.what();
    }
    EXPECT_THROW(Connection::createDatabase({dir.filePath("no/such/folder/x.fdb"), {}, {}}), DbError);
}

class DbServer : public DbTest { };
INSTANTIATE_TEST_SUITE_P(Db, DbServer, ::testing::Values(Backend::Server), tovra::test::backendName);

TEST_P(DbServer, AWrongPasswordIsRefusedWithoutShowingIt)
{
    ConnectionParams wrong = m_params;
    wrong.password = "Wr0ngButSecret";
    Connection c(wrong);
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        // Said first in the clerk's language, the engine's text kept below.
        EXPECT_TRUE(e.message().contains(clerkSummary({335544472L}) + "\n")) << e.what();
        EXPECT_TRUE(e.message().contains("user name and password")) << e.what();
        EXPECT_FALSE(e.message().contains(wrong.password)) << e.what();
        EXPECT_FALSE(e.message().contains(m_params.password)) << e.what();
    }
    // The right one works, and createDatabase reaches the server too.
    const QString created = server()->uniqueFileName("created");
    ConnectionParams fresh = server()->paramsFor(created);
    Connection::createDatabase(fresh);
    Connection d(fresh);
    d.open();
    EXPECT_EQ(d.selectValue("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE").toString(), "BIG_5");
    EXPECT_GT(
        d.selectValue("select count(*) from MON$ATTACHMENTS where MON$REMOTE_PROTOCOL starting with 'TCP'").toInt(), 0);
    d.close();
    server()->removeDatabase(created);
}

}  // namespace
