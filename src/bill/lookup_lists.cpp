/*
 * Fills a lookup list at its first use by running the select kept under the list's own name.
 */
#include "bill/lookup_lists.h"

#include <QHash>
#include <memory>

#include "platform/db/statement_row_source.h"

namespace tovra::bill {

void LookupLists::open(RecordSet& list, db::Connection& conn1)
{
    if (list.isActive())
        return;
    // Keyed by the names the lists are constructed with in LookupLists; for a name without an
    // entry, value() gives an empty statement.
    static const QHash<QString, QString> statements{
        {QStringLiteral("CDS_Provider"),
         QStringLiteral("select PROVIDER_ID, PROVIDER_NAME from PROVIDER\nORDER BY PROVIDER_ID")},
        {QStringLiteral("CDS_Employee"), QStringLiteral("select EMPLOYEE_ID, EMPLOYEE_NAME from EMPLOYEE")},
        {QStringLiteral("CDS_PROJ"), QStringLiteral("select * from PROJ_ITEM")},
        {QStringLiteral("CDS_AccDep"), QStringLiteral("select * from ACC_DEPART")},
    };
    list.open(std::make_unique<db::StatementRowSource>(conn1, statements.value(list.name())));
}

}  // namespace tovra::bill
