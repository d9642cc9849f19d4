#include "bill/bill_lookups.h"

#include "bill/bill_form.h"
#include "bill/command_table.h"
#include "dialogs/multi_lookup_dialog.h"
#include "platform/db/statement_row_source.h"

namespace tovra::bill {

namespace {

const QString kProviders = QStringLiteral("select * from PROVIDER order by PROVIDER_ID");

}  // namespace

BillLookups::BillLookups(BillForm& form) : m_form(form) {}

void BillLookups::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("wwDBLookupCombo1DblClick"), [this] { providerSearch(); });
    commands.add(QStringLiteral("MenuItem1"), [this] { productPicker(); });
}

QString BillLookups::searchIni() const
{
    return m_form.hostFolder() + QStringLiteral("Search.ini");
}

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

void BillLookups::productPicker()
{
    dialogs::MultiLookupDialog dialog(m_form.connections().conn1(), m_form.ui());
    dialog.setCodeKind(m_form.model().bsSkinRadioGroup1);
    if (!m_form.dialogs().showProductPicker(dialog))
        return;
    RecordSet& lines = m_form.records().CDS_InstorageSub;
    const QStringList codes = dialog.collectedCodes();
    if (codes.isEmpty()) {
        // Nothing collected: the grid's current product goes into the current line.
        if (lines.isEmpty())
            lines.append();
        else
            lines.edit();
        lines.setValue(QStringLiteral("TEMPPRODID"), dialog.singleCode());
        return;
    }
    // Each code through the code rule of its own new line; appending the next posts the one
    // before, and the last stays open for editing.
    for (const QString& code : codes) {
        lines.append();
        lines.setValue(QStringLiteral("TEMPPRODID"), code);
    }
}

}  // namespace tovra::bill
