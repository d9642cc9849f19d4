#pragma once
// The purchase-receipt bill window: the layout and the bindings over the bill's logic
// (bill::BillForm). Controls carry their component names as object names; what they do is the
// logic's. Names of controls the ERP's window leaves unnamed follow the same style:
//   captions        bsSkinStdLabel1 … bsSkinStdLabel27 (bsSkinStdLabel3 "廠商編號" and
//                   bsSkinStdLabel15, the month filter, are the ERP's own)
//   header edits    bsSkinDBEdit1 MASTERBILLID, bsSkinDBEdit2 PROVIDER_NAME,
//                   bsSkinDBEdit3 EMPLOYEE_NAME, bsSkinDBButtonEdit1 PROJ_ID (its button
//                   bsSkinDBButtonEdit1Button), bsSkinDBEdit5 REC_MEM, bsSkinDBEdit6 REC_ADD,
//                   bsSkinDBEdit7 REC_PHONE
//   radio groups    bsSkinDBRadioGroup1 FR_FLAG, bsSkinDBRadioGroup3 PRICE_FLAG
//   footer          bsSkinDBMemo1 NOTE, bsSkinDBEdit8 TOTAL_AMT, bsSkinDBEdit9 TOTAL_TAX,
//                   bsSkinDBEdit10 TOTAL_MONEY, bsSkinDBEdit11 INVOICE_NUM,
//                   bsSkinDBEdit12 TOTAL_DISCOUNT, bsSkinDBEdit13 IDISCOUNT,
//                   bsSkinDBEdit14 SURPLUS, bsSkinDBEdit15 TOTAL_DISCOUNT2, bsSkinDBEdit16 TFREE_AMT
//   containers      bsSkinToolBar1 (the record toolbar), TabSheet1 … TabSheet3,
//                   bsSkinPopupMenu3 (the top panel's menu, item N10)
//   actions         ActionNew … ActionPrint (the toolbar's keys), Action1 … Action5
//   month's reports MonthSummary (the month menu's "本月摘要", Ctrl+M) and the items of its
//                   submenu ExportMenu "匯出": ExportBillList, ExportBillLines, ExportShownBill
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "bill/bill_connections.h"
#include "bill/ui/clerk_ui.h"
#include "bill/ui/window_dialogs.h"
#include "forms/base/toolbar.h"
#include "platform/os/program_start.h"
#include "platform/os/window_finder.h"
#include "platform/widgets/qt_ui.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;

namespace tovra {

namespace bill {
class BillForm;
}
class DbComboBox;
class DbGrid;
class DbMemo;
struct PanelContext;
class CompanionFeed;
class MonthReportBindings;
class WindowKeys;

class TFormTovraBill : public QWidget {
    Q_OBJECT
public:
    enum ModalResult { ModalNone = 0, ModalOk = 1, ModalCancel = 2 };

    // Creates the bill's logic on the host folder's connections and runs its creation step:
    // the rights table and the lookup lists. Errors reach the caller and no window is made.
    explicit TFormTovraBill(const QString& hostFolder, QWidget* parent = nullptr);
    // The same with messages and questions going to ui instead of modal boxes over the window
    // (a scripted run); ui must outlive the window.
    TFormTovraBill(const QString& hostFolder, Ui& ui, QWidget* parent = nullptr);
    ~TFormTovraBill() override;

    // The start-up of the window (settings, registration, the current month's bills). The
    // opener calls it once, right after creating the window and before showing it, so that its
    // errors reach the opener's call. False when the clerk may not view the window: Timer1
    // then closes it a second after it is shown.
    // An opener that shows the window right after may have the header's display lookups
    // (project and department names, the voucher, the provider's closing day) read after the
    // window's first paint: the window and its first bill are on the screen sooner, and the
    // names follow a moment later. A window that is never painted reads them with the first
    // change of its header.
    enum class HeaderDisplay { AtOnce, AfterFirstPaint };
    bool startUp(HeaderDisplay display = HeaderDisplay::AtOnce);

    bill::BillForm& form() const { return *m_form; }

    // Called once from the destroy handler, whichever way the window goes.
    void setDestroyNotify(std::function<void(QWidget*)> notify) { m_destroyNotify = std::move(notify); }

    // The host closes the window (CloseForm, the host ending): it goes without a question, as
    // the host destroys it next. The clerk's own close asks first while a bill is being edited.
    // The host may do this from inside a box of the window (its signal handling runs in the
    // box's loop): the boxes and dialogs open now end with their safe answer (No, cancel), and
    // every later one is answered so at once, unseen, so that the command that waited in one
    // unwinds without asking more.
    void closeForHost();
    // After closeForHost: whether a box or dialog that was open then is still on its way out,
    // with the code that opened it (a command of the window) still running below the caller.
    bool boxesLeaving() const { return m_boxesLeaving > 0; }
    // Calls done once the last of those boxes is gone, from the code that had opened it: what
    // done posts for later runs once that command has ended. At once when none is left.
    void whenBoxesGone(std::function<void()> done);

    int modalResult() const { return m_modalResult; }
    const QString& hostFolder() const { return m_hostFolder; }

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormTovraBill(const QString& hostFolder, Ui* ui, QWidget* parent);

    // The panels, their controls' handlers and the state line (the panels are built by
    // panels.h's builders); the keys are window_keys.h's, the side actions and the companion
    // feed side_action_bindings.h's.
    void buildLayout();
    QWidget* buildBasicPage(const PanelContext& ctx);
    void buildTimers();
    void bindForm();

    void showModel();
    void refreshToolbar();
    void pressButton(ToolButton button);
    QWidget* closingWindow();

    bool run(const std::function<void()>& command);

    // ---- the lines
    // The clerk is about to type into a line: the line goes into editing, so that the lines'
    // edit guard speaks while the bill is only viewed. False keeps the cell closed.
    bool beginLineEdit();
    // A cell button of the line grid.
    void bsSkinDBGrid1EditButtonClick(const QString& fieldName);
    void showPopupUnit();
    // Where a cell's menu opens.
    QPoint cellMenuPlace() const;

    void FormClose();
    void FormDestroy();
    // The boxes and dialogs of the window open now, which closeForHost ends and waits for.
    void endOpenBoxes();
    void boxGone();

    QString m_hostFolder;
    QtUi m_qtUi;
    // What the logic says goes to the clerk through here: the platform's refusals in Chinese.
    ClerkUi m_ui;
    bill::BillConnections m_connections;
    // Before the logic, which holds on to it until it goes.
    WindowDialogs m_dialogs{this};
    // The sibling programs the bill starts, and their windows; before the logic, which holds
    // on to them until it goes.
    std::unique_ptr<ProgramStarter> m_programs;
    std::unique_ptr<WindowFinder> m_programWindows;
    std::unique_ptr<bill::BillForm> m_form;
    std::unique_ptr<WindowKeys> m_keys;
    std::unique_ptr<CompanionFeed> m_companionFeed;
    // The month's exports and summary, from the month menu and Ctrl+M.
    std::unique_ptr<MonthReportBindings> m_monthReports;
    int m_modalResult = ModalNone;
    bool m_fitted = false;
    // Set for good once the host closes the window: a later close (the host's MDI area closing
    // its children) finds it closed already.
    bool m_closingForHost = false;
    bool m_closed = false;
    int m_boxesLeaving = 0;
    bool m_displayAfterPaint = false;
    std::function<void()> m_whenBoxesGone;
    std::function<void(QWidget*)> m_destroyNotify;

    QTimer* m_timer1 = nullptr;
    QTimer* m_timer2 = nullptr;
    QTimer* m_alertTimer = nullptr;  // ends the colour of a line that raised an alert
    QLabel* m_stateLine = nullptr;
    QLabel* m_monthLabel = nullptr;
    DbGrid* m_grid = nullptr;
    DbMemo* m_memo = nullptr;
    DbComboBox* m_stockCombo = nullptr;
    QButtonGroup* m_pidClass = nullptr;
    QComboBox* m_subgridCombo = nullptr;
    QCheckBox* m_accCheck = nullptr;
    QAbstractButton* m_pdtButton = nullptr;
    QLineEdit* m_maskEdit1 = nullptr;
    QLineEdit* m_maskEdit2 = nullptr;
    QLabel* m_label2 = nullptr;
    QAbstractButton* m_copyButton = nullptr;  // bsSkinButton2
    QGroupBox* m_shipTo = nullptr;  // bsSkinGroupBox1
    QLineEdit* m_projectName = nullptr;  // bsSkinEdit1
    QLabel* m_providerCaption = nullptr;  // bsSkinStdLabel3
    QMenu* m_popupUnit = nullptr;
    QList<QPair<ToolButton, QToolButton*>> m_toolButtons;
};

}  // namespace tovra
