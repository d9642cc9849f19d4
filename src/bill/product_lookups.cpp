#include "bill/product_lookups.h"

#include "bill/bill_connections.h"

namespace tovra::bill {

namespace {

const char* const kCodeColumns =
    "select PROD_ID, PROD_NAME, PROD_BARCODE, STD_COST, UNITNAME, SALE_PRICE from PRODUCT where ";
// ROWS 1 after ORDER BY PROD_ID: the lowest product id of the matches. Ordered by an expression,
// so that the few matching rows are sorted: ordered by the column itself, the optimiser walks the
// whole primary key in order and filters it by the code's indexes, which costs in proportion to
// the product's place among 200,000.
const char* const kFirstById = " order by PROD_ID || '' rows 1";

}  // namespace

CodeKind codeKindFromIndex(int index)
{
    switch (index) {
    case 1:
        return CodeKind::ProdId2;
    case 2:
        return CodeKind::Barcode;
    case 3:
        return CodeKind::Any;
    default:
        return CodeKind::ProdId;
    }
}

db::Statement& PreparedRead::on(BillConnections& connections)
{
    if (!m_statement)
        m_statement.emplace(connections.conn1().prepare(m_sql));
    return *m_statement;
}

std::optional<ProductRow> firstRow(db::Statement& s, const QVariantMap& params, int tries)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        s.bind(it.key(), it.value());
    for (int attempt = 0; attempt < tries; ++attempt) {
        s.execute();
        if (s.next()) {
            ProductRow row{s.row()};
            s.close();
            return row;
        }
    }
    return std::nullopt;
}

std::optional<ProductRow> productRow(db::Statement& s, const QVariantMap& params)
{
    // Asked twice before nothing counts as the answer. Every save updates the PRODUCT rows of
    // its lines, and under several clerks saving at once the engine now and then reads past a
    // committed row whose versions another transaction is changing at that instant; asked again
    // at once, it finds the row. A row that is really missing is missing both times, and only
    // then is the clerk asked to create a product.
    return firstRow(s, params, 2);
}

QString ProductLookups::codeStatement(CodeKind kind)
{
    QString where;
    switch (kind) {
    case CodeKind::ProdId:
        where = QStringLiteral("PROD_ID = :CODE");
        break;
    case CodeKind::ProdId2:
        where = QStringLiteral("PROD_ID2 = :CODE");
        break;
    case CodeKind::Barcode:
        where = QStringLiteral("PROD_BARCODE = :CODE");
        break;
    case CodeKind::Any:
        where = QStringLiteral("(PROD_ID = :CODE or PROD_ID2 = :CODE or PROD_BARCODE = :CODE)");
        break;
    }
    return QString::fromLatin1(kCodeColumns) + where + QString::fromLatin1(kFirstById);
}

QString ProductLookups::productStatement()
{
    return QStringLiteral(
        "select PROD_ID, PROD_NAME, PROD_SCALE, PROD_BARCODE, SALE_PRICE, STD_COST, AVG_COST, PACK1, PACK2, "
        "PACK1_QTY, PACK2_QTY, PD_ITEMID, STOCK_QTY, UNITNAME, IN_PACK, U_DIS, NOW_QTY, DEL_FLAG, IN_TAG, "
        "FREE_TAX, PROVIDER_ID, TAX_KIND, P_LTCOST from PRODUCT where PROD_ID = :PROD_ID");
}

ProductLookups::ProductLookups(BillConnections& connections)
    : m_connections(connections)
    , m_byCode{PreparedRead(codeStatement(CodeKind::ProdId)), PreparedRead(codeStatement(CodeKind::ProdId2)),
               PreparedRead(codeStatement(CodeKind::Barcode)), PreparedRead(codeStatement(CodeKind::Any))}
    , m_pack1(QStringLiteral("select PROD_ID, PACK1, PACK2 from PRODUCT where PACK1_BARCODE = :CODE") +
              QString::fromLatin1(kFirstById))
    , m_pack2(QStringLiteral("select PROD_ID, PACK1, PACK2 from PRODUCT where PACK2_BARCODE = :CODE") +
              QString::fromLatin1(kFirstById))
    , m_package(QStringLiteral("select * from PROD_SALE where SAL_BARCODE = :CODE order by PROD_ID, PACK_QTY rows 1"))
    , m_packageProduct(QStringLiteral(
          "select PROD_ID, PROD_NAME, PROD_BARCODE, STD_COST, UNITNAME, U_DIS from PRODUCT where PROD_ID = :PROD_ID"))
    , m_product(productStatement())
    , m_stockItem(QStringLiteral("select STOCK_ID from STOCK_ITEM where STOCK_ID = :STOCK_ID"))
{
}

std::optional<ProductRow> ProductLookups::byCode(CodeKind kind, const QString& code)
{
    std::optional<ProductRow> row = productRow(m_byCode[size_t(kind)].on(m_connections),
                                               {{QStringLiteral("CODE"), code}});
    if (row && row->text("PROD_ID").isEmpty())
        return std::nullopt;
    return row;
}

std::optional<ProductRow> ProductLookups::byPack1Barcode(const QString& code)
{
    return productRow(m_pack1.on(m_connections), {{QStringLiteral("CODE"), code}});
}

std::optional<ProductRow> ProductLookups::byPack2Barcode(const QString& code)
{
    return productRow(m_pack2.on(m_connections), {{QStringLiteral("CODE"), code}});
}

std::optional<ProductRow> ProductLookups::salesPackage(const QString& barcode)
{
    return firstRow(m_package.on(m_connections), {{QStringLiteral("CODE"), barcode}});
}

std::optional<ProductRow> ProductLookups::packageProduct(const QString& prodId)
{
    return productRow(m_packageProduct.on(m_connections), {{QStringLiteral("PROD_ID"), prodId}});
}

std::optional<ProductRow> ProductLookups::product(const QString& prodId)
{
    return productRow(m_product.on(m_connections), {{QStringLiteral("PROD_ID"), prodId}});
}

bool ProductLookups::stockItemExists(const QString& stockId)
{
    return firstRow(m_stockItem.on(m_connections), {{QStringLiteral("STOCK_ID"), stockId}}).has_value();
}

}  // namespace tovra::bill
