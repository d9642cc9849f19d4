#pragma once
// The search-and-pick dialog for one row (TFrmgetdata) without its window: a caller hands it a
// list it already holds and the table behind that list; the clerk searches the table on one
// column with one of three match modes and closes with a row current in whatever list is shown.
// The window (dialogs/ui) only binds to this.
//
// The column searched is a stored field of the starting list that is also a real column of a
// listed table (dialogs/lookup_columns.h): it is checked against the catalogue and quoted, and
// the search text and the extra condition's value are always bound.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "dialogs/lookup_columns.h"
#include "platform/recordset/record_set.h"

namespace tovra {
class Ui;
namespace db {
class Connection;
}
}  // namespace tovra

namespace tovra::dialogs {

// The radio group "完全", "字首", "其中有".
enum class MatchMode { Exact = 0, Prefix = 1, Contains = 2 };

// A stored or typed mode number; anything out of range is the exact mode.
MatchMode matchModeFromInt(int mode);

// The LIKE pattern of a search text: as typed, text + "%", "%" + text + "%". "%" and "_" typed by
// the clerk stay wildcards in every mode.
QString searchPattern(const QString& text, MatchMode mode);

// The condition a search puts on its column, with its one bound value: "=" for the exact text
// and STARTING WITH for a prefix on a text column, so that an index on the column serves them;
// LIKE with searchPattern for the contains mode, for a text holding a wildcard, for an exact
// text ending in a blank, and for a number column (compared as its text). Each finds the rows
// the LIKE would, but for a value stored with trailing blanks, which "=" also finds.
struct SearchCondition {
    QString sql;  // e.g. "\"TEMPPRODID\" = :TEXT"
    QString param;  // TEXT or PATTERN
    QString value;
};
SearchCondition searchCondition(const TableColumn& column, const QString& text, MatchMode mode);

// Which of the four navigation buttons may be pressed on a list: none while it is empty, closed
// or being edited; first and prior not on the first row; next and last not on the last row
// (the last fetched row only counts once no more rows can be fetched).
struct Navigation {
    bool first = false, prior = false, next = false, last = false;
    bool operator==(const Navigation&) const = default;
};
Navigation navigationOf(const RecordSet* list);

// The statement of the last search and its bound values, for a caller that filters its own list
// the same way; empty until a search ran.
struct LastSearch {
    QString sql;
    QVariantMap params;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The search remembered between uses in Search.ini, one section for every use.
struct RememberedSearch {
    int combo = 0;  // position in the field-choice list, -1 for none
    int radio = 0;  // match mode
    QString edit;  // search text
};
// A missing file or key gives its default.
RememberedSearch readRememberedSearch(const QString& iniPath);
// Writes the three keys, every other line of the file kept. A key whose value the file cannot
// take (a character Big5 has not) is left as it was; false when the file could not be written.
bool writeRememberedSearch(const QString& iniPath, const RememberedSearch& search);

// The caller's data source through which the dialog shows rows (the bill window's DS_Search):
// after the dialog closes, its data set is the list whose current row was chosen.
class ListSource {
public:
    RecordSet* dataSet() const { return m_dataSet; }
    void setDataSet(RecordSet* dataSet) { m_dataSet = dataSet; }

private:
    RecordSet* m_dataSet = nullptr;
};

class LookupDialog {
public:
    static constexpr const char* kSection = "instorage_master";

    // Reads the remembered search of searchIniPath at once (the match mode applies from now).
    // ui and conn must outlive the dialog.
    LookupDialog(db::Connection& conn, Ui& ui, const QString& searchIniPath);
    ~LookupDialog();
    LookupDialog(const LookupDialog&) = delete;
    LookupDialog& operator=(const LookupDialog&) = delete;

    // ---- set by the caller before opening
    void setListSource(ListSource& source) { m_source = &source; }
    void setStartingList(RecordSet& list) { m_starting = &list; }
    void setTableName(const QString& table) { m_table = table; }
    // One equality added with AND to every search.
    void setExtraCondition(const QString& column, const QVariant& value);
    void setConnection(db::Connection& conn);
    Ui& ui() const { return m_ui; }

    // Once, as the window is shown: the starting list's fields that bring no label of their own
    // take the table's captions (LookupColumns::caption), the field-choice list from the
    // starting list, a reset, then the remembered position and text (these also when something
    // before failed; a failure is shown through the Ui).
    void open();

    // ---- while open
    // Display labels and field names of the searchable fields, parallel.
    const QStringList& fieldChoices() const { return m_choices; }
    const QStringList& fieldNames() const { return m_names; }
    int fieldChoice() const { return m_choice; }
    void setFieldChoice(int index);  // out of range: none (-1)
    MatchMode matchMode() const { return m_mode; }
    void setMatchMode(MatchMode mode) { m_mode = mode; }
    const QString& searchText() const { return m_text; }
    void setSearchText(const QString& text) { m_text = text; }

    // "開始尋找": true when rows were found and are now shown.
    bool search();
    // "條件重設": the search text cleared, the starting list shown again.
    void reset();
    // Enter in the search text box.
    void searchTextEntered();
    // The focus left the match-mode group.
    void matchModeLeft();

    // The list shown now: the starting list or the result set.
    RecordSet* shown() const { return m_source ? m_source->dataSet() : nullptr; }
    bool showsResult() const { return shown() == &CDS_Query; }
    Navigation navigation() const { return navigationOf(shown()); }
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    // Called after the shown list changed (the window switches its grid).
    void setOnShownChanged(std::function<void()> notify) { m_onShownChanged = std::move(notify); }

    // ---- closing; each writes the remembered search
    // "確定&Y" or Enter in the grid: chosen when the shown list has a current row. An empty
    // result, whatever was shown before it, is no row and so not chosen.
    bool confirm();
    // "取消&C", Esc in the field-choice list, the close box.
    void cancel();
    bool chosen() const { return m_chosen; }
    bool isClosed() const { return m_closed; }

    // The value of the first field of that name (without regard to case) of the shown list's
    // current row; nothing when there is no such field or no row.
    std::optional<QVariant> fieldValue(const QString& name) const;
    const LastSearch& lastSearch() const { return m_lastSearch; }

    // The rows of the last search.
    RecordSet CDS_Query;

private:
    void show(RecordSet* list);
    void captionStartingList();
    void titleResult();
    void close(bool chosen);

    db::Connection* m_conn;
    Ui& m_ui;
    QString m_iniPath;
    std::unique_ptr<LookupColumns> m_columns;
    ListSource m_ownSource;  // used when the caller hands none
    ListSource* m_source = &m_ownSource;
    RecordSet* m_starting = nullptr;
    QString m_table;
    QString m_extraColumn;
    QVariant m_extraValue;

    RememberedSearch m_remembered;
    QStringList m_choices;
    QStringList m_names;
    int m_choice = -1;
    MatchMode m_mode = MatchMode::Exact;
    QString m_text;
    LastSearch m_lastSearch;
    bool m_chosen = false;
    bool m_closed = false;
    std::function<void()> m_onShownChanged;
};

}  // namespace tovra::dialogs
