#include "bill/bill_lookups.h"

#include "bill/bill_form.h"
#include "bill/command_table.h"
#include "dialogs/multi_lookup_dialog.h"
#include "platform/db/statement_row_source.h"

namespace tovra::bill {

namespace {

const QString kProviders = QStringLiteral("select * from PROVIDER order by PROVIDER_ID");

}  // namespace

BillLookups::BillLookups(BillForm& form) : m_form(form) { }

void BillLookups::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("wwDBLookupCombo1DblClick"), [this] { providerSearch(); });
}

QString BillLookups::searchIni() const { return m_form.hostFolder() + QStringLiteral("Search.ini"); }

void BillLookups::providerSearch()
{
    if (!CDS_FAC2.isActive())
        CDS_FAC2.open(std::make_unique<db::StatementRowSource>(m_form.connections().conn1(), kProviders));
    dialogs::LookupDialog dialog(m_form.connections().conn1(), m_form.ui(), searchIni());
    DS_Search.setDataSet(&CDS_FAC2);
    dialog.setListSource(DS_Search);
    dialog.setStartingList(CDS_FAC2);
    dialog.setTableName(QStringLiteral("PROVIDER"));
    if (!m_form.dialogs().showLookup(dialog))
        return;
    const std::optional<QVariant> provider = dialog.fieldValue(QStringLiteral("provider_id"));
    if (!provider)
        return;
    RecordSet& h = m_form.records().CDS_Instorage;
    // As the combo would: typing into it starts editing, with the edit's own checks.
    if (!h.isEditing())
        h.edit();
    h.setValue(QStringLiteral("PROVIDER_ID"), *provider);
}

}  // namespace tovra::bill
