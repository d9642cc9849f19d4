#pragma once
// The demo's product module: what the clerk types into its entry form, checked and inserted
// into PRODUCT. No window here, so the rules are tested on a database alone.
#include <QString>

namespace tovra::db {
class Connection;
}

namespace tovra::demo {

struct NewProduct {
    QString id;  // PROD_ID
    QString name;  // PROD_NAME
    QString unit;  // UNITNAME, also the purchase unit IN_PACK
    QString cost;  // STD_COST as typed
};

// The code the bill window hands over on the clipboard: the typed code followed by "*".
QString codeFromClipboard(const QString& text);

// Why the entry cannot be saved as it stands, in the clerk's words; empty when it can. Looks
// the code up, so that a product that already exists is refused before the insert.
QString checkNewProduct(db::Connection& conn, const NewProduct& p);

// Inserts the product (a bound parameter per value) with the date of creation; throws DbError.
void insertNewProduct(db::Connection& conn, const NewProduct& p, const QString& today);

}  // namespace tovra::demo
