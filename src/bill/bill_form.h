#pragma once
// The logic of the purchase-receipt bill window TFormTovraBill: its life from creation to
// close, the settings it reads at start-up, the month filter, and the state of the controls
// that are bound to no field (the form model). The window in src/bill/ui shows this state and
// forwards the clerk's commands; nothing here touches a widget.
//
// The window's logic is split by concern, one file pair each: the line field rules and events
// (line_rules), the header totals (header_totals), the unit menu (unit_menu), the grid keys
// (grid_keys), the repeated-product index (product_index), the entry of a line from its code
// (line_entry, with product_lookups and pricing), and the bill save (bill_save). Each
// part registers its commands into the window's command table and reads the per-window state
// (bill_state) it needs. A concern that comes later gets its own pair the same way rather than
// a place in this class.
#include <QDate>
#include <QObject>
#include <QStringList>
#include <array>
#include <functional>

#include "bill/bill_connections.h"
#include "bill/bill_lookups.h"
#include "bill/bill_records.h"
#include "bill/bill_settings.h"
#include "bill/bill_state.h"
#include "bill/browse.h"
#include "bill/command_table.h"
#include "bill/data_imports.h"
#include "bill/dialog_port.h"
#include "bill/external_programs.h"
#include "bill/grid_keys.h"
#include "bill/header_rules.h"
#include "bill/header_totals.h"
#include "bill/line_entry.h"
#include "bill/line_rules.h"
#include "bill/numbering.h"
#include "bill/order_import.h"
#include "bill/period_guards.h"
#include "bill/product_index.h"
#include "bill/side_actions.h"
#include "bill/unit_menu.h"
#include "forms/base/base_data_form.h"

namespace tovra::bill {

class BillForm : public BaseDataForm {
    Q_OBJECT
public:
    static constexpr const char* kFormName = "FormTovraBill";
    // The month menu's items "01" … "12" by their component names, January first.
    static constexpr std::array<const char*, 12> kMonthItems{"N011", "N021", "N031", "N01",  "N051", "N061",
                                                             "N071", "N072", "N091", "N101", "N111", "N121"};

    // The state of the controls bound to no field, as the window shows it.
    struct Model {
        QString caption;  // the window's caption
        QString bsSkinStdLabel15;  // the month filter shown above the month menu
        QStringList bsSkinDBComboBox1;  // stock locations of the header's stock combo
        int bsSkinRadioGroup1 = 3;  // "代號": which code a typed line code is matched against
        QStringList bsSkinComboBox1Items;
        int bsSkinComboBox1 = 15;  // the last input column of a line
        bool CheckBox1Enabled = true;  // "會計系統連結"
        bool CheckBox1Checked = true;
        bool bsSkinButton1Enabled = true;  // "盤點機讀取"
        QString MaskEdit1;  // bill-date entry
        QString MaskEdit2;  // accounts-date entry
        QString Label2;  // provider's closing day
        // The header rules' controls.
        bool bsSkinButton2Enabled = true;  // "單據覆製": only while browsing
        bool bsSkinGroupBox1Checked = false;  // "指定寄貨": the consignee boxes, for "指寄" only
        QString bsSkinEdit1;  // the project's name
        // The purchase-order import's source-order box "採購單號": the open orders it offers, and
        // a count raised each time the offer should drop the box's list open.
        QStringList bsSkinDBComboBox2;
        int bsSkinDBComboBox2DropDowns = 0;
        // The header display's boxes: the department's name and the voucher page.
        QString bsSkinEdit2;  // the department's name
        QString ED_SourceID;  // "傳票編號"
        QString ED_SourceMark;  // "傳票摘要"
        QString ED_SourceDate;  // "傳輸日期"
        QString ED_SourceDEPNO;  // "傳輸部門"
    };

    BillForm(QString hostFolder, Ui& ui, BillConnections& connections, QObject* parent = nullptr);
    ~BillForm() override;

    // Today, for the month filter; tests set a fixed day.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    QDate today() const { return m_today ? m_today() : QDate::currentDate(); }

    // ---- life of the window ----
    void FormCreate();
    // Start-up; returns false when it stopped (no right to view: Timer1 closes the window).
    bool FormShow();
    void FormClose();

    // ---- month filter ----
    const QString& monthFilter() const { return m_monthFilter; }
    void setMonthFilter(const QString& month);
    void MonthQuery();
    // A bill is being edited: its header or its lines, or line changes not yet stored.
    bool billBeingEdited();
    // True, after telling the clerk, while a bill is being edited: reloading the bill list then
    // would drop what was typed. The month menu and the searches that reload the list ask first.
    bool refuseListReload();
    // Whether the clerk's close of the window may go ahead: while a bill is being edited the
    // clerk is asked first, since the bill goes with the window.
    bool mayClose();
    void showMonth(const QString& month);  // what every month item does, "YYYY/MM"
    void chooseMonth(int month);  // the month menu's "01" … "12"
    void N5Click();  // 本月
    void N6Click();  // 上年度
    void N7Click();  // 次年度

    // Runs a named command of the window through the command boundary: a toolbar button's
    // object name ("dbSBtnNew1"), a function key ("F5"), a menu item ("N031", "N5", "N11"…).
    // An unknown name is a programming error (logic_error).
    bool command(const QString& name) { return m_commands.run(name); }
    bool hasCommand(const QString& name) const { return m_commands.contains(name); }
    const CommandTable& commands() const { return m_commands; }

    // The dialogs this bill opens: the window hands its own in; until then none is chosen.
    void setDialogs(DialogPort* dialogs) { m_dialogs = dialogs ? dialogs : &m_noDialogs; }
    DialogPort& dialogs() const { return *m_dialogs; }

    // ---- form model ----
    const Model& model() const { return m_model; }
    void setPidClass(int index);
    void setSubgridIndex(int index);
    void setCheckBox1(bool checked);
    void setMaskEdit1(const QString& text);
    void setMaskEdit2(const QString& text);
    // A part's change to the form model, announced once.
    void updateModel(const std::function<void(Model&)>& change);

    // ---- what other rules read ----
    BillRecords& records() { return m_records; }
    LineRules& lineRules() { return m_lineRules; }
    HeaderTotals& headerTotals() { return m_headerTotals; }
    ProductIndex& productIndex() { return m_productIndex; }
    UnitMenu& unitMenu() { return m_unitMenu; }
    GridKeys& gridKeys() { return m_gridKeys; }
    // From a typed code to a priced line; the window connects its Timer2 to it.
    LineEntry& lineEntry() { return m_lineEntry; }
    PeriodGuards& periodGuards() { return m_periodGuards; }
    // The other programs of the ERP (report, labels, costs, send check, companion feed) and
    // the imports of the data-terminal and history modules.
    ExternalPrograms& externalPrograms() { return m_externalPrograms; }
    DataImports& dataImports() { return m_dataImports; }
    // The cell buttons, the code and line menus, the project pick, the accounts-date change,
    // the bill copy, the barcode and price updates and the purchase history.
    SideActions& sideActions() { return m_sideActions; }
    BillState& state() { return m_state; }
    BillNumbering& numbering() { return m_numbering; }
    HeaderRules& headerRules() { return m_headerRules; }
    // The purchase-order import and the searches opened in a dialog.
    OrderImport& orderImport() { return m_orderImport; }
    BillLookups& lookups() { return m_lookups; }
    // Searches, the header display, the line order and the line hints.
    BillBrowse& browse() { return m_browse; }
    // "查詢F1" and "主檔查詢": the lookup over the bill list, moving to the chosen bill.
    void headerSearch() { m_browse.headerSearch(); }
    const BillSettings& settings() const { return m_settings; }
    BillConnections& connections() { return m_connections; }
    const QString& billKind() const { return m_billKind; }
    const QString& purchaseClass() const { return m_purchaseClass; }
    bool BillListOpened() const { return m_state.BillListOpened; }

    // A header lookup combo is about to drop down: its list is read when first needed, which
    // keeps it out of the window's start-up.
    void wwDBLookupCombo1BeforeDropDown() { openList(CDS_Provider); }
    void wwDBLookupCombo3BeforeDropDown() { openList(CDS_Employee); }
    void wwDBLookupCombo2BeforeDropDown() { openList(CDS_AccDep); }
    void openList(RecordSet& list);

    // Lookup lists of the header's combos and the project pick.
    RecordSet CDS_Provider{QStringLiteral("CDS_Provider")};
    RecordSet CDS_Employee{QStringLiteral("CDS_Employee")};
    RecordSet CDS_PROJ{QStringLiteral("CDS_PROJ")};
    RecordSet CDS_AccDep{QStringLiteral("CDS_AccDep")};

signals:
    void modelChanged();

protected:
    // The edit button, once its right check passed, enables the data-terminal read.
    void buttonClicked(ToolButton button) override;
    // "列印F2", once its right check passed: the report program.
    void print() override;
    // "查詢F1", once its right check passed: the header search.
    void search() override { m_browse.headerSearch(); }

private:
    void wireEvents();
    void registerCommands();
    void readStockItems();
    void registerForm();
    void askPurchaseClass();
    void loadLines();
    void CDS_InstorageAfterOpen();
    void CDS_InstorageAfterScroll();
    void CDS_InstorageAfterCancel();
    void CDS_InstorageBeforeClose();
    void CDS_InstorageBeforeInsert();
    void CDS_InstorageBeforeEdit();
    void CDS_InstorageBeforePost();
    void CDS_InstorageBeforeDelete();
    // ---- closed periods and deletion ----
    void wirePeriodGuards();
    void CDS_InstorageAfterDelete();
    void saveToDatabase();
    QString accountsDate() const;
    void changed() { emit modelChanged(); }

    BillConnections& m_connections;
    BillRecords m_records;
    BillSettings m_settings;
    Model m_model;
    BillState m_state;
    CommandTable m_commands;
    NoDialogs m_noDialogs;
    DialogPort* m_dialogs = &m_noDialogs;
    // The parts, after the records, settings and state they work on (and gone before those).
    HeaderTotals m_headerTotals;
    ProductIndex m_productIndex;
    LineRules m_lineRules;
    UnitMenu m_unitMenu;
    GridKeys m_gridKeys;
    LineEntry m_lineEntry;
    PeriodGuards m_periodGuards;
    BillNumbering m_numbering;
    HeaderRules m_headerRules;
    ExternalPrograms m_externalPrograms;
    DataImports m_dataImports;
    OrderImport m_orderImport;
    BillLookups m_lookups;
    BillBrowse m_browse;
    SideActions m_sideActions{*this};
    QString m_monthFilter;
    QString m_billKind;
    QString m_purchaseClass;
    bool m_linesJustLoaded = false;
    std::function<QDate()> m_today;
};

}  // namespace tovra::bill
