#pragma once
// The logic of the purchase-receipt bill window TFormTovraBill: its life from creation to
// close, the settings it reads at start-up, the month filter, and the state of the controls
// that are bound to no field (the form model). The window in src/bill/ui shows this state and
// forwards the clerk's commands; nothing here touches a widget.
//
// The window's logic is split by concern, one file pair each: the bill list and month filter
// (bill_list), the line field rules and events (line_rules), the header totals (header_totals),
// the unit menu (unit_menu), the grid keys (grid_keys), the repeated-product index
// (product_index), the entry of a line from its code (line_entry, with product_lookups and
// pricing), the header rules (header_rules), F8 (bill_post, with numbering and bill_save),
// what the clerk does besides typing (line_menus, header_actions, product_actions), and the
// draft that keeps the bill being entered across the program's end (draft_keeper, with
// bill_draft). Each part is handed the window's shared context (bill_context) and, by name, the
// peers it works with; none reaches back into this class. Each registers its commands into the
// window's command table. A concern that comes later gets its own pair the same way rather than
// a place here.
#include <QDate>
#include <QObject>
#include <functional>

#include "bill/bill_context.h"
#include "bill/bill_list.h"
#include "bill/bill_lookups.h"
#include "bill/bill_post.h"
#include "bill/browse.h"
#include "bill/command_table.h"
#include "bill/data_imports.h"
#include "bill/draft_keeper.h"
#include "bill/external_programs.h"
#include "bill/grid_keys.h"
#include "bill/header_actions.h"
#include "bill/header_rules.h"
#include "bill/header_totals.h"
#include "bill/line_entry.h"
#include "bill/line_menus.h"
#include "bill/line_rules.h"
#include "bill/lookup_lists.h"
#include "bill/month_reports.h"
#include "bill/numbering.h"
#include "bill/order_import.h"
#include "bill/period_guards.h"
#include "bill/product_actions.h"
#include "bill/product_index.h"
#include "bill/unit_menu.h"
#include "forms/base/base_data_form.h"

namespace tovra::bill {

class BillForm : public BaseDataForm {
    Q_OBJECT
public:
    static constexpr const char* kFormName = "FormTovraBill";
    static constexpr auto kMonthItems = BillList::kMonthItems;
    // The state of the controls bound to no field, as the window shows it.
    using Model = FormControls;

    BillForm(QString hostFolder, Ui& ui, BillConnections& connections, QObject* parent = nullptr);
    ~BillForm() override;

    // Today, for the month filter; tests set a fixed day.
    void setToday(std::function<QDate()> today) { m_identity.clock = std::move(today); }
    QDate today() const { return m_identity.today(); }

    // ---- life of the window ----
    void FormCreate();
    // Start-up; returns false when it stopped (no right to view: Timer1 closes the window).
    bool FormShow();
    // forHost: the host closes the window (its CloseForm, the host ending); the bill being
    // entered stays in its draft. The clerk's own close gives it up.
    void FormClose(bool forHost = false);

    // ---- month filter ----
    const QString& monthFilter() const { return m_list.monthFilter(); }
    void setMonthFilter(const QString& month) { m_list.setMonthFilter(month); }
    void MonthQuery() { m_list.MonthQuery(); }
    bool billBeingEdited() const { return m_list.billBeingEdited(); }
    bool refuseListReload() const { return m_list.refuseListReload(); }
    // Whether the clerk's close of the window may go ahead: while a bill is being edited the
    // clerk is asked first, since the bill goes with the window.
    bool mayClose();

    // Runs a named command of the window through the command boundary: a toolbar button's
    // object name ("dbSBtnNew1"), a function key ("F5"), a menu item ("N031", "N5", "N11"…).
    // An unknown name is a programming error (logic_error).
    bool command(const QString& name) { return m_commands.run(name); }
    const CommandTable& commands() const { return m_commands; }

    // The dialogs this bill opens: the window hands its own in; until then none is chosen.
    void setDialogs(DialogPort* dialogs) { m_dialogs.set(dialogs); }
    DialogPort& dialogs() const { return m_dialogs.get(); }

    // ---- form model ----
    const Model& model() const { return m_model.get(); }
    void setPidClass(int index);
    void setSubgridIndex(int index);
    void setCheckBox1(bool checked);
    void setMaskEdit1(const QString& text);
    void setMaskEdit2(const QString& text);
    // A change to the form model, announced once.
    void updateModel(const std::function<void(Model&)>& change) { m_model.update(change); }

    // ---- the parts, for the window and tests ----
    BillRecords& records() { return m_records; }
    UnitMenu& unitMenu() { return m_unitMenu; }
    GridKeys& gridKeys() { return m_gridKeys; }
    // From a typed code to a priced line; the window connects its Timer2 to it.
    LineEntry& lineEntry() { return m_lineEntry; }
    PeriodGuards& periodGuards() { return m_periodGuards; }
    // The other programs of the ERP (report, labels, costs, send check, companion feed) and
    // the imports of the data-terminal and history modules.
    ExternalPrograms& externalPrograms() { return m_externalPrograms; }
    DataImports& dataImports() { return m_dataImports; }
    // The cell buttons and the code and line menus; the project pick, the accounts-date change
    // and the bill copy.
    LineMenus& lineMenus() { return m_lineMenus; }
    HeaderActions& headerActions() { return m_headerActions; }
    BillState& state() { return m_state; }
    BillNumbering& numbering() { return m_numbering; }
    // The purchase-order import.
    OrderImport& orderImport() { return m_orderImport; }
    // Searches, the header display, the line order and the line hints.
    BillBrowse& browse() { return m_browse; }
    // The exports of the month's bills and lines and of the bill shown, and the month's summary.
    MonthReports& monthReports() { return m_monthReports; }
    // The draft of the bill being entered, in the host folder.
    BillDraftKeeper& draft() { return m_draft; }
    // "查詢F1" and "主檔查詢": the lookup over the bill list, moving to the chosen bill.
    void headerSearch() { m_browse.headerSearch(); }
    const BillSettings& settings() const { return m_settings; }
    BillConnections& connections() { return m_connections; }
    const QString& purchaseClass() const { return m_identity.purchaseClass; }
    bool BillListOpened() const { return m_state.BillListOpened; }

    // A header lookup combo is about to drop down: its list is read when first needed, which
    // keeps it out of the window's start-up.
    void wwDBLookupCombo1BeforeDropDown() { openList(CDS_Provider); }
    void wwDBLookupCombo3BeforeDropDown() { openList(CDS_Employee); }
    void wwDBLookupCombo2BeforeDropDown() { openList(CDS_AccDep); }
    void openList(RecordSet& list) { LookupLists::open(list, m_connections.conn1()); }

    // Lookup lists of the header's combos and the project pick.
    RecordSet& CDS_Provider;
    RecordSet& CDS_Employee;
    RecordSet& CDS_PROJ;
    RecordSet& CDS_AccDep;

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
    // Every field rule and record event of the bill and the handler it runs (rule_wiring.cpp).
    void wireRules();
    void registerCommands();
    void readStockItems();
    void registerForm();
    void askPurchaseClass();
    void CDS_InstorageAfterCancel();

    // What the parts share, then the context that hands it to them.
    BillConnections& m_connections;
    BillRecords m_records;
    BillSettings m_settings;
    FormModel m_model;
    BillState m_state;
    BillIdentity m_identity;
    DialogChoice m_dialogs;
    CommandTable m_commands;
    LookupLists m_lists;
    BillContext m_ctx;
    // The parts, after what they work on (and gone before it); each after the peers it is
    // handed.
    HeaderTotals m_headerTotals;
    ProductIndex m_productIndex;
    LineRules m_lineRules;
    UnitMenu m_unitMenu;
    GridKeys m_gridKeys;
    LineEntry m_lineEntry;
    PeriodGuards m_periodGuards;
    BillNumbering m_numbering;
    BillList m_list;
    BillDraftKeeper m_draft;
    OrderImport m_orderImport;
    HeaderRules m_headerRules;
    ExternalPrograms m_externalPrograms;
    DataImports m_dataImports;
    BillPost m_post;
    BillLookups m_lookups;
    BillBrowse m_browse;
    ProductActions m_productActions;
    LineMenus m_lineMenus;
    HeaderActions m_headerActions;
    MonthReports m_monthReports;
};

}  // namespace tovra::bill
