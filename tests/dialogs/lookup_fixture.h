#pragma once
// A database with a few providers and bills of two kinds, and a host folder for Search.ini.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/db/connection.h"
#include "platform/db/statement_row_source.h"
#include "platform/recordset/record_set.h"
#include "support/scripted_ui.h"
#include "support/test_database.h"

namespace tovra::test {

struct LookupFixture : ::testing::Test {
    TestDatabase database{projectSchemaPath()};
    db::Connection conn = database.connect();
    QTemporaryDir hostDir;
    ScriptedUi ui;

    QString searchIni() const { return hostDir.filePath("Search.ini"); }

    void SetUp() override
    {
        ASSERT_TRUE(hostDir.isValid());
        // Codes chosen for the match modes: A1 and A10 begin with A1, BA1 and XA1Y hold it.
        for (auto [id, name, discount] : {std::tuple{"A1", "大同供應商", 5.0},
                                          {"A10", "永豐商行", 6.0},
                                          {"BA1", "全聯", 5.5},
                                          {"XA1Y", "義美", 0.0},
                                          {"B2", "統一", 50.0}})
            conn.execute("insert into PROVIDER(PROVIDER_ID, PROVIDER_NAME, IDISCOUNT) values(:id, :name, :d)",
                         {{"id", QString::fromLatin1(id)}, {"name", QString::fromUtf8(name)}, {"d", discount}});
        for (auto [id, kind] : {std::pair{"20061101001", "寄賣"},
                                {"20061102001", "寄賣"},
                                {"20061103001", "進貨"},
                                {"20061001001", "寄賣"}})
            conn.execute(
                "insert into TOVRA_MASTER(MASTERBILLID, BILL_DATE, BILL_KIND) values(:id, '2006/11/01', :kind)",
                {{"id", QString::fromLatin1(id)}, {"kind", QString::fromUtf8(kind)}});
    }

    // The provider list as a caller holds it: every column of PROVIDER, ordered by code.
    std::unique_ptr<RecordSet> providerList()
    {
        auto rs = std::make_unique<RecordSet>("CDS_FAC2");
        rs->open(std::make_unique<db::StatementRowSource>(conn, "select * from PROVIDER order by PROVIDER_ID"));
        rs->field("PROVIDER_ID").setDisplayLabel(QString::fromUtf8("廠商編號"));
        rs->field("PROVIDER_NAME").setDisplayLabel(QString::fromUtf8("廠商名稱"));
        return rs;
    }

    static QStringList column(RecordSet& rs, const QString& field)
    {
        QStringList values;
        const int f = rs.fieldIndex(field);
        for (int r = 0; r < rs.recordCount(); ++r)
            values << rs.valueAt(r, f).toString();
        return values;
    }

    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace tovra::test
