/*
 * Turns table and column names given by callers into names that may stand in a statement, and
 * supplies captions for some of those columns. A name passes through table(), which accepts only
 * the fixed list, then columns(), which reads that table's columns from the system tables once and
 * keeps them, and then find() or require(), which pick one column. The kept lists belong to the
 * object and its connection, while the table list and the captions are shared statics. Quoting is
 * a separate last step for the caller.
 */
#include "dialogs/lookup_columns.h"

#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace tovra::dialogs {

namespace {

// RDB$FIELDS.RDB$FIELD_TYPE of the types LIKE takes as text.
bool isTextType(int fieldType, int subType)
{
    constexpr int kChar = 14, kVarchar = 37, kCstring = 40, kBlob = 261;
    // The subtype counts for blobs alone: type 261 with subtype 1 is text and with subtype 0 is
    // not, while type 37 is text whatever its subtype.
    return fieldType == kChar || fieldType == kVarchar || fieldType == kCstring || (fieldType == kBlob && subType == 1);
}

}  // namespace

QString quoteIdentifier(const QString& name)
{
    QString quoted = name;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: A"B becomes "A""B".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

const QStringList& LookupColumns::knownTables()
{
    // table() returns these spellings and columns() compares them with the catalogue as they
    // stand, so a new entry must be spelled exactly as the catalogue holds it.
    static const QStringList tables = {
        QStringLiteral("TOVRA_MASTER"), QStringLiteral("TOVRA_SUB"), QStringLiteral("PROJ_ITEM"),
        QStringLiteral("PROVIDER"),     QStringLiteral("PROD_SALE"), QStringLiteral("PRODUCT"),
    };
    return tables;
}

QString LookupColumns::caption(const QString& table, const QString& column)
{
    // The bill's own lists carry their labels; these tables reach the dialog as "select *"
    // lists, whose fields would otherwise be titled by their column names. Keys in capitals,
    // as the catalogue spells unquoted names.
    static const QHash<QString, QHash<QString, QString>> captions{
        {QStringLiteral("PROJ_ITEM"),
         {
             {QStringLiteral("PROJ_ID"), QStringLiteral("專案代號")},
             {QStringLiteral("PROJ_NAME"), QStringLiteral("專案名稱")},
             {QStringLiteral("REMARK"), QStringLiteral("備註")},
             {QStringLiteral("CHG_DATE"), QStringLiteral("異動日期")},
             {QStringLiteral("CHG_USER"), QStringLiteral("異動人員")},
         }},
        {QStringLiteral("PROVIDER"),
         {
             {QStringLiteral("PROVIDER_ID"), QStringLiteral("廠商代號")},
             {QStringLiteral("PROVIDER_NAME"), QStringLiteral("廠商名稱")},
             {QStringLiteral("TAX_KIND"), QStringLiteral("稅別")},
             {QStringLiteral("PRICE_FLAG"), QStringLiteral("取用價格")},
             {QStringLiteral("IDISCOUNT"), QStringLiteral("折扣%")},
             {QStringLiteral("STATE"), QStringLiteral("停止往來")},
             {QStringLiteral("CLOSE_ACCDATE"), QStringLiteral("結帳日")},
             {QStringLiteral("PROVIDER_IDAC"), QStringLiteral("帳款廠商")},
             {QStringLiteral("PROVIDER_SNAME"), QStringLiteral("廠商簡稱")},
             {QStringLiteral("UNI_NO"), QStringLiteral("統一編號")},
             {QStringLiteral("BOSS"), QStringLiteral("負責人")},
             {QStringLiteral("CONTACT"), QStringLiteral("聯絡人")},
             {QStringLiteral("TEL"), QStringLiteral("電話")},
             {QStringLiteral("FAX"), QStringLiteral("傳真")},
             {QStringLiteral("ADDRESS"), QStringLiteral("地址")},
             {QStringLiteral("EMAIL"), QStringLiteral("電子郵件")},
             {QStringLiteral("REMARK"), QStringLiteral("備註")},
             {QStringLiteral("CHG_DATE"), QStringLiteral("異動日期")},
             {QStringLiteral("CHG_USER"), QStringLiteral("異動人員")},
         }},
        {QStringLiteral("PROD_SALE"),
         {
             {QStringLiteral("PROD_ID"), QStringLiteral("商品編號")},
             {QStringLiteral("SAL_BARCODE"), QStringLiteral("包裝條碼")},
             {QStringLiteral("SAL_NAME"), QStringLiteral("包裝名稱")},
             {QStringLiteral("PACK_QTY"), QStringLiteral("包裝數量")},
             {QStringLiteral("SAL_UNITNAME"), QStringLiteral("包裝單位")},
             {QStringLiteral("SAL_PRICE"), QStringLiteral("售價")},
             {QStringLiteral("STD_COST"), QStringLiteral("標準成本")},
             {QStringLiteral("VIP_PRICE"), QStringLiteral("會員價")},
             {QStringLiteral("CHG_DATE"), QStringLiteral("異動日期")},
         }},
    };
    // Both names are trimmed and raised to capitals, so " proj_id " finds PROJ_ID. An unlisted
    // table, such as PRODUCT, and an unlisted column both end in an empty string.
    const auto t = captions.constFind(table.trimmed().toUpper());
    return t == captions.constEnd() ? QString() : t->value(column.trimmed().toUpper());
}

// Ignores case but, unlike caption(), not blanks: "product" gives PRODUCT, while "PRODUCT " is
// refused.
QString LookupColumns::table(const QString& name) const
{
    // Unquoted table names are upper case in the catalogue; the list holds them so.
    for (const QString& t : knownTables())
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw LookupRefused(QStringLiteral("資料表 %1 不在可查詢的資料表中").arg(name));
}

// The reference points into m_columns, and reading another table inserts there and may invalidate
// it, so use or copy the list before asking for the next table. A column added to the database
// later is not seen by an object that has already read its table.
const QList<TableColumn>& LookupColumns::columns(const QString& tableName)
{
    const QString t = table(tableName);
    auto it = m_columns.find(t);
    if (it != m_columns.end())
        return *it;
    // RDB$RELATION_NAME and RDB$FIELD_NAME are CHAR, padded with blanks: compared as CHAR the
    // padding does not matter, read back it is trimmed.
    db::Statement s = m_conn.prepare(
        QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE "
                       "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "where rf.RDB$RELATION_NAME = :TABLE_NAME order by rf.RDB$FIELD_POSITION"));
    s.bind(QStringLiteral("TABLE_NAME"), t);
    s.execute();
    QList<TableColumn> cols;
    while (s.next())
        cols.append({s.value(0).toString().trimmed(), isTextType(s.value(1).toInt(), s.value(2).toInt())});
    // Stored only after the last row is read, so a failure on the way leaves no partial list and
    // the next call reads again. A table without rows in the catalogue is kept as an empty list.
    return *m_columns.insert(t, cols);
}

std::optional<TableColumn> LookupColumns::find(const QString& tableName, const QString& column)
{
    // Two passes, because quoted names may differ in case alone: with columns "Name" and "NAME",
    // asking for "NAME" gets that one even if "Name" comes first, and asking for "name" gets
    // whichever comes first in column order.
    const QList<TableColumn>& cols = columns(tableName);
    for (const TableColumn& c : cols)
        if (c.name == column)
            return c;
    for (const TableColumn& c : cols)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

TableColumn LookupColumns::require(const QString& tableName, const QString& column)
{
    if (auto c = find(tableName, column))
        return *c;
    // find() has already refused an unlisted table, so table() is called here just to put the
    // list's spelling in the message.
    throw LookupRefused(QStringLiteral("欄位 %1 不是資料表 %2 的欄位").arg(column, table(tableName)));
}

}  // namespace tovra::dialogs
