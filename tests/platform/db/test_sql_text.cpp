#include <gtest/gtest.h>

#include "platform/db/sql_text.h"

using tovra::db::parseNamedParams;
using tovra::db::splitScript;

namespace {

struct ParamCase {
    const char* sql;
    const char* rewritten;
    QStringList names;
};

class NamedParams : public ::testing::TestWithParam<ParamCase> { };

TEST_P(NamedParams, RewritesOnlyRealParameters)
{
    const ParamCase& c = GetParam();
    const auto parsed = parseNamedParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.sql, QString::fromUtf8(c.rewritten));
    EXPECT_EQ(parsed.names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamedParams,
    ::testing::Values(
        ParamCase{"INSERT INTO TEMP_TOVRAID(BILL_DATE,LAST_ID) values(:BILL_DATE,:LAST_ID)",
                  "INSERT INTO TEMP_TOVRAID(BILL_DATE,LAST_ID) values(?,?)",
                  {"BILL_DATE", "LAST_ID"}},
        // one name used twice, lower case in the text
        ParamCase{"select 1 from PRODUCT where PROD_ID = :code or PROD_BARCODE = :Code",
                  "select 1 from PRODUCT where PROD_ID = ? or PROD_BARCODE = ?",
                  {"CODE", "CODE"}},
        // literals, quoted identifiers and comments keep their colons
        ParamCase{"select ':NOT', \"A:B\" from T -- :NO\nwhere X = :YES /* :NO */ and T = '12:30'",
                  "select ':NOT', \"A:B\" from T -- :NO\nwhere X = ? /* :NO */ and T = '12:30'",
                  {"YES"}},
        ParamCase{"select 'it''s :X' from T where A = :A", "select 'it''s :X' from T where A = ?", {"A"}},
        ParamCase{"update T set A = ? where B = :B", "update T set A = ? where B = ?", {"", "B"}},
        ParamCase{"update T set A = 1 where B = :B returning A", "update T set A = 1 where B = ? returning A", {"B"}},
        // PSQL variables are not parameters
        ParamCase{"CREATE PROCEDURE P (D INT) AS BEGIN UPDATE T SET A = :D; END",
                  "CREATE PROCEDURE P (D INT) AS BEGIN UPDATE T SET A = :D; END",
                  {}},
        ParamCase{"EXECUTE BLOCK (N INTEGER = :PRODUCTS, M VARCHAR(7) = :MONTH) AS DECLARE I INT = 0; "
                  "BEGIN WHILE (I < :N) DO BEGIN INSERT INTO T VALUES (:I, (:M)); I = I + 1; END END",
                  "EXECUTE BLOCK (N INTEGER = ?, M VARCHAR(7) = ?) AS DECLARE I INT = 0; "
                  "BEGIN WHILE (I < :N) DO BEGIN INSERT INTO T VALUES (:I, (:M)); I = I + 1; END END",
                  {"PRODUCTS", "MONTH"}},
        ParamCase{"EXECUTE BLOCK AS DECLARE I INT; BEGIN I = (:I); END",
                  "EXECUTE BLOCK AS DECLARE I INT; BEGIN I = (:I); END",
                  {}}));

TEST(SplitScript, HonoursTerminatorsCommentsAndIsqlCommands)
{
    const QString script = QString::fromUtf8("SET SQL DIALECT 3;\n"
                                             "CREATE DATABASE 'x.fdb' PAGE_SIZE 8192;\n"
                                             "/* header; with semicolons; */\n"
                                             "CREATE TABLE A (X VARCHAR(10)); -- trailing; comment\n"
                                             "\n"
                                             "INSERT INTO A VALUES ('a;b');\n"
                                             "COMMIT;\n"
                                             "-- procedures follow\n"
                                             "SET TERM ^ ;\n"
                                             "CREATE PROCEDURE P AS\n"
                                             "BEGIN\n"
                                             "  INSERT INTO A VALUES ('x');\n"
                                             "END^\n"
                                             "SET TERM ; ^\n"
                                             "set names UTF8;\n"
                                             "SET GENERATOR G TO 5;\n"
                                             "   ;\n"
                                             "-- only a comment at the end");
    const auto st = splitScript(script);
    ASSERT_EQ(st.size(), 5);
    EXPECT_EQ(st[0].sql, QStringLiteral("/* header; with semicolons; */\nCREATE TABLE A (X VARCHAR(10))"));
    EXPECT_EQ(st[0].line, 4);
    EXPECT_EQ(st[1].sql, QStringLiteral("-- trailing; comment\n\nINSERT INTO A VALUES ('a;b')"));
    EXPECT_EQ(st[1].line, 6);
    EXPECT_EQ(st[2].sql, QStringLiteral("COMMIT"));
    EXPECT_EQ(st[3].sql, QStringLiteral("CREATE PROCEDURE P AS\nBEGIN\n  INSERT INTO A VALUES ('x');\nEND"));
    EXPECT_EQ(st[3].line, 10);
    EXPECT_EQ(st[4].sql, QStringLiteral("SET GENERATOR G TO 5"));
    EXPECT_EQ(st[4].line, 16);
}

}  // namespace
