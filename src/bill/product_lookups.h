#pragma once
// The reads a typed or scanned code needs: the product by the code kind chosen in the window,
// by a pack barcode, a sales package by its barcode, the product row that a line copies, and
// the stock location check. Each statement is prepared once on connection 1 and executed again
// for every code; every code reaches the server as a bound parameter.
//
// Where several rows match, the lowest PROD_ID counts (for sales packages the lowest PROD_ID,
// then the smallest package): a stated order rather than whatever order the server returns,
// so that two clerks scanning one shared barcode get the same product.
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <array>
#include <optional>

#include "platform/db/statement.h"

namespace tovra::bill {

class BillConnections;

// A row read by one of the lookups, by column name as the statement names it.
struct ProductRow {
    QVariantMap values;
    QVariant value(const char* column) const { return values.value(QString::fromLatin1(column)); }
    QString text(const char* column) const { return value(column).toString(); }
};

// The column a typed code is matched against: the window's radio group "代號".
enum class CodeKind { ProdId = 0, ProdId2 = 1, Barcode = 2, Any = 3 };
// 0 to 3 as the group's items; any other value counts as 0 (the product code itself).
CodeKind codeKindFromIndex(int index);

// A statement prepared on first use and kept.
class PreparedRead {
public:
    explicit PreparedRead(QString sql) : m_sql(std::move(sql)) { }
    db::Statement& on(BillConnections& connections);
    const QString& sql() const { return m_sql; }

private:
    QString m_sql;
    std::optional<db::Statement> m_statement;
};

// Executes s with the parameters given and reads its first row; the cursor is closed after it.
// No row is the answer only when `tries` executions all find none. An error is thrown, never
// taken for no row.
std::optional<ProductRow> firstRow(db::Statement& s, const QVariantMap& params, int tries = 1);
// firstRow for a read of PRODUCT, which other clerks' saves keep updating: asked twice.
std::optional<ProductRow> productRow(db::Statement& s, const QVariantMap& params);

class ProductLookups {
public:
    // connections must outlive this object.
    explicit ProductLookups(BillConnections& connections);

    // PROD_ID, PROD_NAME, PROD_BARCODE, STD_COST, UNITNAME, SALE_PRICE of the product whose
    // chosen code column equals code. A row whose PROD_ID is empty counts as none.
    std::optional<ProductRow> byCode(CodeKind kind, const QString& code);
    // PROD_ID, PACK1, PACK2 of the product with that pack-1 (pack-2) barcode.
    std::optional<ProductRow> byPack1Barcode(const QString& code);
    std::optional<ProductRow> byPack2Barcode(const QString& code);
    // Every column of the sales package with that barcode.
    std::optional<ProductRow> salesPackage(const QString& barcode);
    // PROD_ID, PROD_NAME, PROD_BARCODE, STD_COST, UNITNAME, U_DIS of a package's product.
    std::optional<ProductRow> packageProduct(const QString& prodId);
    // What a line copies from its product, and P_LTCOST (the latest receipt cost) for the mark
    // of a cost that slipped by a unit.
    std::optional<ProductRow> product(const QString& prodId);
    bool stockItemExists(const QString& stockId);

    // The statements, for the bench that issues the same reads bare.
    static QString codeStatement(CodeKind kind);
    static QString productStatement();

private:
    BillConnections& m_connections;
    std::array<PreparedRead, 4> m_byCode;
    PreparedRead m_pack1;
    PreparedRead m_pack2;
    PreparedRead m_package;
    PreparedRead m_packageProduct;
    PreparedRead m_product;
    PreparedRead m_stockItem;
};

}  // namespace tovra::bill
