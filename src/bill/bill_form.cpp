#include "bill/bill_form.h"

#include <QHash>
#include <utility>

#include "bill/bill_fields.h"
#include "bill/bill_save.h"
#include "platform/db/db_error.h"
#include "platform/db/statement_row_source.h"
#include "platform/files/texts.h"

namespace tovra::bill {

namespace {

// The statements of every start-up: prepared while the window's controls are being built.
const QString kStockItems = QStringLiteral("SELECT STOCK_ID FROM STOCK_ITEM ORDER BY STOCK_ID");
const QString kFormData = QStringLiteral("select * from SYS_FORMDATA where Form_name = :Form_name");
// A prefix match on the date text; STARTING WITH keeps it on the BILL_DATE index.
const QString kMonthBills = QStringLiteral(
    "select * from TOVRA_MASTER where BILL_DATE STARTING WITH :BILL_DATE order by MASTERBILLID desc");
const QString kBillLines = QStringLiteral(
    "select * from TOVRA_SUB where MASTERBILLID = :MASTERBILLID order by keyintime");
const QString kBillBeingEdited = QStringLiteral("單據編輯中,請先存檔(F8)或還原(F9)...!");
const QString kCloseWhileEditing = QStringLiteral("單據尚未存檔,關閉視窗將放棄編輯中的資料,確定關閉?");

QString yearStep(const QString& month, int step)
{
    const int year = month.left(4).toInt() + step;
    return QStringLiteral("%1").arg(qMax(0, year), 4, 10, QLatin1Char('0')) + month.mid(4);
}

}  // namespace

BillForm::BillForm(QString hostFolder, Ui& ui, BillConnections& connections, QObject* parent)
    : BaseDataForm(QString::fromLatin1(kFormName), std::move(hostFolder), ui, parent)
    , m_connections(connections)
    , m_commands(ui)
    , m_headerTotals(m_records, m_settings, m_state)
    , m_productIndex(m_records.CDS_InstorageSub, m_settings)
    , m_lineRules(m_records, m_settings, ui)
    , m_unitMenu(m_records.CDS_InstorageSub)
    , m_gridKeys(m_records.CDS_InstorageSub, m_records.CDS_Instorage)
    , m_lineEntry(
          {m_records, m_settings, m_state, m_productIndex, m_unitMenu, connections, ui}, this->hostFolder(),
          [this] { return m_model.bsSkinRadioGroup1; }, [this] { return m_billKind; })
    , m_periodGuards(this->hostFolder(), m_records, m_settings, m_state, connections, ui)
    , m_numbering(m_connections, m_settings)
    , m_headerRules(*this, m_numbering)
    , m_externalPrograms(this->hostFolder(), QString::fromLatin1(kFormName), m_records, m_settings, connections, ui)
    , m_dataImports(this->hostFolder(), m_records, m_settings, ui)
    , m_orderImport(*this)
    , m_lookups(*this)
    , m_browse(*this)
{
    for (const char* column : lineGridColumns())
        m_model.bsSkinComboBox1Items.append(
            m_records.CDS_InstorageSub.field(QString::fromLatin1(column)).displayLabel());
    wireLineEvents(m_records, m_lineRules, m_productIndex, m_headerTotals);
    m_records.CDS_InstorageSub.events().newRecord = [this](RecordSet&) { m_lineEntry.CDS_InstorageSubNewRecord(); };
    wireEvents();
    wirePeriodGuards();
    registerCommands();
    setDataSource(&m_records.CDS_Instorage);
}

BillForm::~BillForm() { setDataSource(nullptr); }

void BillForm::wireEvents()
{
    RecordSetEvents& h = m_records.CDS_Instorage.events();
    h.afterOpen = [this](RecordSet&) { CDS_InstorageAfterOpen(); };
    h.afterScroll = [this](RecordSet&) { CDS_InstorageAfterScroll(); };
    h.afterCancel = [this](RecordSet&) { CDS_InstorageAfterCancel(); };
    h.beforeClose = [this](RecordSet&) { CDS_InstorageBeforeClose(); };
    h.beforeInsert = [this](RecordSet&) { CDS_InstorageBeforeInsert(); };
    h.beforeEdit = [this](RecordSet&) { CDS_InstorageBeforeEdit(); };
    h.beforePost = [this](RecordSet&) { CDS_InstorageBeforePost(); };
    h.beforeDelete = [this](RecordSet&) { CDS_InstorageBeforeDelete(); };
    h.newRecord = [this](RecordSet&) { m_headerRules.CDS_InstorageNewRecord(); };
}

void BillForm::registerCommands()
{
    for (int m = 0; m < int(kMonthItems.size()); ++m)
        m_commands.add(QString::fromLatin1(kMonthItems[size_t(m)]), [this, m] { chooseMonth(m + 1); });
    m_commands.add(QStringLiteral("N5"), [this] { N5Click(); });
    m_commands.add(QStringLiteral("N6"), [this] { N6Click(); });
    m_commands.add(QStringLiteral("N7"), [this] { N7Click(); });
    // A button runs its press, which crosses the command boundary itself; its function key runs
    // the same press whether or not the button is enabled.
    for (const ToolButtonInfo& b : toolButtons()) {
        const ToolButton id = b.id;
        m_commands.addBounded(
            QString::fromLatin1(b.objectName), [this, id] { return press(id); },
            [this, id] { return buttonEnabled(id); });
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
    m_sideActions.registerCommands(m_commands);
}

// ---- life of the window ----

void BillForm::FormCreate()
{
    loadRights();
    m_state.BillListOpened = false;
    m_connections.openInBackground({kStockItems, kFormData, kMonthBills, kBillLines});
}

void BillForm::openList(RecordSet& list)
{
    if (list.isActive())
        return;
    static const QHash<QString, QString> statements{
        {QStringLiteral("CDS_Provider"),
         QStringLiteral("select PROVIDER_ID, PROVIDER_NAME from PROVIDER\nORDER BY PROVIDER_ID")},
        {QStringLiteral("CDS_Employee"), QStringLiteral("select EMPLOYEE_ID, EMPLOYEE_NAME from EMPLOYEE")},
        {QStringLiteral("CDS_PROJ"), QStringLiteral("select * from PROJ_ITEM")},
        {QStringLiteral("CDS_AccDep"), QStringLiteral("select * from ACC_DEPART")},
    };
    list.open(std::make_unique<db::StatementRowSource>(m_connections.conn1(), statements.value(list.name())));
}

bool BillForm::FormShow()
{
    // Without the right to view, nothing of the bills is read or shown: Timer1 closes the window.
    if (!showStep())
        return false;
    setMonthFilter(files::formatMonth(today()));
    m_billKind = QStringLiteral("寄賣");
    readCorvaneIni(hostFolder(), m_settings);
    m_model.caption = m_billKind + QStringLiteral("進貨作業");
    changed();
    readCorvaneDat(hostFolder(), m_settings);
    readStockItems();
    registerForm();
    if (m_settings.INBILL_AUTOSHOW == QLatin1String("True"))
        askPurchaseClass();
    m_records.setDisplayFormats(m_settings);
    m_model.CheckBox1Enabled = m_settings.accLinkEnabled();
    m_model.CheckBox1Checked = m_settings.accLinkEnabled();
    const BillWindowSettings w = readBillIni(hostFolder(), formName());
    m_model.bsSkinRadioGroup1 = w.PID_CLASS;
    m_settings.COST_SLIP_FACTOR = w.COST_SLIP_FACTOR;
    if (m_settings.accLinkEnabled())
        m_model.CheckBox1Checked = w.acc_check;
    const int columns = int(m_model.bsSkinComboBox1Items.size());
    m_model.bsSkinComboBox1 = w.SUBGRID_INDEX >= 0 && w.SUBGRID_INDEX < columns ? w.SUBGRID_INDEX : columns - 1;
    changed();
    MonthQuery();
    return true;
}

void BillForm::FormClose()
{
    BillWindowSettings w;
    w.PID_CLASS = m_model.bsSkinRadioGroup1;
    w.SUBGRID_INDEX = m_model.bsSkinComboBox1;
    w.acc_check = m_model.CheckBox1Checked;
    writeBillIni(hostFolder(), formName(), w);
}

void BillForm::readStockItems()
{
    m_model.bsSkinDBComboBox1.clear();
    db::Statement s = m_connections.conn1().prepare(kStockItems);
    s.execute();
    while (s.next())
        m_model.bsSkinDBComboBox1.append(s.value(0).toString());
    changed();
}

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
                    {QStringLiteral("Form_caption"), m_model.caption},
                    {QStringLiteral("master_table"), QStringLiteral("TOVRA_MASTER")}});
    }
}

void BillForm::askPurchaseClass()
{
    const std::optional<QString> answer = ui().prompt(QStringLiteral("進貨單別"), QStringLiteral("0:聯採,1:自進"),
                                                      QStringLiteral("1"));
    const int choice = files::strToIntDef(answer.value_or(QStringLiteral("1")), 1);
    if (choice == 0)
        m_purchaseClass = QStringLiteral("U");
    else if (choice == 1)
        m_purchaseClass = QStringLiteral("S");
}

// ---- month filter ----

void BillForm::setMonthFilter(const QString& month)
{
    m_monthFilter = month;
    m_model.bsSkinStdLabel15 = month;
    changed();
}

void BillForm::MonthQuery()
{
    m_state.BillListOpened = false;
    RecordSet& list = m_records.CDS_Instorage;
    m_records.CDS_InstorageSub.close();
    list.close();
    list.open(std::make_unique<db::StatementRowSource>(m_connections.conn1(), kMonthBills,
                                                       QVariantMap{{QStringLiteral("BILL_DATE"), m_monthFilter}}));
    m_model.bsSkinStdLabel15 = m_monthFilter;
    changed();
}

bool BillForm::billBeingEdited()
{
    return m_records.CDS_Instorage.isEditing() || m_records.CDS_InstorageSub.isEditing() ||
        m_records.CDS_InstorageSub.changeCount() > 0;
}

bool BillForm::refuseListReload()
{
    // Closing the list discards an edit without a word, and with it the bill's typed lines.
    const bool editing = billBeingEdited();
    if (editing)
        ui().warning(kBillBeingEdited);
    return editing;
}

bool BillForm::mayClose() { return !billBeingEdited() || ui().confirmGivingUp(kCloseWhileEditing); }

// Every month item: the list shows another month, unless a bill being edited would be lost.
void BillForm::showMonth(const QString& month)
{
    if (refuseListReload())
        return;
    setMonthFilter(month);
    MonthQuery();
}

void BillForm::chooseMonth(int month)
{
    showMonth(m_monthFilter.left(5) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
}

void BillForm::N5Click() { showMonth(files::formatMonth(today())); }

void BillForm::N6Click() { showMonth(yearStep(m_monthFilter, -1)); }

void BillForm::N7Click()
{
    // "次年度" is the next year; stepping back as "上年度" does would make the item pointless.
    showMonth(yearStep(m_monthFilter, +1));
}

// ---- form model ----

void BillForm::setPidClass(int index)
{
    m_model.bsSkinRadioGroup1 = index;
    changed();
}

void BillForm::setSubgridIndex(int index)
{
    m_model.bsSkinComboBox1 = index;
    changed();
}

void BillForm::setCheckBox1(bool checked)
{
    m_model.CheckBox1Checked = checked;
    changed();
}

void BillForm::setMaskEdit1(const QString& text)
{
    m_model.MaskEdit1 = text;
    changed();
}

void BillForm::setMaskEdit2(const QString& text)
{
    m_model.MaskEdit2 = text;
    changed();
}

void BillForm::updateModel(const std::function<void(Model&)>& change)
{
    change(m_model);
    changed();
}

void BillForm::buttonClicked(ToolButton button)
{
    BaseDataForm::buttonClicked(button);
    if (button == ToolButton::Edit)
        m_headerRules.dbSBtnEditClick();
}

// ---- the bill list's events ----

void BillForm::loadLines()
{
    RecordSet& lines = m_records.CDS_InstorageSub;
    lines.close();
    RecordSet& list = m_records.CDS_Instorage;
    const QString bill = list.isEmpty() ? QString() : list.field(QStringLiteral("MASTERBILLID")).asString();
    if (bill.isEmpty()) {
        lines.open();
    } else {
        lines.open(std::make_unique<db::StatementRowSource>(m_connections.conn1(), kBillLines,
                                                            QVariantMap{{QStringLiteral("MASTERBILLID"), bill}}));
    }
    if (m_settings.INPDLINE == 1)
        m_productIndex.refresh();
}

void BillForm::CDS_InstorageAfterOpen()
{
    loadLines();
    m_state.BillListOpened = true;
    // Opening also scrolls to the first bill, whose lines were just read.
    m_linesJustLoaded = true;
}

void BillForm::CDS_InstorageAfterScroll()
{
    if (std::exchange(m_linesJustLoaded, false))
        return;
    loadLines();
}

void BillForm::CDS_InstorageAfterCancel()
{
    RecordSet& lines = m_records.CDS_InstorageSub;
    if (lines.isActive()) {
        if (lines.isEditing())
            lines.cancel();
        lines.cancelUpdates();
    }
    m_model.bsSkinButton1Enabled = false;
    changed();
    m_dataImports.billCancelled();
}

void BillForm::CDS_InstorageBeforeClose() { m_records.CDS_InstorageSub.close(); }

// Rights are checked where the record operation happens, not only on the buttons: a bound
// control that starts editing, or a post set off by another command, needs the right too.
void BillForm::CDS_InstorageBeforeInsert() { requireRight(QStringLiteral("S_INSERT")); }

void BillForm::CDS_InstorageBeforeEdit()
{
    requireRight(QStringLiteral("S_EDIT"));
    m_periodGuards.editGuard();
}

void BillForm::CDS_InstorageBeforePost()
{
    requireRight(QStringLiteral("S_POST"));
    m_headerRules.CDS_InstorageBeforePost();
    saveToDatabase();
}

QString BillForm::accountsDate() const
{
    // The accounts-date picker shows the header's ACC_DATE; a text that is no date shows none.
    const QString text = m_records.CDS_Instorage.field(QStringLiteral("ACC_DATE")).asString();
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

// The bill is written as the last step before the header is stored in memory, so that a bill
// the database refused stays in editing with everything the clerk typed, ready for another F8.
void BillForm::saveToDatabase()
{
    RecordSet& lines = m_records.CDS_InstorageSub;
    if (lines.isActive() && lines.isEditing())
        lines.post();
    // The header's post preparation refused lines without a product and a bill without lines
    // before it numbered the bill; this is the last guard before the database.
    if (storableLines(lines) == 0) {
        ui().warning(QStringLiteral("單據沒有商品明細，無法存檔...!"));
        throw Abort();
    }
    SaveOptions options;
    options.billKind = m_billKind;
    options.AUTO_DEL_BUY = m_settings.AUTO_DEL_BUY;
    options.accountsDate = accountsDate();
    options.newBill = m_records.CDS_Instorage.state() == DataSetState::Insert;
    {
        BusyCursor busy(ui());
        try {
            // Another clerk receiving the same product at this moment holds its row until that
            // bill is committed: the whole save, rolled back, is tried again.
            for (int attempt = 0;; ++attempt) {
                try {
                    saveBill(m_connections.conn2(), m_records.CDS_Instorage, lines, options);
                    break;
                } catch (const db::DbError& e) {
                    if (!e.isLockConflict() || attempt + 1 >= BillNumbering::kAttempts)
                        throw;
                    lockConflictBackOff(attempt + 1);
                }
            }
        } catch (const BillNumberTaken& e) {
            ui().warning(e.message());
            throw Abort();
        } catch (const db::DbError& e) {
            m_connections.recoverFrom(e);
            ui().warning(QStringLiteral("單據未存檔...!\n%1").arg(e.message()));
            throw Abort();
        }
    }
    // What was saved is the new baseline: a later cancel goes back to it, not to the lines as
    // they were loaded before.
    lines.mergeChangeLog();
    m_dataImports.billSaved(m_records.CDS_Instorage.field(QStringLiteral("MASTERBILLID")).asString());
}

void BillForm::CDS_InstorageBeforeDelete()
{
    // The closing checks, the questions and the database deletion only for a clerk who may
    // delete, however the deletion was set off.
    requireRight(QStringLiteral("S_DELETE"));
    m_periodGuards.deleteGuard();
}

// ---- closed periods and deletion ----

void BillForm::wirePeriodGuards()
{
    m_records.CDS_Instorage.events().afterDelete = [this](RecordSet&) { CDS_InstorageAfterDelete(); };
}

void BillForm::CDS_InstorageAfterDelete() { m_periodGuards.afterDelete(); }

// ---- external programs ----

void BillForm::print() { m_externalPrograms.printReport(); }

}  // namespace tovra::bill
