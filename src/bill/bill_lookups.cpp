/*
 * Shows a lookup dialog over the PROVIDER table and writes the picked provider_id into the bill
 * header. The list is opened at the first search and reused while it stays open. The header is
 * touched only once an id has come back, so a dismissed dialog leaves the bill as it was.
 */
#include "bill/bill_lookups.h"

#include "bill/bill_fields.h"
#include "bill/command_table.h"
#include "dialogs/multi_lookup_dialog.h"
#include "platform/db/statement_row_source.h"

namespace tovra::bill {

namespace {

const QString kProviders = QStringLiteral("select * from PROVIDER order by PROVIDER_ID");

}  // namespace

BillLookups::BillLookups(const BillContext& ctx) : m_ctx(ctx) { }

void BillLookups::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("wwDBLookupCombo1DblClick"), [this] { providerSearch(); });
}

void BillLookups::providerSearch()
{
    if (!CDS_FAC2.isActive())
        CDS_FAC2.open(std::make_unique<db::StatementRowSource>(m_ctx.connections.conn1(), kProviders));
    dialogs::LookupDialog dialog(m_ctx.connections.conn1(), m_ctx.ui, m_ctx.searchIni());
    DS_Search.setDataSet(&CDS_FAC2);
    dialog.setListSource(DS_Search);
    dialog.setStartingList(CDS_FAC2);
    dialog.setTableName(QStringLiteral("PROVIDER"));
    if (!m_ctx.dialogs().showLookup(dialog))
        return;
    // A missing field value ends the search here, before the header is put into editing for
    // nothing.
    const std::optional<QVariant> provider = dialog.fieldValue(QStringLiteral("provider_id"));
    if (!provider)
        return;
    RecordSet& h = m_ctx.header();
    // As the combo would: typing into it starts editing, with the edit's own checks.
    if (!h.isEditing())
        h.edit();
    h.setValue(hf::PROVIDER_ID, *provider);
}

}  // namespace tovra::bill
