/*
 * Holds one fixed list of tables and builds from it the statements that reset a clerk's account to
 * the rights listed. Nothing is run here: the caller gets plain strings and must run them in
 * order, the REVOKE first. grantStatements puts the account name in unquoted and does not check
 * it, so plainIdentifier must have accepted the name before. The grants come from the privileges
 * and updateColumns of a row; its columns list has no part in them.
 */
#include "module_tables.h"

#include <QRegularExpression>

namespace tovra::admin {

// The list is built at the first call and kept until the program ends, so the reference may be
// held. A row is filled by position: name, privileges, updateColumns, columns. The last two have
// the same type, so swapping them compiles and grants UPDATE on the wrong columns. A column in
// updateColumns is listed in columns too; keep it so when adding one. A statement that writes a
// further column or table needs its right added here, or the server refuses it to the clerk.
const QList<ModuleTable>& moduleTables()
{
    // Reads are SELECT on every table: the lookup lists and the bill's reads use "select *".
    // Writes are granted table by table, for the statements that make them.
    static const QList<ModuleTable> tables{
        // the bills: saved as a whole (delete and insert), deleted, the accounts date changed alone
        {"TOVRA_MASTER",
         "SELECT, INSERT, DELETE",
         {"ACC_DATE"},
         {"MASTERBILLID",   "BILL_DATE",       "EMPLOYEE_ID", "EMPLOYEE_NAME", "PROVIDER_ID", "PROVIDER_NAME",
          "SOURCEID",       "SOURCE_DATE",     "TOTAL_AMT",   "TOTAL_TAX",     "TOTAL_MONEY", "NOW_PAY",
          "TOTAL_DISCOUNT", "SURPLUS",         "PAYED_AMT",   "STORE_ID",      "STOCK_ID",    "STOCK_NAME",
          "FLAG",           "TAX_KIND",        "FR_FLAG",     "NOTE",          "PRICE_FLAG",  "REC_MEM",
          "REC_ADD",        "REC_PHONE",       "CHG_DATE",    "CHG_USER",      "BUY_CLASS",   "INVOICE_NUM",
          "BILL_KIND",      "CHECKED",         "IDISCOUNT",   "TRAN_CODE",     "T_FLAG",      "ACC_DATE",
          "PROJ_ID",        "TOTAL_DISCOUNT2", "DEP_NO",      "PROVIDER_IDAC", "TFREE_AMT"}},
        // the bills' lines, the same way
        {"TOVRA_SUB",
         "SELECT, INSERT, DELETE",
         {"ACC_DATE"},
         {"MASTERBILLID", "KEYINTIME",  "PROD_ID",   "PROD_NAME", "PROD_SCALE",  "QTY",          "UNITNAME",
          "STD_COST",     "AMT",        "BILL_DATE", "STORE_ID",  "STOCK_ID",    "PROD_BARCODE", "SOURCEID",
          "TEMPPRODID",   "V_QTY",      "V_UNIT",    "V_PRICE",   "PACK1_QTY",   "PACK1_NAME",   "PACK2_QTY",
          "PACK2_NAME",   "STOCK_QTY",  "PD_ITEMID", "ORDER_QTY", "ORDER_UNIT",  "DISCOUNT",     "REMARK",
          "SALE_PRICE",   "CHG_DATE",   "CHG_USER",  "FLAG",      "PROVIDER_ID", "PACK_QTY",     "BILL_KIND",
          "GIVE",         "GIVE_QTY",   "NET_COST",  "B_PRICE",   "U_DIS",       "ACC_DATE",     "OLD_QTY",
          "NEW_QTY",      "V_GIVE_QTY", "O_STD",     "N_STD",     "O_AVG",       "N_AVG",        "FREE_TAX",
          "FREE_AMT",     "TAX_KIND"}},
        // the day counter: a date's row made, then counted up
        {"TEMP_TOVRAID", "SELECT, INSERT", {"LAST_ID"}, {"BILL_DATE", "LAST_ID"}},
        // last receipt and cost at a save, a barcode, the price update
        {"PRODUCT",
         "SELECT",
         {"NEAR_INDATE", "P_LTCOST", "PROD_BARCODE", "SALE_PRICE", "PSALE_PRICE", "VIP_PRICE", "P_PRICE", "CR_PRICE",
          "CHG_TIME"},
         {"PROD_ID",    "PROD_ID2",    "PROD_NAME",   "PROD_SCALE",  "PROD_BARCODE", "PACK1_BARCODE", "PACK2_BARCODE",
          "SALE_PRICE", "PSALE_PRICE", "VIP_PRICE",   "P_PRICE",     "CR_PRICE",     "STD_COST",      "AVG_COST",
          "PACK1",      "PACK2",       "PACK1_QTY",   "PACK2_QTY",   "PD_ITEMID",    "STOCK_QTY",     "UNITNAME",
          "IN_PACK",    "U_DIS",       "NOW_QTY",     "DEL_FLAG",    "IN_TAG",       "FREE_TAX",      "PROVIDER_ID",
          "TAX_KIND",   "FLAG",        "PRN_CODE_YN", "NEAR_INDATE", "P_LTCOST",     "CHG_TIME"}},
        {"PROVIDER",
         "SELECT",
         {},
         {"PROVIDER_ID", "PROVIDER_NAME", "TAX_KIND", "PRICE_FLAG", "IDISCOUNT", "STATE", "CLOSE_ACCDATE",
          "PROVIDER_IDAC"}},
        {"EMPLOYEE", "SELECT", {}, {"EMPLOYEE_ID", "EMPLOYEE_NAME"}},
        {"STOCK_ITEM", "SELECT", {}, {"STOCK_ID"}},
        {"PROJ_ITEM", "SELECT", {}, {"PROJ_ID", "PROJ_NAME", "REMARK", "CHG_DATE", "CHG_USER"}},
        {"ACC_DEPART", "SELECT", {}, {"DEP_NO", "DEP_NAME", "DEP_ENAME"}},
        // a purchase order received in full is deleted by the save
        {"BUYBILL_MASTER", "SELECT, DELETE", {}, {"MASTERBILLID", "PROVIDER_ID", "DISABLE_FLAG"}},
        {"BUYBILL_SUB", "SELECT", {}, {"MASTERBILLID", "QTY", "GIVE_QTY", "IN_QTY", "KEYINTIME", "PROD_ID"}},
        {"STORY_IN", "SELECT", {}, {"STD_COST", "PROVIDER_ID", "TEMPPRODID"}},
        {"QUOT_SUB", "SELECT", {}, {"IN_PRICE", "SAL_PRICE", "INI_DATE", "PROVIDER_ID", "TEMPPRODID"}},
        {"INPROMOTION_MASTER", "SELECT", {}, {"MASTERBILLID", "PROVIDER_ID", "INI_DATE", "END_DATE"}},
        {"INPROMOTION_SUB",
         "SELECT",
         {},
         {"MASTERBILLID", "TEMPPRODID", "PROD_ID", "PROD_NAME", "SP_COST", "PSALE_FLAG", "PSALE_PRICE", "G_PROD_ID",
          "G_QTY", "N_QTY"}},
        {"PSALE_MASTER", "SELECT", {}, {"MASTERBILLID", "PINI_DATE", "PEND_DATE"}},
        {"PSALE_SUB", "SELECT", {}, {"MASTERBILLID", "TEMPPRODID", "PROD_ID", "PSALE_PRICE", "VNEW_COST"}},
        {"PROD_SALE",
         "SELECT",
         {},
         {"PROD_ID", "SAL_BARCODE", "SAL_NAME", "PACK_QTY", "SAL_UNITNAME", "SAL_PRICE", "STD_COST", "VIP_PRICE",
          "CHG_DATE"}},
        {"STORE_QTY", "SELECT", {}, {"PROD_ID", "STOCK_ID", "NOW_QTY"}},
        {"POS_SUB", "SELECT", {}, {"PROD_ID", "SAL_QTY", "SAL_DATE"}},
        {"SAL_SUB", "SELECT", {}, {"PROD_ID", "QTY", "BILL_DATE"}},
        {"PAY_SUB", "SELECT", {}, {"MASTERBILLID", "PATCH_AMT", "FLAG", "TRAN_BILLID"}},
        {"X_DAYACC_MASTER", "SELECT", {}, {"SAL_DATE"}},
        {"ACC_MAIN", "SELECT", {}, {"SOURCE_ID", "SOURCE_FLAG"}},
        {"INSTORAGE_SUB",
         "SELECT",
         {},
         {"BILL_DATE", "FLAG", "TEMPPRODID", "PROD_NAME", "V_QTY", "B_PRICE", "V_PRICE", "AMT", "GIVE_QTY",
          "PROD_BARCODE", "PROD_ID", "REMARK", "PROVIDER_ID"}},
        {"INSTORAGEBK_SUB",
         "SELECT",
         {},
         {"BILL_DATE", "FLAG", "TEMPPRODID", "PROD_NAME", "V_QTY", "B_PRICE", "V_PRICE", "AMT", "GIVE_QTY",
          "PROD_BARCODE", "PROD_ID", "REMARK", "PROVIDER_ID"}},
        // the window registers itself
        {"SYS_FORMDATA", "SELECT, INSERT", {}, {"FORM_NAME", "FORM_CAPTION", "MASTER_TABLE"}},
    };
    return tables;
}

// One letter and up to 30 more characters make the limit of 31. "TOVRA" and "A" pass; "1CLERK",
// "_TOVRA" and an empty name do not. Quotes, spaces and semicolons are outside the set, so an
// accepted name cannot end its place in a statement and start something else.
bool plainIdentifier(const QString& name)
{
    // The pattern must cover the whole name. Without the anchors "TOVRA; X" would pass, because
    // its first five letters match by themselves. Being static, it is compiled once.
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_$]{0,30}")));
    return plain.match(name).hasMatch();
}

// Gives one REVOKE followed by one GRANT per row of moduleTables(), in the order of the list.
QStringList grantStatements(const QString& clerk)
{
    // Has to stay first: run after the grants, it would take them back again.
    QStringList out{QStringLiteral("REVOKE ALL ON ALL FROM USER %1").arg(clerk)};
    for (const ModuleTable& t : moduleTables()) {
        // A copy, because the UPDATE part is appended to it and the shared list must stay as it
        // is.
        QString privileges = t.privileges;
        // For TEMP_TOVRAID this makes "SELECT, INSERT, UPDATE (LAST_ID)". Without the test a
        // read-only table such as EMPLOYEE would get "UPDATE ()", which is not valid SQL; it keeps
        // plain "SELECT".
        if (!t.updateColumns.isEmpty())
            privileges += QStringLiteral(", UPDATE (%1)").arg(t.updateColumns.join(QStringLiteral(", ")));
        // The three values go in with one arg() call, which fills the places in a single pass, so
        // text inside a value is not taken for a place marker. For the account TOVRA the row above
        // gives "GRANT SELECT, INSERT, UPDATE (LAST_ID) ON TEMP_TOVRAID TO USER TOVRA".
        out << QStringLiteral("GRANT %1 ON %2 TO USER %3").arg(privileges, t.name, clerk);
    }
    return out;
}

}  // namespace tovra::admin
