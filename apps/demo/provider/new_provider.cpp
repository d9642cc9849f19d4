/*
 * Turns the provider form's raw strings into a PROVIDER row. checkNewProvider tests the fields in
 * turn, then looks the code up, and returns the first refusal; insertNewProvider repeats none of
 * this and relies on the caller having checked. The two name lists serve both as the form's
 * choices and as the range of values the check accepts.
 */
#include "demo/provider/new_provider.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/files/big5.h"
#include "platform/files/errors.h"

namespace tovra::demo {

namespace {

// PROVIDER's column sizes in Big5 bytes.
constexpr int kIdBytes = 10;
constexpr int kNameBytes = 50;

QString tooLong(const QString& label, const QString& text, int bytes)
{
    // The length is in Big5 bytes, so a 10-byte code holds ten ASCII letters or five Chinese
    // characters. Text that Big5 cannot encode throws and is refused as well.
    try {
        if (files::big5Length(text) > bytes)
            return QStringLiteral("%1最多 %2 個位元組（中文字一字 2 個）。").arg(label).arg(bytes);
    } catch (const files::Error&) {
        return QStringLiteral("%1含有 Big5 無法儲存的字元。").arg(label);
    }
    return {};
}

bool isChoice(const QString& value, const QStringList& names)
{
    bool ok = false;
    const int i = value.toInt(&ok);
    // Comparing with the number written back admits just the plain form: "1" passes, while "01"
    // and "+1" do not. "-1", the index of a combo with nothing selected, fails the range test.
    return ok && value == QString::number(i) && i >= 0 && i < names.size();
}

}  // namespace

const QStringList& taxKindNames()
{
    // A name's position is its stored value, so reordering would change the meaning of rows
    // already saved. Appending a name also widens what isChoice accepts.
    static const QStringList names{QStringLiteral("外加"), QStringLiteral("內含"), QStringLiteral("免稅")};
    return names;
}

const QStringList& priceFlagNames()
{
    static const QStringList names{QStringLiteral("標準成本"), QStringLiteral("歷史進價"), QStringLiteral("參考折扣"),
                                   QStringLiteral("最低進價")};
    return names;
}

QString checkNewProvider(db::Connection& conn, const NewProvider& p)
{
    if (p.id.trimmed().isEmpty())
        return QStringLiteral("請輸入廠商編號。");
    if (p.id != p.id.trimmed())
        return QStringLiteral("廠商編號的前後不可有空白。");
    // The bill window types provider codes in upper case.
    if (p.id != p.id.toUpper())
        return QStringLiteral("廠商編號請用大寫。");
    if (p.name.trimmed().isEmpty())
        return QStringLiteral("請輸入廠商名稱。");
    for (const QString& refusal :
         {tooLong(QStringLiteral("廠商編號"), p.id, kIdBytes), tooLong(QStringLiteral("廠商名稱"), p.name, kNameBytes)})
        if (!refusal.isEmpty())
            return refusal;
    if (!isChoice(p.taxKind, taxKindNames()))
        return QStringLiteral("請選擇稅別。");
    if (!isChoice(p.priceFlag, priceFlagNames()))
        return QStringLiteral("請選擇價格取用。");
    bool ok = false;
    const int day = p.closeDay.trimmed().toInt(&ok);
    if (!ok || day < 1 || day > 31)
        return QStringLiteral("結帳日須為 1 到 31。");
    // The lookup comes last, so an entry with a faulty field is refused without a query.
    db::Statement s = conn.prepare(QStringLiteral("select first 1 PROVIDER_ID from PROVIDER where PROVIDER_ID = ?"));
    s.bind(0, p.id);
    s.execute();
    if (s.next())
        return QStringLiteral("廠商編號「%1」已經存在。").arg(p.id);
    return {};
}

void insertNewProvider(db::Connection& conn, const NewProvider& p, const QString& today, const QString& user)
{
    db::TransactionGuard tx(conn);
    db::Statement s = conn.prepare(QStringLiteral(
        "insert into PROVIDER (PROVIDER_ID, PROVIDER_NAME, Tax_Kind, PRICE_FLAG, IDISCOUNT, state, close_accdate, "
        "PROVIDER_IDAC, CHG_DATE, CHG_USER) values (?, ?, ?, ?, 100, 'False', ?, ?, ?, ?)"));
    s.bind(0, p.id);
    s.bind(1, p.name.trimmed());
    s.bind(2, p.taxKind);
    s.bind(3, p.priceFlag);
    // Converting to a number and back stores a plain day: " 05 " becomes "5".
    s.bind(4, QString::number(p.closeDay.trimmed().toInt()));
    // The provider's own code fills PROVIDER_IDAC as well as PROVIDER_ID.
    s.bind(5, p.id);
    s.bind(6, today);
    s.bind(7, user);
    s.execute();
    tx.commit();
}

}  // namespace tovra::demo
