#pragma once
// The demo's provider module: what the clerk types into its entry form, checked and inserted
// into PROVIDER. No window here, so the rules are tested on a database alone.
#include <QString>
#include <QStringList>

namespace tovra::db {
class Connection;
}

namespace tovra::demo {

struct NewProvider {
    QString id;  // PROVIDER_ID
    QString name;  // PROVIDER_NAME
    QString taxKind;  // Tax_Kind: "0" added, "1" included, "2" exempt
    QString priceFlag;  // PRICE_FLAG: "0" standard cost … "3" lowest purchase price
    QString closeDay;  // close_accdate: the day of the month the account closes, 1 to 31
};

// The choices of the form's two lists, in the order of their stored values "0", "1", …
const QStringList& taxKindNames();
const QStringList& priceFlagNames();

// Why the entry cannot be saved as it stands, in the clerk's words; empty when it can. Looks
// the code up, so that a provider that already exists is refused before the insert.
QString checkNewProvider(db::Connection& conn, const NewProvider& p);

// Inserts the provider (a bound parameter per value), its dealings open and no discount, with
// the date and the clerk of the entry; throws DbError.
void insertNewProvider(db::Connection& conn, const NewProvider& p, const QString& today, const QString& user);

}  // namespace tovra::demo
