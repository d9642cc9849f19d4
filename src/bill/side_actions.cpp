#include "bill/side_actions.h"

#include <QDate>
#include <memory>

#include "bill/bill_form.h"
#include "bill/command_table.h"
#include "dialogs/lookup_dialog.h"
#include "dialogs/multi_lookup_dialog.h"
#include "platform/db/connection.h"
#include "platform/db/statement_row_source.h"

namespace tovra::bill {

namespace {

const QString kProdSale = QStringLiteral("select * from PROD_SALE\norder by SAL_BARCODE");
const QString kBarcodeUpdate = QStringLiteral(
    "update PRODUCT set prod_barcode = :prod_barcode where prod_id = :prod_id");
const QString kAccDateMaster = QStringLiteral(
    "update TOVRA_MASTER set acc_date = :acc_date where masterbillid = :masterbillid");
// The lines carry the accounts date too (the save writes it to both); left behind, the lines
// would answer for another period than their bill.
const QString kAccDateLines = QStringLiteral(
    "update TOVRA_SUB set acc_date = :acc_date where masterbillid = :masterbillid");

bool isField(const QString& name, const char* field)
{
    return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

}  // namespace

SideActions::SideActions(BillForm& form) : m_form(form) { }

RecordSet& SideActions::header() const { return m_form.records().CDS_Instorage; }

RecordSet& SideActions::lines() const { return m_form.records().CDS_InstorageSub; }

QString SideActions::lineText(const char* field) const
{
    RecordSet& l = lines();
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return QString();
    return l.field(QString::fromLatin1(field)).asString();
}

QString SideActions::searchIni() const { return m_form.hostFolder() + QStringLiteral("Search.ini"); }

void SideActions::registerCommands(CommandTable& commands)
{
    commands.add(QStringLiteral("MenuItem1"), [this] { MenuItem1Click(); });
    commands.add(QStringLiteral("MenuItem2"), [this] { MenuItem2Click(); });
    commands.add(QStringLiteral("N1"), [this] { N1Click(); });
    commands.add(QStringLiteral("N2"), [this] { N2Click(); });
    commands.add(QStringLiteral("N3"), [this] { N3Click(); });
    commands.add(QStringLiteral("bsSkinDBButtonEdit1Button"), [this] { bsSkinDBEdit14ButtonClick(); });
    commands.add(QStringLiteral("SpeedButton5"), [this] { SpeedButton5Click(); });
    commands.add(
        QStringLiteral("bsSkinButton2"), [this] { bsSkinButton2Click(); },
        [this] { return m_form.model().bsSkinButton2Enabled; });
    commands.add(QStringLiteral("N10"), [this] { N10Click(); });
    commands.add(QStringLiteral("Action4"), [this] { Action4Execute(); });
    commands.add(QStringLiteral("bsSkinDBGrid1PROD_BARCODE"), [this] { updateBarcode(); });
}

SideActions::CellMenu SideActions::bsSkinDBGrid1EditButtonClick(const QString& fieldName)
{
    if (isField(fieldName, "SALE_PRICE")) {
        Action4Execute();
        return CellMenu::None;
    }
    if (isField(fieldName, "PROD_BARCODE")) {
        updateBarcode();
        return CellMenu::None;
    }
    if (isField(fieldName, "TEMPPRODID"))
        return CellMenu::Code;
    // The units of a line come from its pack units; a sales package has but the one unit.
    if (isField(fieldName, "V_UNIT") && m_form.settings().PROD_CODE == 0) {
        m_form.unitMenu().setPopupUnitFromLine();
        return CellMenu::Unit;
    }
    return CellMenu::None;
}

void SideActions::editCurrentLine()
{
    RecordSet& l = lines();
    if (l.isEditing())
        return;
    if (l.isEmpty())
        l.append();
    else
        l.edit();
}

// ---- the code menu ----

void SideActions::MenuItem1Click()
{
    // The guard first: a clerk who cannot add lines now has no use for the list.
    m_form.lineRules().guardLineChange();
    dialogs::MultiLookupDialog picker(m_form.connections().conn1(), m_form.ui());
    picker.setCodeKind(m_form.model().bsSkinRadioGroup1);
    if (!m_form.dialogs().showProductPicker(picker))
        return;
    RecordSet& l = lines();
    const QStringList codes = picker.collectedCodes();
    if (codes.isEmpty()) {
        editCurrentLine();
        l.field(QStringLiteral("TEMPPRODID")).setValue(picker.singleCode());
        return;
    }
    // Each new line stores the one before it; the last stays open.
    for (const QString& code : codes) {
        l.append();
        l.field(QStringLiteral("TEMPPRODID")).setValue(code);
    }
}

void SideActions::MenuItem2Click()
{
    m_form.lineRules().guardLineChange();
    if (!CDS_ProdSale.isActive())
        CDS_ProdSale.open(std::make_unique<db::StatementRowSource>(m_form.connections().conn1(), kProdSale));
    dialogs::LookupDialog lookup(m_form.connections().conn1(), m_form.ui(), searchIni());
    lookup.setStartingList(CDS_ProdSale);
    lookup.setTableName(QStringLiteral("PROD_SALE"));
    if (!m_form.dialogs().showLookup(lookup))
        return;
    const QVariant barcode = lookup.fieldValue(QStringLiteral("SAL_BARCODE")).value_or(QVariant());
    editCurrentLine();
    lines().field(QStringLiteral("TEMPPRODID")).setValue(barcode.toString());
}

// ---- the grid's menu ----

void SideActions::N1Click() { lines().insert(); }

void SideActions::N2Click()
{
    RecordSet& l = lines();
    // Nothing to delete: no question about it.
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return;
    if (!m_form.ui().confirm(deleteLineQuestion()))
        return;
    l.deleteRecord();
}

void SideActions::N3Click()
{
    RecordSet& l = lines();
    if (l.isActive() && l.isEditing())
        l.cancel();
}

// ---- the header ----

void SideActions::bsSkinDBEdit14ButtonClick()
{
    m_form.openList(m_form.CDS_PROJ);
    dialogs::LookupDialog lookup(m_form.connections().conn1(), m_form.ui(), searchIni());
    lookup.setStartingList(m_form.CDS_PROJ);
    lookup.setTableName(QStringLiteral("PROJ_ITEM"));
    if (!m_form.dialogs().showLookup(lookup))
        return;
    const QVariant project = lookup.fieldValue(QStringLiteral("PROJ_ID")).value_or(QVariant());
    RecordSet& h = header();
    // A bill only viewed goes into editing, with its rights and closing checks.
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("proj_id")).setValue(project.toString());
}

void SideActions::SpeedButton5Click()
{
    RecordSet& h = header();
    if (!h.isActive() || h.isEmpty())
        return;
    // Writing the date and then re-reading the list would throw away what the clerk typed into
    // the bill, and a bill that was never saved has no row to write to.
    if (h.isEditing()) {
        m_form.ui().warning(accountsDateWhileEditingText());
        throw Abort();
    }
    const QString shown = m_shownAccountsDate ? m_shownAccountsDate() : h.field(QStringLiteral("ACC_DATE")).asString();
    if (!m_form.ui().confirm(accountsDateQuestion()))
        return;
    // A direct write to the bill: the clerk must be one who may edit it, and its period open.
    m_form.requireRight(QStringLiteral("S_EDIT"));
    m_form.periodGuards().editGuard();
    const QDate date = QDate::fromString(shown.trimmed(), QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid()) {
        m_form.ui().warning(notADateText(shown.trimmed()));
        throw Abort();
    }
    const QString billId = h.field(QStringLiteral("MASTERBILLID")).asString();
    const QVariantMap params{{QStringLiteral("acc_date"), date.toString(QStringLiteral("yyyy/MM/dd"))},
                             {QStringLiteral("masterbillid"), billId}};
    db::Connection& conn = m_form.connections().conn2();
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
    if (h.field(QStringLiteral("MASTERBILLID")).asString() != billId)
        h.locate(QStringLiteral("MASTERBILLID"), billId);
}

void SideActions::bsSkinButton2Click()
{
    RecordSet& h = header();
    if (!h.isActive())
        return;
    QList<QVariant> texts;
    for (int i = 0; i < h.fieldCount(); ++i)
        texts.append(h.fieldAt(i).isCalculated() ? QVariant() : QVariant(h.fieldAt(i).asString()));
    RecordSet kept(QStringLiteral("CDS_InstorageSubCopy"));
    if (lines().isActive())
        kept.copyFrom(lines());
    h.insert();
    for (int i = 0; i < h.fieldCount(); ++i)
        if (!h.fieldAt(i).isCalculated())
            h.fieldAt(i).setValue(texts[i]);
    h.setValue(QStringLiteral("SURPLUS"), h.value(QStringLiteral("TOTAL_MONEY")));
    h.setValue(QStringLiteral("PAYED_AMT"), 0.0);
    if (kept.isActive()) {
        lines().copyFrom(kept);
        if (m_form.settings().INPDLINE == 1)
            m_form.productIndex().refresh();
    }
}

// ---- the line's product ----

void SideActions::N10Click()
{
    dialogs::PurchaseHistoryRequest request;
    if (header().isActive() && !header().isEmpty()) {
        request.providerId = header().field(QStringLiteral("PROVIDER_ID")).asString();
        request.providerName = header().field(QStringLiteral("PROVIDER_NAME")).asString();
    }
    request.tempProdId = lineText("TEMPPRODID");
    m_form.dialogs().showPurchaseHistory(m_form.connections().conn1(), request);
}

void SideActions::Action4Execute()
{
    RecordSet& l = lines();
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return;
    dialogs::PriceResetLine line;
    line.prodId = lineText("PROD_ID");
    line.prodBarcode = lineText("PROD_BARCODE");
    line.prodName = lineText("PROD_NAME");
    line.prodScale = lineText("PROD_SCALE");
    line.salePrice = l.field(QStringLiteral("SALE_PRICE")).asFloat();
    const double price = m_form.dialogs().showPriceReset(m_form.connections().conn1(), m_form.rightsTable(),
                                                         m_form.formName(), line);
    // The product's prices were written by the dialog; the line follows only while the bill is
    // being edited, so that a bill only viewed is not refused its price update.
    if (!header().isEditing() || price == line.salePrice)
        return;
    editCurrentLine();
    l.field(QStringLiteral("SALE_PRICE")).setValue(price);
}

void SideActions::updateBarcode()
{
    RecordSet& l = lines();
    if (!l.isActive() || (l.isEmpty() && !l.isEditing()))
        return;
    // A clerk who may not write to the product is not asked.
    m_form.requireRight(QStringLiteral("S_EDIT"));
    if (!m_form.ui().confirm(barcodeQuestion()))
        return;
    // At once, also for a line not saved yet: the product's barcode is the product's, not the
    // bill's.
    m_form.connections().conn1().execute(
        kBarcodeUpdate,
        {{QStringLiteral("prod_barcode"), lineText("PROD_BARCODE")}, {QStringLiteral("prod_id"), lineText("PROD_ID")}});
}

}  // namespace tovra::bill
