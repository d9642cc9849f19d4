#pragma once
// The product picker of the bill window (TFrmgetdataMuti) without its window: the product list,
// searched as the single-select lookup searches, and a side list of collected product codes.
// On confirm the caller gets the collected codes in the order they were collected (or, with
// none collected, the code of the grid's current row) and turns each into a bill line itself.
//
// The statements are made of checked, quoted identifiers and bound values only: the table, the
// condition every row must meet and the ordering are set as a column, a value and a column,
// never as SQL text.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "dialogs/lookup_columns.h"
#include "dialogs/lookup_dialog.h"
#include "platform/recordset/record_set.h"

namespace tovra {
class Ui;
namespace db {
class Connection;
}
}  // namespace tovra

namespace tovra::dialogs {

// The bill window's code-kind choice "代號": which code of a product row is collected.
enum class CodeKind { ProdId = 0, ProdId2 = 1, Barcode = 2, AnyCode = 3 };

// PROD_ID for the product number and for "不分碼", PROD_ID2, PROD_BARCODE; anything out of range
// is the product number.
QString codeFieldOf(int codeKind);

// A column of the picker's grid: field, title, width in characters. These are also the
// searchable fields, in this order, titled so.
struct PickerColumn {
    QString field;
    QString title;
    int width;
};
const QList<PickerColumn>& productPickerColumns();

class MultiLookupDialog {
public:
    // ui and conn must outlive the dialog.
    MultiLookupDialog(db::Connection& conn, Ui& ui);
    ~MultiLookupDialog();
    MultiLookupDialog(const MultiLookupDialog&) = delete;
    MultiLookupDialog& operator=(const MultiLookupDialog&) = delete;

    // ---- set by the caller before opening (the defaults are the bill window's products)
    void setTableName(const QString& table) { m_table = table; }
    // Every row shown meets column = value (products: FLAG = '商品').
    void setCondition(const QString& column, const QVariant& value);
    void setOrderBy(const QString& column) { m_orderBy = column; }
    void setCodeKind(int codeKind) { m_codeKind = codeKind; }
    Ui& ui() const { return m_ui; }

    // Once, as the window is shown: the field-choice list, the full list, the exact mode (also
    // when reading the list failed; the failure is shown through the Ui).
    void open();

    // ---- the search, as in the single-select lookup
    const QStringList& fieldChoices() const { return m_choices; }
    const QStringList& fieldNames() const { return m_names; }
    int fieldChoice() const { return m_choice; }
    void setFieldChoice(int index);  // out of range: none (-1)
    MatchMode matchMode() const { return m_mode; }
    void setMatchMode(MatchMode mode) { m_mode = mode; }
    const QString& searchText() const { return m_text; }
    void setSearchText(const QString& text) { m_text = text; }

    // "開始尋找": true when rows were found. With none the grid stays empty until the next
    // search or reset.
    bool search();
    // "條件重設": the search text cleared, the full list read again.
    void reset();
    // Enter in the search text box: a search, also with an empty text.
    void searchTextEntered() { search(); }
    // The focus left the match-mode group.
    void matchModeLeft();

    Navigation navigation() const { return navigationOf(&CDS_Query); }
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    // The type-ahead box: to the first row whose PROD_ID begins with text, without regard to
    // case, reading further packets as needed; the cursor stays when no row does.
    void typeAhead(const QString& text);
    // What the type-ahead box shows while it has no focus.
    QString currentProdId() const;

    // ---- the collected codes
    // Double click on a row: the current row's code by code kind, repeats allowed.
    void collect();
    // Enter in the grid: collect, then to the next row (the last row stays current).
    void collectAndNext();
    // Delete in the list: removes the entry at selected and answers the entry to select now,
    // the one before it (-1 when the first went). Nothing changes for no valid selection.
    int remove(int selected);
    // "重新選取".
    void clear() { m_collected.clear(); }
    const QStringList& collectedCodes() const { return m_collected; }

    // ---- closing
    // "確定F3", F3: the current row's code (empty when the grid is empty) becomes the single
    // code; chosen.
    void confirm();
    // "取消Esc", Esc, the close box.
    void cancel();
    bool chosen() const { return m_chosen; }
    const QString& singleCode() const { return m_singleCode; }

    // The working list (DS_PRODUCT shows it): the full list or the last search's rows.
    RecordSet CDS_Query;

private:
    void load(const QString& where, const QVariantMap& params);
    QString currentCode() const;

    db::Connection& m_conn;
    Ui& m_ui;
    std::unique_ptr<LookupColumns> m_columns;
    QString m_table = QStringLiteral("PRODUCT");
    QString m_conditionColumn = QStringLiteral("FLAG");
    QVariant m_conditionValue = QStringLiteral("商品");
    QString m_orderBy = QStringLiteral("PROD_ID");
    int m_codeKind = 0;

    QStringList m_choices;
    QStringList m_names;
    int m_choice = -1;
    MatchMode m_mode = MatchMode::Exact;
    QString m_text;
    QStringList m_collected;
    QString m_singleCode;
    bool m_chosen = false;
};

}  // namespace tovra::dialogs
