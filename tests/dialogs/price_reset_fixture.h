#pragma once
// A fresh database with three products, the middle one the line's: its prices are 100 (market),
// 90 (shop), 85 (member), 80 (wholesale), 95 (credit), changed last on 2006/01/01 at 08:00:00.
// The neighbours tell a write that strays to other rows.
#include <gtest/gtest.h>

#include <QTime>

#include "dialogs/price_reset.h"
#include "platform/db/connection.h"
#include "support/test_database.h"

namespace tovra::test {

inline const QString kBillForm = QStringLiteral("FormTovraBill");

struct PriceResetDatabase : ::testing::Test {
    TestDatabase database{projectSchemaPath()};
    db::Connection conn = database.connect();
    RightsTable rights{{"Form_name", "S_EDIT"}, {{kBillForm, 1}}, "Power.dat"};

    void SetUp() override
    {
        for (const char* id : {"A100", "B200", "C300"})
            conn.execute(
                "insert into PRODUCT(PROD_ID, PROD_NAME, SALE_PRICE, PSALE_PRICE, VIP_PRICE, P_PRICE, CR_PRICE, "
                "CHG_DATE, CHG_TIME) values(:id, '測試品', 100, 90, 85, 80, 95, '2006/01/01', '08:00:00')",
                {{"id", QString::fromLatin1(id)}});
    }

    static dialogs::PriceResetLine line(const QString& prodId = "B200")
    {
        return {prodId, "4710000000200", "黑糖饅頭", "12入", 77};
    }

    // Market, shop, member, wholesale, credit price and change time of a product.
    QStringList stored(const QString& prodId = "B200")
    {
        db::Statement s = conn.prepare(
            "select SALE_PRICE, PSALE_PRICE, VIP_PRICE, P_PRICE, CR_PRICE, CHG_DATE, CHG_TIME "
            "from PRODUCT where PROD_ID = :id");
        s.bind("id", prodId);
        s.execute();
        QStringList out;
        if (s.next())
            for (int c = 0; c < s.columnCount(); ++c)
                out << s.value(c).toString();
        return out;
    }
    static QStringList untouched() { return {"100", "90", "85", "80", "95", "2006/01/01", "08:00:00"}; }
};

}  // namespace tovra::test
