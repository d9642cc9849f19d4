#pragma once
// The fields of the two bill records, in their order: the header (TOVRA_MASTER) and its lines
// (TOVRA_SUB). Sizes are Big5 bytes; labels are the grid titles and the names in messages.
//
// Each table is written once, below, and gives both the record set's field definitions and the
// names the code uses for the fields: hf::PROVIDER_ID for the header's, lf::V_QTY for a line's.
// A misspelt field is then a compile error rather than an error at the clerk's desk. The names
// are the stored columns' and the window's component names, so they stay as they are.
#include <QString>
#include <vector>

// F(name, kind, size, label) for each field of the header, in order.
#define TOVRA_HEADER_FIELDS(F)             \
    F(MASTERBILLID, Text, 20, "進貨單號")  \
    F(BILL_DATE, Text, 10, "進貨日期")     \
    F(EMPLOYEE_ID, Text, 10, "採購代號")   \
    F(EMPLOYEE_NAME, Text, 20, "採購人員") \
    F(PROVIDER_ID, Text, 10, "廠商代號")   \
    F(PROVIDER_NAME, Text, 50, "廠商名稱") \
    F(SOURCEID, Text, 20, "來源單號")      \
    F(SOURCE_DATE, Text, 10, "採購日期")   \
    F(TOTAL_AMT, Real, 0, "小計")          \
    F(TOTAL_TAX, Real, 0, "稅額")          \
    F(TOTAL_MONEY, Real, 0, "總計")        \
    F(NOW_PAY, Real, 0, "現付貨款")        \
    F(TOTAL_DISCOUNT, Real, 0, "折扣金額") \
    F(SURPLUS, Real, 0, "未付金額")        \
    F(PAYED_AMT, Real, 0, "已付金額")      \
    F(STORE_ID, Text, 10, "分店代號")      \
    F(STOCK_ID, Text, 10, "分倉代號")      \
    F(STOCK_NAME, Text, 20, "分倉名稱")    \
    F(FLAG, Text, 10, "單別")              \
    F(TAX_KIND, Text, 1, "稅別")           \
    F(FR_FLAG, Text, 10, "進貨方式")       \
    F(NOTE, Text, 100, "備註")             \
    F(PRICE_FLAG, Text, 1, "取用價格")     \
    F(REC_MEM, Text, 50, "收貨人名稱")     \
    F(REC_ADD, Text, 50, "收貨人地址")     \
    F(REC_PHONE, Text, 20, "收貨人電話")   \
    F(CHG_DATE, Text, 10, "異動日期")      \
    F(CHG_USER, Text, 10, "異動人員")      \
    F(BUY_CLASS, Text, 10, "")             \
    F(INVOICE_NUM, Text, 10, "發票號碼")   \
    F(BILL_KIND, Text, 4, "")              \
    F(CHECKED, Text, 5, "")                \
    F(IDISCOUNT, Real, 0, "")              \
    F(tran_code, Text, 1, "")              \
    F(t_flag, Text, 1, "")                 \
    F(ACC_DATE, Text, 10, "帳款日期")      \
    F(PROJ_ID, Text, 20, "")               \
    F(TOTAL_DISCOUNT2, Real, 0, "折讓")    \
    F(DEP_NO, Text, 10, "會計部門")        \
    F(PROVIDER_IDAC, Text, 10, "帳款歸屬") \
    F(TFREE_AMT, Real, 0, "")

// F(name, kind, size, label) for each field of a line, in order.
#define TOVRA_LINE_FIELDS(F)              \
    F(MASTERBILLID, Text, 20, "單據編號") \
    F(KEYINTIME, Text, 20, "輸入時間")    \
    F(PROD_ID, Text, 20, "商品編號")      \
    F(PROD_NAME, Text, 50, "商品名稱")    \
    F(PROD_SCALE, Text, 30, "商品規格")   \
    F(QTY, Real, 0, "數量")               \
    F(UNITNAME, Text, 10, "單位")         \
    F(STD_COST, Real, 0, "進價")          \
    F(AMT, Real, 0, "金額")               \
    F(BILL_DATE, Text, 10, "單據日期")    \
    F(STORE_ID, Text, 10, "分社代號")     \
    F(STOCK_ID, Text, 10, "分倉代號")     \
    F(PROD_BARCODE, Text, 20, "國際條碼") \
    F(SOURCEID, Text, 20, "來源訂單")     \
    F(TEMPPRODID, Text, 20, "商品編號")   \
    F(V_QTY, Real, 0, "數量")             \
    F(V_UNIT, Text, 10, "單位")           \
    F(V_PRICE, Real, 0, "單價")           \
    F(PACK1_QTY, Real, 0, "")             \
    F(PACK1_NAME, Text, 10, "內包單位")   \
    F(PACK2_QTY, Real, 0, "外包數")       \
    F(PACK2_NAME, Text, 10, "外包單位")   \
    F(STOCK_QTY, Text, 5, "扣庫存量")     \
    F(PD_ITEMID, Text, 10, "商品類別")    \
    F(ORDER_QTY, Real, 0, "採購數")       \
    F(ORDER_UNIT, Text, 10, "單位")       \
    F(DISCOUNT, Text, 10, "毛利率")       \
    F(REMARK, Text, 50, "備註")           \
    F(SALE_PRICE, Real, 0, "市價")        \
    F(CHG_DATE, Text, 10, "異動日期")     \
    F(CHG_USER, Text, 10, "異動人員")     \
    F(RECID, Calculated, 0, "序")         \
    F(FLAG, Text, 10, "")                 \
    F(PROVIDER_ID, Text, 10, "")          \
    F(PACK_QTY, Real, 0, "")              \
    F(BILL_KIND, Text, 4, "")             \
    F(give, Text, 5, "")                  \
    F(give_qty, Real, 0, "贈量")          \
    F(net_cost, Real, 0, "")              \
    F(B_PRICE, Real, 0, "折前單價")       \
    F(U_DIS, Real, 0, "折扣%")            \
    F(ACC_DATE, Text, 10, "")             \
    F(OLD_QTY, Real, 0, "")               \
    F(NEW_QTY, Real, 0, "")               \
    F(V_GIVE_QTY, Real, 0, "贈量")        \
    F(O_STD, Real, 0, "前標準成本")       \
    F(N_STD, Real, 0, "新標準成本")       \
    F(O_AVG, Real, 0, "前平均成本")       \
    F(N_AVG, Real, 0, "新平均成本")       \
    F(FREE_TAX, Real, 0, "")              \
    F(FREE_AMT, Real, 0, "")              \
    F(TAX_KIND, Text, 10, "稅別")

namespace tovra {

enum class BillFieldKind { Text, Real, Integer, Calculated };

struct BillFieldDef {
    const char* name;
    BillFieldKind kind;
    int size;  // text fields only
    const char* label;  // UTF-8; empty when the field has none
};

const std::vector<BillFieldDef>& headerFields();
const std::vector<BillFieldDef>& lineFields();

// The line grid's sixteen columns, in order.
const std::vector<const char*>& lineGridColumns();

#define TOVRA_FIELD_NAME(name, kind, size, label) inline const QString name = QStringLiteral(#name);
// The header's field names.
namespace hf {
TOVRA_HEADER_FIELDS(TOVRA_FIELD_NAME)
}
// A line's field names.
namespace lf {
TOVRA_LINE_FIELDS(TOVRA_FIELD_NAME)
}
#undef TOVRA_FIELD_NAME

}  // namespace tovra
