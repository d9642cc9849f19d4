/*
 * Carries out the line grid's menus and cell buttons, either acting on the current line or telling
 * the window which popup to show. A picked product or package reaches the bill only as a value set
 * in TEMPPRODID, so that field's own rule does the product lookup and fills the line. Both pickers
 * ask the line guard before a dialog opens, and a refusal there throws Abort, which leaves the
 * lines untouched.
 */
#include "bill/line_menus.h"

#include "bill/bill_fields.h"

#include <memory>

#include "bill/command_table.h"
#include "dialogs/lookup_dialog.h"
#include "dialogs/multi_lookup_dialog.h"
#include "platform/db/statement_row_source.h"

namespace tovra::bill {

namespace {

const QString kProdSale = QStringLiteral("select * from PROD_SALE\norder by SAL_BARCODE");

bool isField(const QString& name, const QString& field) { return name.compare(field, Qt::CaseInsensitive) == 0; }

}  // namespace

LineMenus::LineMenus(const BillContext& ctx, LineRules& lineRules, UnitMenu& unitMenu, ProductActions& productActions)
    : m_ctx(ctx)
    , m_lineRules(lineRules)
    , m_unitMenu(unitMenu)
    , m_productActions(productActions)
{
}

void LineMenus::registerCommands(CommandTable& commands)
{
    // The stored lambdas capture this, so the object has to live as long as the table may run
    // them.
    commands.add(QStringLiteral("MenuItem1"), [this] { MenuItem1Click(); });
    commands.add(QStringLiteral("MenuItem2"), [this] { MenuItem2Click(); });
    commands.add(QStringLiteral("N1"), [this] { N1Click(); });
    commands.add(QStringLiteral("N2"), [this] { N2Click(); });
    commands.add(QStringLiteral("N3"), [this] { N3Click(); });
}

LineMenus::CellMenu LineMenus::bsSkinDBGrid1EditButtonClick(const QString& fieldName)
{
    if (isField(fieldName, lf::SALE_PRICE)) {
        m_productActions.Action4Execute();
        return CellMenu::None;
    }
    if (isField(fieldName, lf::PROD_BARCODE)) {
        m_productActions.updateBarcode();
        return CellMenu::None;
    }
    if (isField(fieldName, lf::TEMPPRODID))
        return CellMenu::Code;
    // The units of a line come from its pack units; a sales package has but the one unit.
    if (isField(fieldName, lf::V_UNIT) && m_ctx.settings.PROD_CODE == 0) {
        // The unit menu is filled before Unit is returned, because the window only shows it.
        m_unitMenu.setPopupUnitFromLine();
        return CellMenu::Unit;
    }
    return CellMenu::None;
}

// ---- the code menu ----

void LineMenus::MenuItem1Click()
{
    // The guard first: a clerk who cannot add lines now has no use for the list.
    m_lineRules.guardLineChange();
    dialogs::MultiLookupDialog picker(m_ctx.connections.conn1(), m_ctx.ui);
    picker.setCodeKind(m_ctx.model.get().bsSkinRadioGroup1);
    if (!m_ctx.dialogs().showProductPicker(picker))
        return;
    RecordSet& l = m_ctx.lines();
    const QStringList codes = picker.collectedCodes();
    if (codes.isEmpty()) {
        // With nothing collected, the single pick replaces the current line's code instead of
        // adding a line.
        editCurrentLine(m_ctx.lines());
        l.field(lf::TEMPPRODID).setValue(picker.singleCode());
        return;
    }
    // Each new line stores the one before it; the last stays open.
    for (const QString& code : codes) {
        // With three codes, the second and third append store the first two lines and the third
        // stays open. If storing a line throws, as when the clerk declines an implausible
        // quantity, the loop ends and the remaining codes are not entered.
        l.append();
        l.field(lf::TEMPPRODID).setValue(code);
    }
}

void LineMenus::MenuItem2Click()
{
    m_lineRules.guardLineChange();
    // While the set stays active, later picks start from the rows already read and the statement
    // is not run again.
    if (!CDS_ProdSale.isActive())
        CDS_ProdSale.open(std::make_unique<db::StatementRowSource>(m_ctx.connections.conn1(), kProdSale));
    dialogs::LookupDialog lookup(m_ctx.connections.conn1(), m_ctx.ui, m_ctx.searchIni());
    lookup.setStartingList(CDS_ProdSale);
    lookup.setTableName(QStringLiteral("PROD_SALE"));
    if (!m_ctx.dialogs().showLookup(lookup))
        return;
    // A pick without a SAL_BARCODE value gives an empty text, which is still assigned as the code.
    const QVariant barcode = lookup.fieldValue(QStringLiteral("SAL_BARCODE")).value_or(QVariant());
    editCurrentLine(m_ctx.lines());
    m_ctx.lines().field(lf::TEMPPRODID).setValue(barcode.toString());
}

// ---- the grid's menu ----

void LineMenus::N1Click() { m_ctx.lines().insert(); }

void LineMenus::N2Click()
{
    // An empty set that is being edited passes the check below, so a first line not yet stored can
    // be deleted too.
    RecordSet& l = m_ctx.lines();
    // Nothing to delete: no question about it.
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return;
    if (!m_ctx.ui.confirm(deleteLineQuestion()))
        return;
    l.deleteRecord();
}

void LineMenus::N3Click()
{
    // Without an open edit nothing happens, so stored lines stay as they are.
    RecordSet& l = m_ctx.lines();
    if (l.isActive() && l.isEditing())
        l.cancel();
}

}  // namespace tovra::bill
