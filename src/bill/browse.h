#pragma once
// Finding a bill and what the window shows about the bill and line in front of the clerk: the
// bill-number search, the header, line and filtering searches through the lookup dialog, the
// values looked up for the header whenever it changes (project, department, voucher data, the
// provider's closing day), the line order chosen by a column title, and the stock and cost
// hints of the line grid.
//
// Every lookup here runs again only when what it looks up changes: the header display runs on
// every change of the header, the hints on every mouse move, and neither may cost a query when
// its key stayed the same. What the header display read is kept by key while the bill list
// stays loaded, so paging back to a bill asks nothing again; reloading the list, or a bill
// going into editing, reads afresh what another window or program may have changed since.
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "bill/bill_context.h"
#include "dialogs/lookup_dialog.h"
#include "platform/recordset/record_set.h"

namespace tovra::bill {

class BillList;
class CommandTable;

class BillBrowse : private RecordSetObserver {
public:
    // How long a line hint stays on show, in milliseconds.
    static constexpr int kHintHidePause = 5000;

    // Watches the bill list for the header display; the searches that reload the list go
    // through list. ctx and list must outlive this object.
    BillBrowse(const BillContext& ctx, BillList& list);
    ~BillBrowse() override;
    BillBrowse(const BillBrowse&) = delete;
    BillBrowse& operator=(const BillBrowse&) = delete;

    // SpeedButton3 and Action3 (Ctrl+F): the bill-number search; N12 "主檔查詢", N13 "子檔查詢",
    // N14 "篩選查詢".
    void registerCommands(CommandTable& commands);

    // ---- searches ----
    // Asks for a number and shows that bill alone, of whatever kind; a number no bill has
    // brings the month list back.
    void SpeedButton3Click();
    // The lookup over the bill list; the chosen bill becomes current when the list holds it.
    void headerSearch();
    // The lookup over the lines of every bill; moves to the chosen line's bill.
    void lineSearch();
    // As the header search, but the dialog's last search, if any, first becomes the bill list.
    void filterSearch();

    // ---- header display ----
    // The current header row or one of its fields changed (DataSource1DataChange).
    void DataSource1DataChange();
    // The start-up holds the display so that the window is shown before its lookups: while
    // held, a change only makes the display due. Once the hold ends, the next change of the
    // header shows it as always, or showDueDisplay does.
    void holdDisplay(bool held) { m_displayHeld = held; }
    // Shows the display that came due while held, unless a change has shown it since. An
    // attachment the engine no longer serves (the program is ending) is no error to report here:
    // nothing is shown.
    void showDueDisplay();
    // A display held at the start-up that has not been shown yet.
    bool displayDue() const { return m_displayDue; }

    // ---- line order ----
    // A title of the line grid was clicked: its field orders the lines from now on, for every
    // bill; the line-number title orders them by entry.
    void bsSkinDBGrid1TitleClick(const QString& fieldName);

    // ---- line hints ----
    struct LineHint {
        bool shown = false;
        QString text;  // lines separated by "\r"
        bool operator==(const LineHint&) const = default;
    };
    // The mouse moved over the line grid; selectedColumn is the field of the grid's selected
    // column (not the cell under the pointer). The hint of the current line for that column,
    // or none. A lookup that fails gives no hint and shows its error as a warning, once: the
    // moves after it over the same line, column and product try again quietly, until one of
    // them changes or a lookup succeeds.
    LineHint bsSkinDBGrid1MouseMove(const QString& selectedColumn);
    // The month "YYYY/MM" whose sales the quantity hint sums: that of 31 days before today.
    static QString hintMonth(const QDate& today);

    // The window's DS_Search: the list the lookup dialog shows, while it is open.
    dialogs::ListSource DS_Search;

private:
    // RecordSetObserver: every change of the header is a data change.
    void currentRowChanged(int) override { DataSource1DataChange(); }
    void valueChanged(int, int, ChangeOrigin) override { DataSource1DataChange(); }
    void rowChanged(int) override { DataSource1DataChange(); }
    // The list was loaded again: the bills it holds are shown as the database has them now.
    void resetDone() override
    {
        forgetDisplay();
        DataSource1DataChange();
    }
    void stateChanged(DataSetState state) override;
    void recordSetDestroyed() override { m_header = nullptr; }

    // Runs the lookup dialog over `starting` on `table`; the chosen row's MASTERBILLID, or
    // nothing when the clerk chose none. lastSearch receives the dialog's last search.
    std::optional<QString> chooseBill(RecordSet& starting, const QString& table, dialogs::LastSearch* lastSearch);
    void moveToBill(const QString& billId);
    // Closes the lines and the bill list and opens the list from a statement.
    void reopenBillList(const QString& sql, const QVariantMap& params);

    // Each fills its boxes in shown, which the display hands to the form model at once.
    void showProject(const QString& projectId, FormControls& shown);
    void showDepartment(const QString& depNo, FormControls& shown);
    void showVoucher(const QString& billId, FormControls& shown);
    void showCloseDay(const QString& providerId, FormControls& shown);
    // The one value `sql` gives for `key` (bound as `param`), read once while the list stays
    // loaded; an empty key asks nothing and gives nothing.
    QString cachedValue(QHash<QString, QString>& cache, const QString& sql, const QString& param, const QString& key);
    // Forgets what the display read and showed: every lookup asks the database again.
    void forgetDisplay();
    LineHint quantityHint(const QString& productId, const QString& stockId);
    LineHint costHint(const QString& productId);

    // The voucher page's four boxes, from the bill's voucher row.
    struct Voucher {
        QString id, mark, date, depNo;
    };

    const BillContext& m_ctx;
    BillList& m_list;
    RecordSet* m_header;
    bool m_displaying = false;
    bool m_displayHeld = false;
    bool m_displayDue = false;
    bool m_quietWhenLost = false;
    // The keys the header display showed last; nothing until first shown, or after the value
    // shown may have been changed by another part (the project box while a bill is edited).
    std::optional<QString> m_projectKey;
    std::optional<QString> m_depKey;
    std::optional<QString> m_voucherKey;
    std::optional<QString> m_providerKey;
    // What the display read, by key (the closing day as its text), since the list was loaded or
    // a bill last went into editing.
    QHash<QString, QString> m_projectNames;
    QHash<QString, QString> m_departmentNames;
    QHash<QString, Voucher> m_vouchers;
    QHash<QString, QString> m_closeDays;
    // The hint shown last and what it was made of.
    QString m_hintKey;
    LineHint m_hint;
    // What the last failed hint was made of, its error already shown; empty after a success.
    QString m_failedHintKey;
};

}  // namespace tovra::bill
