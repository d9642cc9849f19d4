#pragma once
// A fresh database with receipts of product P1 (barcode 4711, pack barcode PK12) from providers
// V1 and V2 in the goods-in lines and their archive, and one receipt of another product.
#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "support/test_database.h"

namespace tovra::test {

struct PurchaseHistoryDatabase : ::testing::Test {
    TestDatabase database{projectSchemaPath()};
    db::Connection conn = database.connect();

    struct Receipt {
        const char* table;
        const char* key;  // KEYINTIME and REMARK; the bill number is its upper case
        const char* date;
        const char* flag;
        const char* provider;
        const char* code;  // TEMPPRODID, as the clerk typed or scanned it
        const char* prodId;
        const char* barcode;
        double price;
    };

    void SetUp() override
    {
        const Receipt receipts[] = {
            {"INSTORAGE_SUB", "r1", "2006/03/05", "寄賣進貨", "V1", "P1", "P1", "4711", 10},
            {"INSTORAGE_SUB", "r2", "2006/01/10", "寄賣進貨", "V1", "4711", "P1", "4711", 9.5},
            {"INSTORAGE_SUB", "r3", "2006/03/05", "一般進貨", "V1", "PK12", "P1", "4711", 110},
            {"INSTORAGE_SUB", "r4", "2006/02/01", "一般進貨", "V2", "P1", "P1", "4711", 11},
            {"INSTORAGE_SUB", "r5", "2006/02/02", "一般進貨", "V1", "P2", "P2", "4722", 20},
            {"INSTORAGEBK_SUB", "b1", "2005/12/01", "一般進貨", "V1", "4711", "P1", "4711", 9},
            {"INSTORAGEBK_SUB", "r1", "2006/03/05", "寄賣進貨", "V1", "P1", "P1", "4711", 10},  // r1 archived too
            {"INSTORAGEBK_SUB", "b3", "2006/02/15", "寄賣進貨", "V2", "PK12", "P1", "4711", 120},
        };
        for (const Receipt& r : receipts)
            add(r);
    }

    void add(const Receipt& r)
    {
        conn.execute(QStringLiteral("insert into %1(MASTERBILLID, KEYINTIME, BILL_DATE, FLAG, PROVIDER_ID, TEMPPRODID, "
                                    "PROD_ID, PROD_BARCODE, PROD_NAME, V_QTY, B_PRICE, V_PRICE, AMT, GIVE_QTY, REMARK) "
                                    "values(:bill, :key, :date, :flag, :provider, :code, :prod, :barcode, '黑糖饅頭', "
                                    "2, :price, :price, 2 * :price, 0, :key)")
                         .arg(QLatin1String(r.table)),
                     {{"bill", QString::fromLatin1(r.key).toUpper()},
                      {"key", QString::fromLatin1(r.key)},
                      {"date", QString::fromLatin1(r.date)},
                      {"flag", QString::fromUtf8(r.flag)},
                      {"provider", QString::fromLatin1(r.provider)},
                      {"code", QString::fromLatin1(r.code)},
                      {"prod", QString::fromLatin1(r.prodId)},
                      {"barcode", QString::fromLatin1(r.barcode)},
                      {"price", r.price}});
    }
};

}  // namespace tovra::test
