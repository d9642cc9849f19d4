#include "demo/history/provider_history.h"

#include <QHash>
#include <algorithm>

namespace tovra::demo {

namespace {

// Grouped in the program rather than by the engine: a provider's history is a few hundred rows,
// and the name of the product is wanted as PRODUCT has it now.
const QString kHistory = QStringLiteral(
    "select s.TEMPPRODID, coalesce(p.PROD_NAME, s.PROD_NAME), coalesce(p.UNITNAME, s.UNITNAME), s.STD_COST, "
    "s.BILL_DATE, s.QTY from STORY_IN s left join PRODUCT p on p.PROD_ID = s.PROD_ID "
    "where s.PROVIDER_ID = :PROVIDER_ID order by s.BILL_DATE desc, s.TEMPPRODID");

}  // namespace

QList<HistoryItem> readProviderHistory(db::Connection& conn, const QString& providerId)
{
    QList<HistoryItem> items;
    QHash<QString, qsizetype> byCode;
    db::Statement s = conn.prepare(kHistory);
    s.bind(QStringLiteral("PROVIDER_ID"), providerId);
    s.execute();
    while (s.next()) {
        const QString code = s.value(0).toString();
        if (code.isEmpty())
            continue;
        auto it = byCode.find(code);
        if (it == byCode.end()) {
            // The rows come newest first: the first one of a code is its latest delivery.
            HistoryItem item{
                code, s.value(1).toString(), s.value(2).toString(), s.value(3).toDouble(), s.value(4).toString(), 0};
            it = byCode.insert(code, items.size());
            items.append(item);
        }
        items[*it].quantity += s.value(5).toDouble();
    }
    return items;
}

files::DataPacket historySelection(const QList<HistoryItem>& items, const QList<bool>& checked)
{
    files::DataPacket p;
    p.fields = {{QStringLiteral("chk"), QStringLiteral("string"), 1},
                {QStringLiteral("TEMPPRODID"), QStringLiteral("string"), 20}};
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int row = p.appendRow();
        p.setValue(row, QStringLiteral("chk"), checked.value(i) ? QStringLiteral("Y") : QStringLiteral("N"));
        p.setValue(row, QStringLiteral("TEMPPRODID"), items[i].code);
    }
    return p;
}

}  // namespace tovra::demo
