/*
 * Turns the entry form's raw strings into a PRODUCT row. checkNewProduct runs first and returns
 * the first refusal it meets; insertNewProduct repeats none of those checks and relies on the
 * caller having made them. Both work on the caller's connection.
 */
#include "demo/product/new_product.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/files/big5.h"
#include "platform/files/errors.h"

namespace tovra::demo {

namespace {

// PRODUCT's column sizes in Big5 bytes.
constexpr int kIdBytes = 20;
constexpr int kNameBytes = 50;
constexpr int kUnitBytes = 10;

QString tooLong(const QString& label, const QString& text, int bytes)
{
    // A 50-byte name holds 25 Chinese characters; a 26th makes 52 and is refused. Text that Big5
    // cannot encode arrives as an exception and becomes a refusal too.
    try {
        if (files::big5Length(text) > bytes)
            return QStringLiteral("%1最多 %2 個位元組（中文字一字 2 個）。").arg(label).arg(bytes);
    } catch (const files::Error&) {
        return QStringLiteral("%1含有 Big5 無法儲存的字元。").arg(label);
    }
    return {};
}

}  // namespace

QString codeFromClipboard(const QString& text)
{
    QString code = text.trimmed();
    // One asterisk goes: "A12*" gives "A12", but "A12**" gives "A12*".
    if (code.endsWith(QLatin1Char('*')))
        code.chop(1);
    return code;
}

QString checkNewProduct(db::Connection& conn, const NewProduct& p)
{
    if (p.id.trimmed().isEmpty())
        return QStringLiteral("請輸入商品編號。");
    // The code is stored exactly as typed, so padding is refused here, whereas name and unit are
    // trimmed on insert.
    if (p.id != p.id.trimmed())
        return QStringLiteral("商品編號的前後不可有空白。");
    if (p.name.trimmed().isEmpty())
        return QStringLiteral("請輸入商品名稱。");
    if (p.unit.trimmed().isEmpty())
        return QStringLiteral("請輸入單位。");
    for (const QString& refusal :
         {tooLong(QStringLiteral("商品編號"), p.id, kIdBytes), tooLong(QStringLiteral("商品名稱"), p.name, kNameBytes),
          tooLong(QStringLiteral("單位"), p.unit, kUnitBytes)})
        if (!refusal.isEmpty())
            return refusal;
    bool ok = false;
    const double cost = p.cost.trimmed().toDouble(&ok);
    if (!ok || cost < 0)
        return QStringLiteral("進價須為 0 或以上的數字。");
    db::Statement s = conn.prepare(QStringLiteral("select first 1 PROD_ID from PRODUCT where PROD_ID = ?"));
    s.bind(0, p.id);
    s.execute();
    if (s.next())
        return QStringLiteral("商品編號「%1」已經存在。").arg(p.id);
    return {};
}

void insertNewProduct(db::Connection& conn, const NewProduct& p, const QString& today)
{
    db::TransactionGuard tx(conn);
    db::Statement s = conn.prepare(QStringLiteral(
        "insert into PRODUCT (PROD_ID, PROD_NAME, UNITNAME, IN_PACK, STD_COST, AVG_COST, U_DIS, FREE_TAX, "
        "DEL_FLAG, IN_TAG, CR_DATE) values (?, ?, ?, ?, ?, ?, 100, 0, 'False', '0', ?)"));
    const double cost = p.cost.trimmed().toDouble();
    s.bind(0, p.id);
    s.bind(1, p.name.trimmed());
    s.bind(2, p.unit.trimmed());
    s.bind(3, p.unit.trimmed());
    s.bind(4, cost);
    // The average cost starts out equal to the typed standard cost.
    s.bind(5, cost);
    s.bind(6, today);
    s.execute();
    tx.commit();
}

}  // namespace tovra::demo
