#include "dialogs/purchase_history.h"

#include <memory>

#include "platform/db/connection.h"
#include "platform/db/statement_row_source.h"

namespace tovra::dialogs {

namespace {

// One selection per table; the provider condition, when there is one, restricts every one of
// the three code matches, not only the last.
QString selection(const char* table, bool restrict)
{
    QString sql = QStringLiteral("select BILL_DATE, FLAG, TEMPPRODID, PROD_NAME, V_QTY, B_PRICE, V_PRICE, AMT, "
                                 "GIVE_QTY, PROD_BARCODE, PROD_ID, REMARK, PROVIDER_ID from %1 "
                                 "where (TEMPPRODID = :CODE or PROD_ID = :CODE or PROD_BARCODE = :CODE)")
                      .arg(QLatin1String(table));
    if (restrict)
        sql += QStringLiteral(" and PROVIDER_ID = :PROVIDER_ID");
    return sql;
}

}  // namespace

QString PurchaseHistory::statementText(bool restrictToProvider)
{
    return selection("INSTORAGE_SUB", restrictToProvider) + QStringLiteral(" union all ") +
        selection("INSTORAGEBK_SUB", restrictToProvider) + QStringLiteral(" order by 1, 2, 3");
}

const QList<PurchaseHistoryColumn>& PurchaseHistory::columns()
{
    static const QList<PurchaseHistoryColumn> list = {
        {QStringLiteral("BILL_DATE"), QStringLiteral("日期"), 0},
        {QStringLiteral("FLAG"), QStringLiteral("單別"), 0},
        {QStringLiteral("TEMPPRODID"), QStringLiteral("品號條碼"), 100},
        {QStringLiteral("PROD_NAME"), QStringLiteral("商品名稱"), 200},
        {QStringLiteral("V_QTY"), QStringLiteral("數量"), 50},
        {QStringLiteral("B_PRICE"), QStringLiteral("折前單價"), 60},
        {QStringLiteral("V_PRICE"), QStringLiteral("單價"), 60},
        {QStringLiteral("AMT"), QStringLiteral("金額"), 60},
        {QStringLiteral("GIVE_QTY"), QStringLiteral("贈"), 50},
        {QStringLiteral("PROD_BARCODE"), QStringLiteral("單品條碼"), 100},
        {QStringLiteral("PROD_ID"), QStringLiteral("單品編號"), 100},
        {QStringLiteral("REMARK"), QStringLiteral("備註"), 0},
        {QStringLiteral("PROVIDER_ID"), QStringLiteral("廠編"), 0},
    };
    return list;
}

PurchaseHistory::PurchaseHistory(db::Connection& conn, Ui& ui, PurchaseHistoryRequest request)
    : m_conn(conn)
    , m_ui(ui)
    , m_request(std::move(request))
    , m_code(m_request.tempProdId)
    , m_result(QStringLiteral("CDS_STORYIN"))
{
    // The columns as the two tables define them, so that the grid has them before the first
    // search and after a failed one.
    static const QStringList reals = {QStringLiteral("V_QTY"), QStringLiteral("B_PRICE"), QStringLiteral("V_PRICE"),
                                      QStringLiteral("AMT"), QStringLiteral("GIVE_QTY")};
    static const QHash<QString, int> sizes = {
        {QStringLiteral("BILL_DATE"), 10}, {QStringLiteral("FLAG"), 10},         {QStringLiteral("TEMPPRODID"), 20},
        {QStringLiteral("PROD_NAME"), 50}, {QStringLiteral("PROD_BARCODE"), 20}, {QStringLiteral("PROD_ID"), 20},
        {QStringLiteral("REMARK"), 50},    {QStringLiteral("PROVIDER_ID"), 10}};
    for (const PurchaseHistoryColumn& c : columns()) {
        if (reals.contains(c.field))
            m_result.addRealField(c.field, c.title);
        else
            m_result.addTextField(c.field, sizes.value(c.field), c.title);
    }
    m_result.open();
}

void PurchaseHistory::search()
{
    // The engine refuses a parameter longer than the column it is compared with, with an error
    // that would tell the clerk nothing; such a code (or provider) simply matches no receipt.
    constexpr int kCodeLength = 20;  // TEMPPRODID, PROD_ID, PROD_BARCODE
    constexpr int kProviderLength = 10;  // PROVIDER_ID
    if (m_code.size() > kCodeLength || (m_restrict && m_request.providerId.size() > kProviderLength)) {
        m_result.close();
        m_result.open();
        return;
    }
    QVariantMap params{{QStringLiteral("CODE"), m_code}};
    if (m_restrict)
        params.insert(QStringLiteral("PROVIDER_ID"), m_request.providerId);
    std::unique_ptr<RowSource> rows;
    try {
        rows = std::make_unique<db::StatementRowSource>(m_conn, statementText(m_restrict), params);
        m_result.open(std::move(rows));
    } catch (const db::DbError& e) {
        m_result.close();
        m_result.open();
        m_ui.warning(e.message());
    }
}

}  // namespace tovra::dialogs
