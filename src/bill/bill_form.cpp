/*
 * Drives the bill window from construction to close, leaving the bill's own rules to the parts it
 * builds on one shared context. The constructor wires rules and commands, then attaches the header
 * records to the base form. FormCreate loads the rights and starts the first statements in the
 * background; FormShow reads settings and lists, loads the month's bills and last offers a draft;
 * FormClose writes the window's choices back. Control state goes through m_model, whose changes
 * raise modelChanged, which the draft listens to.
 */
#include "bill/bill_form.h"

#include <utility>

#include "bill/bill_fields.h"
#include "bill/bill_save.h"
#include "platform/files/texts.h"

namespace tovra::bill {

namespace {

// The statements of every start-up: prepared while the window's controls are being built.
const QString kStockItems = QStringLiteral("SELECT STOCK_ID FROM STOCK_ITEM ORDER BY STOCK_ID");
const QString kFormData = QStringLiteral("select * from SYS_FORMDATA where Form_name = :Form_name");
const QString kCloseWhileEditing = QStringLiteral("單據尚未存檔,關閉視窗將放棄編輯中的資料,確定關閉?");

}  // namespace

// Members are built in the order the class declares them, whatever the order here. A new part must
// therefore be declared after the peers it is handed.
BillForm::BillForm(QString hostFolder, Ui& ui, BillConnections& connections, QObject* parent)
    : BaseDataForm(QString::fromLatin1(kFormName), std::move(hostFolder), ui, parent)
    , CDS_Provider(m_lists.CDS_Provider)
    , CDS_Employee(m_lists.CDS_Employee)
    , CDS_PROJ(m_lists.CDS_PROJ)
    , CDS_AccDep(m_lists.CDS_AccDep)
    , m_connections(connections)
    , m_model([this] { emit modelChanged(); })
    , m_commands(ui)
    , m_ctx{this->hostFolder(), m_records, m_settings, m_state, m_connections, ui, m_model,
            m_dialogs,          *this,     m_identity}
    , m_headerTotals(m_records, m_settings, m_state)
    , m_productIndex(m_records.CDS_InstorageSub, m_settings)
    , m_lineRules(m_records, m_settings, ui)
    , m_unitMenu(m_records.CDS_InstorageSub)
    , m_gridKeys(m_records.CDS_InstorageSub, m_records.CDS_Instorage)
    , m_lineEntry(
          {m_records, m_settings, m_state, m_productIndex, m_unitMenu, connections, ui}, this->hostFolder(),
          [this] { return m_model.get().bsSkinRadioGroup1; }, [this] { return m_identity.billKind; })
    , m_periodGuards(this->hostFolder(), m_records, m_settings, m_state, connections, ui)
    , m_numbering(m_connections, m_settings)
    , m_list(m_ctx, m_productIndex)
    , m_draft(m_ctx, m_list, QString::fromLatin1(kFormName))
    , m_orderImport(m_ctx, m_lineEntry)
    , m_headerRules(m_ctx, m_orderImport)
    , m_externalPrograms(this->hostFolder(), QString::fromLatin1(kFormName), m_records, m_settings, connections, ui)
    , m_dataImports(this->hostFolder(), m_records, m_settings, ui)
    , m_post(m_ctx, m_numbering, m_headerTotals, m_dataImports)
    , m_lookups(m_ctx)
    , m_browse(m_ctx, m_list)
    , m_productActions(m_ctx)
    , m_lineMenus(m_ctx, m_lineRules, m_unitMenu, m_productActions)
    , m_headerActions(m_ctx, m_lists, m_periodGuards, m_productIndex, m_headerTotals)
    , m_monthReports(m_ctx, m_list)
{
    // Items follow lineGridColumns, and the chosen one is stored by position in SUBGRID_INDEX.
    // Reordering the columns changes what an already stored index points to.
    m_model.update([this](Model& m) {
        for (const char* column : lineGridColumns())
            m.bsSkinComboBox1Items.append(m_records.CDS_InstorageSub.field(QString::fromLatin1(column)).displayLabel());
    });
    wireRules();
    registerCommands();
    setDataSource(&m_records.CDS_Instorage);
    // The typed dates reach the header only at the save: the draft keeps them meanwhile.
    connect(this, &BillForm::modelChanged, &m_draft, [this] { m_draft.entriesChanged(); });
}

// The record sets are members here and are gone before the base class is destroyed, so the base
// must let go of the header first.
BillForm::~BillForm() { setDataSource(nullptr); }

void BillForm::registerCommands()
{
    m_list.registerCommands(m_commands);
    // A button runs its press, which crosses the command boundary itself; its function key runs
    // the same press whether or not the button is enabled.
    for (const ToolButtonInfo& b : toolButtons()) {
        // Copied out so that the commands hold the value itself, not a reference into the loop.
        const ToolButton id = b.id;
        m_commands.addBounded(
            QString::fromLatin1(b.objectName), [this, id] { return press(id); },
            [this, id] { return buttonEnabled(id); });
        // Zero means the button has no function key; 2 registers "F2".
        if (b.functionKey)
            m_commands.addBounded(QStringLiteral("F%1").arg(b.functionKey), [this, id] { return press(id); });
    }
    m_unitMenu.registerCommands(m_commands);
    m_lineEntry.registerCommands(m_commands);
    // Focus leaving the bill-date entry: refused, the focus stays there.
    m_commands.add(QStringLiteral("MaskEdit1Exit"), [this] { m_headerRules.MaskEdit1Exit(); });
    m_externalPrograms.registerCommands(m_commands);
    m_dataImports.registerCommands(m_commands);
    m_orderImport.registerCommands(m_commands);
    m_lookups.registerCommands(m_commands);
    // The searches.
    m_browse.registerCommands(m_commands);
    m_lineMenus.registerCommands(m_commands);
    m_headerActions.registerCommands(m_commands);
    m_productActions.registerCommands(m_commands);
    m_monthReports.registerCommands(m_commands);
}

// ---- life of the window ----

void BillForm::FormCreate()
{
    loadRights();
    m_state.BillListOpened = false;
    // FormShow runs these same texts later: the first two in readStockItems and registerForm, the
    // others through the bill list.
    m_connections.openInBackground(
        {kStockItems, kFormData, BillList::monthBillsStatement(), BillList::billLinesStatement()});
}

bool BillForm::FormShow()
{
    // Without the right to view, nothing of the bills is read or shown: Timer1 closes the window.
    if (!showStep())
        return false;
    // Only sets the filter and its label; the bills are read by MonthQuery below, once the
    // settings are in.
    m_list.setMonthFilter(files::formatMonth(today()));
    m_identity.billKind = QStringLiteral("寄賣");
    readCorvaneIni(hostFolder(), m_settings);
    m_model.update([this](Model& m) { m.caption = m_identity.billKind + QStringLiteral("進貨作業"); });
    readCorvaneDat(hostFolder(), m_settings);
    readStockItems();
    registerForm();
    if (m_settings.INBILL_AUTOSHOW == QLatin1String("True"))
        askPurchaseClass();
    // The order above matters: the caption needs billKind, registerForm stores that caption, and
    // INBILL_AUTOSHOW is tested only after both Corvane files are read.
    m_records.setDisplayFormats(m_settings);
    const BillWindowSettings w = readBillIni(hostFolder(), formName());
    // Assigns only the BillWindowHabits part, so what the Corvane files put in the other settings
    // stays.
    static_cast<BillWindowHabits&>(m_settings) = w;
    m_model.update([this, &w](Model& m) {
        // Without the accounts link the box is disabled and unchecked, whatever the stored
        // acc_check says; with it the stored choice wins.
        m.CheckBox1Enabled = m_settings.accLinkEnabled();
        m.CheckBox1Checked = m_settings.accLinkEnabled();
        m.bsSkinRadioGroup1 = w.PID_CLASS;
        if (m_settings.accLinkEnabled())
            m.CheckBox1Checked = w.acc_check;
        const int columns = int(m.bsSkinComboBox1Items.size());
        // A stored index outside the list falls back to the last column: with sixteen columns 3
        // stays 3, while -1 or 16 becomes 15.
        m.bsSkinComboBox1 = w.SUBGRID_INDEX >= 0 && w.SUBGRID_INDEX < columns ? w.SUBGRID_INDEX : columns - 1;
    });
    m_list.MonthQuery();
    // Has to follow MonthQuery, which closes both record sets and would discard a bill restored
    // before it.
    m_draft.offerRestore();
    return true;
}

// Asks the clerk nothing; mayClose holds that question and has to be called beforehand. The
// choices written here are the ones FormShow reads at the next start.
void BillForm::FormClose(bool forHost)
{
    m_draft.windowClosing(forHost);
    BillWindowSettings w;
    w.PID_CLASS = model().bsSkinRadioGroup1;
    w.SUBGRID_INDEX = model().bsSkinComboBox1;
    w.acc_check = model().CheckBox1Checked;
    writeBillIni(hostFolder(), formName(), w);
}

// Collects the whole list first, so that the model changes once and not once per stock.
void BillForm::readStockItems()
{
    QStringList stocks;
    db::Statement s = m_connections.conn1().prepare(kStockItems);
    s.execute();
    while (s.next())
        stocks.append(s.value(0).toString());
    m_model.update([&stocks](Model& m) { m.bsSkinDBComboBox1 = stocks; });
}

// Adds this form's row to SYS_FORMDATA when there is none or its name is empty. The caption stored
// is the one FormShow has just built, "寄賣進貨作業". An existing row is left alone, so a later change
// of caption does not reach it.
void BillForm::registerForm()
{
    db::Connection& c1 = m_connections.conn1();
    db::Statement s = c1.prepare(kFormData);
    s.bind(QStringLiteral("Form_name"), formName());
    s.execute();
    const bool found = s.next() && !s.value(QStringLiteral("Form_name")).toString().isEmpty();
    s.close();
    if (!found) {
        c1.execute(QStringLiteral("insert into SYS_FORMDATA(Form_name, Form_caption, master_table) "
                                  "values(:Form_name, :Form_caption, :master_table)"),
                   {{QStringLiteral("Form_name"), formName()},
                    {QStringLiteral("Form_caption"), model().caption},
                    {QStringLiteral("master_table"), QStringLiteral("TOVRA_MASTER")}});
    }
}

// A cancelled prompt counts as "1" and gives "S", as does text that is no number; "0" gives "U".
// Any other number, such as 2, leaves purchaseClass as it was.
void BillForm::askPurchaseClass()
{
    const std::optional<QString> answer = ui().prompt(QStringLiteral("進貨單別"), QStringLiteral("0:聯採,1:自進"),
                                                      QStringLiteral("1"));
    const int choice = files::strToIntDef(answer.value_or(QStringLiteral("1")), 1);
    if (choice == 0)
        m_identity.purchaseClass = QStringLiteral("U");
    else if (choice == 1)
        m_identity.purchaseClass = QStringLiteral("S");
}

// The clerk is asked only while a bill is being edited; otherwise the close goes ahead without a
// question.
bool BillForm::mayClose() { return !billBeingEdited() || ui().confirmGivingUp(kCloseWhileEditing); }

// ---- form model ----

void BillForm::setPidClass(int index)
{
    m_model.update([index](Model& m) { m.bsSkinRadioGroup1 = index; });
}

// Takes the index unchecked; FormShow checks the range when it reads the stored value back.
void BillForm::setSubgridIndex(int index)
{
    m_model.update([index](Model& m) { m.bsSkinComboBox1 = index; });
}

void BillForm::setCheckBox1(bool checked)
{
    m_model.update([checked](Model& m) { m.CheckBox1Checked = checked; });
}

// No header field changes here, so the draft learns of the typed date only through modelChanged.
void BillForm::setMaskEdit1(const QString& text)
{
    m_model.update([&text](Model& m) { m.MaskEdit1 = text; });
}

void BillForm::setMaskEdit2(const QString& text)
{
    m_model.update([&text](Model& m) { m.MaskEdit2 = text; });
}

void BillForm::buttonClicked(ToolButton button)
{
    // The base class acts first for every button; the edit button alone has a further step here.
    BaseDataForm::buttonClicked(button);
    if (button == ToolButton::Edit)
        m_headerRules.dbSBtnEditClick();
}

// ---- the bill list's events ----

void BillForm::CDS_InstorageAfterCancel()
{
    // Cancelling the header does not undo its lines. The row still being typed is dropped first,
    // then the changes already posted to the record set. Left in place, they would keep
    // changeCount above zero, and billBeingEdited would go on refusing another month for a bill
    // that was given up.
    RecordSet& lines = m_records.CDS_InstorageSub;
    if (lines.isActive()) {
        if (lines.isEditing())
            lines.cancel();
        lines.cancelUpdates();
    }
    m_model.update([](Model& m) { m.bsSkinButton1Enabled = false; });
    m_dataImports.billCancelled();
    m_draft.billEnded();
}

// ---- external programs ----

void BillForm::print() { m_externalPrograms.printReport(); }

}  // namespace tovra::bill
