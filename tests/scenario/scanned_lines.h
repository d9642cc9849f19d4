#pragma once
// A line as scanning its code gives it: the fields the code rule fills from the product, then
// the quantity and the price, each assignment running its field's rule. The code rule itself is
// not used here yet; once it lands, scanLine types the code into a new line's TEMPPRODID instead
// and the scenarios stay as they are.
#include <QDateTime>

#include "forms/base/command.h"
#include "harness/bill_harness.h"
#include "platform/files/texts.h"

namespace tovra::test {

inline bool scanLine(BillHarness& h, const QString& code, double qty, double price)
{
    static int stamp = 0;
    db::Statement s = h.db().prepare("select PROD_ID, PROD_NAME, UNITNAME, TAX_KIND, PROD_BARCODE from PRODUCT where PROD_ID = :P");
    s.bind("P", code);
    s.execute();
    if (!s.next())
        return false;
    const QVariantMap product = s.row();
    s.close();
    return runCommand(h.ui(), [&] {
        RecordSet& l = h.lines();
        l.append();
        // Unique within the bill, as the entry time stamp is.
        l.setValue("KEYINTIME", QStringLiteral("%1-%2").arg(files::formatKeyInTime(QDateTime::currentDateTime()).left(13))
                                    .arg(++stamp, 6, 10, QLatin1Char('0')));
        l.setValue("TEMPPRODID", code, ChangeOrigin::User);
        l.setValue("PROD_ID", product.value("PROD_ID"));
        l.setValue("PROD_NAME", product.value("PROD_NAME"));
        l.setValue("PROD_BARCODE", product.value("PROD_BARCODE"));
        l.setValue("UNITNAME", product.value("UNITNAME"));
        l.setValue("V_UNIT", product.value("UNITNAME"));
        l.setValue("TAX_KIND", product.value("TAX_KIND"));
        l.setValue("PACK_QTY", 1.0);
        l.setValue("V_QTY", qty, ChangeOrigin::User);
        l.setValue("B_PRICE", price, ChangeOrigin::User);
        l.setValue("V_PRICE", price, ChangeOrigin::User);
        l.post();
    });
}

}  // namespace tovra::test
