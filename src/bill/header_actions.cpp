#include "bill/header_actions.h"

#include "bill/bill_fields.h"

#include <QDate>

#include "bill/command_table.h"
#include "bill/rule_wiring.h"
#include "dialogs/lookup_dialog.h"
#include "platform/db/connection.h"

namespace tovra::bill {

namespace {

const QString kAccDateMaster = QStringLiteral(
    "update TOVRA_MASTER set acc_date = :acc_date where masterbillid = :masterbillid");
// The lines carry the accounts date too (the save writes it to both); left behind, the lines
// would answer for another period than their bill.
const QString kAccDateLines = QStringLiteral(
    "update TOVRA_SUB set acc_date = :acc_date where masterbillid = :masterbillid");

}  // namespace

HeaderActions::HeaderActions(const BillContext& ctx, LookupLists& lists, PeriodGuards& periodGuards,
                             ProductIndex& index, HeaderTotals& totals)
    : m_ctx(ctx)
    , m_lists(lists)
    , m_periodGuards(periodGuards)
    , m_index(index)
    , m_totals(totals)
{
}

void HeaderActions::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("bsSkinDBButtonEdit1Button"), [this] { bsSkinDBEdit14ButtonClick(); });
    commands.add(QStringLiteral("SpeedButton5"), [this] { SpeedButton5Click(); });
    commands.add(
        QStringLiteral("bsSkinButton2"), [this] { bsSkinButton2Click(); },
        [this] { return m_ctx.model.get().bsSkinButton2Enabled; });
}

void HeaderActions::bsSkinDBEdit14ButtonClick()
{
    LookupLists::open(m_lists.CDS_PROJ, m_ctx.connections.conn1());
    dialogs::LookupDialog lookup(m_ctx.connections.conn1(), m_ctx.ui, m_ctx.searchIni());
    lookup.setStartingList(m_lists.CDS_PROJ);
    lookup.setTableName(QStringLiteral("PROJ_ITEM"));
    if (!m_ctx.dialogs().showLookup(lookup))
        return;
    const QVariant project = lookup.fieldValue(QStringLiteral("PROJ_ID")).value_or(QVariant());
    RecordSet& h = m_ctx.header();
    // A bill only viewed goes into editing, with its rights and closing checks.
    if (!h.isEditing())
        h.edit();
    h.field(hf::PROJ_ID).setValue(project.toString());
}

void HeaderActions::SpeedButton5Click()
{
    RecordSet& h = m_ctx.header();
    if (!h.isActive() || h.isEmpty())
        return;
    // Writing the date and then re-reading the list would throw away what the clerk typed into
    // the bill, and a bill that was never saved has no row to write to.
    if (h.isEditing()) {
        m_ctx.ui.warning(accountsDateWhileEditingText());
        throw Abort();
    }
    const QString shown = m_shownAccountsDate ? m_shownAccountsDate() : h.field(hf::ACC_DATE).asString();
    if (!m_ctx.ui.confirm(accountsDateQuestion()))
        return;
    // A direct write to the bill: the clerk must be one who may edit it, and its period open.
    m_ctx.rights.requireRight(QStringLiteral("S_EDIT"));
    m_periodGuards.editGuard();
    const QDate date = QDate::fromString(shown.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid()) {
        m_ctx.ui.warning(notADateText(shown.trimmed()));
        throw Abort();
    }
    const QString billId = h.field(hf::MASTERBILLID).asString();
    const QVariantMap params{{QStringLiteral("acc_date"), date.toString(QStringLiteral("yyyy/MM/dd"))},
                             {QStringLiteral("masterbillid"), billId}};
    db::Connection& conn = m_ctx.connections.conn2();
    if (conn.inTransaction())
        conn.rollback();
    {
        db::TransactionGuard tx(conn);
        for (const QString& sql : {kAccDateMaster, kAccDateLines}) {
            db::Statement s = conn.prepare(sql);
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                s.bind(it.key(), it.value());
            s.execute();
        }
        tx.commit();
    }
    // The list read again, on the same bill.
    if (h.changeCount() > 0)
        h.cancelUpdates();
    h.refresh();
    if (h.field(hf::MASTERBILLID).asString() != billId)
        h.locate(hf::MASTERBILLID, billId);
}

void HeaderActions::bsSkinButton2Click()
{
    RecordSet& h = m_ctx.header();
    if (!h.isActive())
        return;
    QList<QVariant> texts;
    for (int i = 0; i < h.fieldCount(); ++i)
        texts.append(h.fieldAt(i).isCalculated() ? QVariant() : QVariant(h.fieldAt(i).asString()));
    RecordSet kept(QStringLiteral("CDS_InstorageSubCopy"));
    if (m_ctx.lines().isActive())
        kept.copyFrom(m_ctx.lines());
    h.insert();
    {
        // The copy's lines are the kept ones: importing the source order again would only add
        // lines that step 6 throws away, and ask about an order that is already received.
        const RuleSuspended noImport(h.field(hf::SOURCEID));
        for (int i = 0; i < h.fieldCount(); ++i)
            if (!h.fieldAt(i).isCalculated())
                h.fieldAt(i).setValue(texts[i]);
    }
    h.setValue(hf::PAYED_AMT, 0.0);
    if (kept.isActive()) {
        m_ctx.lines().copyFrom(kept);
        if (m_ctx.settings.INPDLINE == 1)
            m_index.refresh();
    }
    // The totals on screen are those of the lines on screen: the tax-kind rule worked them out
    // over the lines the new bill had while its fields were copied, not over these.
    m_totals.RecalcTotals();
    h.setValue(hf::SURPLUS, h.value(hf::TOTAL_MONEY));
}

}  // namespace tovra::bill
