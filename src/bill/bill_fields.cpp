#include "bill/bill_fields.h"

namespace tovra {

const std::vector<BillFieldDef>& headerFields()
{
    static const std::vector<BillFieldDef> fields{
        {"MASTERBILLID", BillFieldKind::Text, 20, "進貨單號"},
        {"BILL_DATE", BillFieldKind::Text, 10, "進貨日期"},
        {"EMPLOYEE_ID", BillFieldKind::Text, 10, "採購代號"},
        {"EMPLOYEE_NAME", BillFieldKind::Text, 20, "採購人員"},
        {"PROVIDER_ID", BillFieldKind::Text, 10, "廠商代號"},
        {"PROVIDER_NAME", BillFieldKind::Text, 50, "廠商名稱"},
        {"SOURCEID", BillFieldKind::Text, 20, "來源單號"},
        {"SOURCE_DATE", BillFieldKind::Text, 10, "採購日期"},
        {"TOTAL_AMT", BillFieldKind::Real, 0, "小計"},
        {"TOTAL_TAX", BillFieldKind::Real, 0, "稅額"},
        {"TOTAL_MONEY", BillFieldKind::Real, 0, "總計"},
        {"NOW_PAY", BillFieldKind::Real, 0, "現付貨款"},
        {"TOTAL_DISCOUNT", BillFieldKind::Real, 0, "折扣金額"},
        {"SURPLUS", BillFieldKind::Real, 0, "未付金額"},
        {"PAYED_AMT", BillFieldKind::Real, 0, "已付金額"},
        {"STORE_ID", BillFieldKind::Text, 10, "分店代號"},
        {"STOCK_ID", BillFieldKind::Text, 10, "分倉代號"},
        {"STOCK_NAME", BillFieldKind::Text, 20, "分倉名稱"},
        {"FLAG", BillFieldKind::Text, 10, "單別"},
        {"TAX_KIND", BillFieldKind::Text, 1, "稅別"},
        {"FR_FLAG", BillFieldKind::Text, 10, "進貨方式"},
        {"NOTE", BillFieldKind::Text, 100, "備註"},
        {"PRICE_FLAG", BillFieldKind::Text, 1, "取用價格"},
        {"REC_MEM", BillFieldKind::Text, 50, "收貨人名稱"},
        {"REC_ADD", BillFieldKind::Text, 50, "收貨人地址"},
        {"REC_PHONE", BillFieldKind::Text, 20, "收貨人電話"},
        {"CHG_DATE", BillFieldKind::Text, 10, "異動日期"},
        {"CHG_USER", BillFieldKind::Text, 10, "異動人員"},
        {"BUY_CLASS", BillFieldKind::Text, 10, ""},
        {"INVOICE_NUM", BillFieldKind::Text, 10, "發票號碼"},
        {"BILL_KIND", BillFieldKind::Text, 4, ""},
        {"CHECKED", BillFieldKind::Text, 5, ""},
        {"IDISCOUNT", BillFieldKind::Real, 0, ""},
        {"tran_code", BillFieldKind::Text, 1, ""},
        {"t_flag", BillFieldKind::Text, 1, ""},
        {"ACC_DATE", BillFieldKind::Text, 10, "帳款日期"},
        {"PROJ_ID", BillFieldKind::Text, 20, ""},
        {"TOTAL_DISCOUNT2", BillFieldKind::Real, 0, "折讓"},
        {"DEP_NO", BillFieldKind::Text, 10, "會計部門"},
        {"PROVIDER_IDAC", BillFieldKind::Text, 10, "帳款歸屬"},
        {"TFREE_AMT", BillFieldKind::Real, 0, ""},
    };
    return fields;
}

const std::vector<BillFieldDef>& lineFields()
{
    static const std::vector<BillFieldDef> fields{
        {"MASTERBILLID", BillFieldKind::Text, 20, "單據編號"},
        {"KEYINTIME", BillFieldKind::Text, 20, "輸入時間"},
        {"PROD_ID", BillFieldKind::Text, 20, "商品編號"},
        {"PROD_NAME", BillFieldKind::Text, 50, "商品名稱"},
        {"PROD_SCALE", BillFieldKind::Text, 30, "商品規格"},
        {"QTY", BillFieldKind::Real, 0, "數量"},
        {"UNITNAME", BillFieldKind::Text, 10, "單位"},
        {"STD_COST", BillFieldKind::Real, 0, "進價"},
        {"AMT", BillFieldKind::Real, 0, "金額"},
        {"BILL_DATE", BillFieldKind::Text, 10, "單據日期"},
        {"STORE_ID", BillFieldKind::Text, 10, "分社代號"},
        {"STOCK_ID", BillFieldKind::Text, 10, "分倉代號"},
        {"PROD_BARCODE", BillFieldKind::Text, 20, "國際條碼"},
        {"SOURCEID", BillFieldKind::Text, 20, "來源訂單"},
        {"TEMPPRODID", BillFieldKind::Text, 20, "商品編號"},
        {"V_QTY", BillFieldKind::Real, 0, "數量"},
        {"V_UNIT", BillFieldKind::Text, 10, "單位"},
        {"V_PRICE", BillFieldKind::Real, 0, "單價"},
        {"PACK1_QTY", BillFieldKind::Real, 0, ""},
        {"PACK1_NAME", BillFieldKind::Text, 10, "內包單位"},
        {"PACK2_QTY", BillFieldKind::Real, 0, "外包數"},
        {"PACK2_NAME", BillFieldKind::Text, 10, "外包單位"},
        {"STOCK_QTY", BillFieldKind::Text, 5, "扣庫存量"},
        {"PD_ITEMID", BillFieldKind::Text, 10, "商品類別"},
        {"ORDER_QTY", BillFieldKind::Real, 0, "採購數"},
        {"ORDER_UNIT", BillFieldKind::Text, 10, "單位"},
        {"DISCOUNT", BillFieldKind::Text, 10, "毛利率"},
        {"REMARK", BillFieldKind::Text, 50, "備註"},
        {"SALE_PRICE", BillFieldKind::Real, 0, "市價"},
        {"CHG_DATE", BillFieldKind::Text, 10, "異動日期"},
        {"CHG_USER", BillFieldKind::Text, 10, "異動人員"},
        {"RECID", BillFieldKind::Calculated, 0, "序"},
        {"FLAG", BillFieldKind::Text, 10, ""},
        {"PROVIDER_ID", BillFieldKind::Text, 10, ""},
        {"PACK_QTY", BillFieldKind::Real, 0, ""},
        {"BILL_KIND", BillFieldKind::Text, 4, ""},
        {"give", BillFieldKind::Text, 5, ""},
        {"give_qty", BillFieldKind::Real, 0, "贈量"},
        {"net_cost", BillFieldKind::Real, 0, ""},
        {"B_PRICE", BillFieldKind::Real, 0, "折前單價"},
        {"U_DIS", BillFieldKind::Real, 0, "折扣%"},
        {"ACC_DATE", BillFieldKind::Text, 10, ""},
        {"OLD_QTY", BillFieldKind::Real, 0, ""},
        {"NEW_QTY", BillFieldKind::Real, 0, ""},
        {"V_GIVE_QTY", BillFieldKind::Real, 0, "贈量"},
        {"O_STD", BillFieldKind::Real, 0, "前標準成本"},
        {"N_STD", BillFieldKind::Real, 0, "新標準成本"},
        {"O_AVG", BillFieldKind::Real, 0, "前平均成本"},
        {"N_AVG", BillFieldKind::Real, 0, "新平均成本"},
        {"FREE_TAX", BillFieldKind::Real, 0, ""},
        {"FREE_AMT", BillFieldKind::Real, 0, ""},
        {"TAX_KIND", BillFieldKind::Text, 10, "稅別"},
    };
    return fields;
}

const std::vector<const char*>& lineGridColumns()
{
    static const std::vector<const char*> columns{
        "RECID", "TEMPPRODID", "PROD_NAME",  "V_QTY",    "V_UNIT",   "B_PRICE",    "U_DIS",        "V_PRICE",
        "AMT",   "V_GIVE_QTY", "SALE_PRICE", "STOCK_ID", "DISCOUNT", "PROD_SCALE", "PROD_BARCODE", "REMARK",
    };
    return columns;
}

}  // namespace tovra
