#pragma once
// The window of the product picker "資料查詢擷取(覆選)": the search panel with a type-ahead box,
// the product grid, the list of collected codes and "確定F3" / "取消Esc". It binds to
// dialogs::MultiLookupDialog and decides nothing.
//
// Keys: Enter in the search text searches (also an empty text); Enter in the field choice goes
// to the grid; Enter in the grid collects and moves on, a double click collects; Delete in the
// list removes the selected code; F3 anywhere confirms, Esc anywhere cancels.
#include <QDialog>
#include <functional>

#include "dialogs/multi_lookup_dialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace tovra {
class DbGrid;
}

namespace tovra::dialogs {

class SearchPanel;

class TFrmgetdataMuti : public QDialog {
    Q_OBJECT
public:
    // The logic is set up by the caller (code kind and, where not the products, table,
    // condition and order) and must outlive the window.
    explicit TFrmgetdataMuti(MultiLookupDialog& logic, QWidget* parent = nullptr);
    ~TFrmgetdataMuti() override;

    // Opens the logic, then shows the window modally; answers chosen.
    bool execute();
    // The logic's opening and the controls filled from it, without showing the window.
    void prepare();

    DbGrid* grid() const { return m_grid; }
    SearchPanel* searchPanel() const { return m_panel; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(const std::function<void()>& step);
    void refresh();
    void showCollected(int selected);
    void sizeColumns();
    void confirm();

    MultiLookupDialog& m_logic;
    SearchPanel* m_panel;
    QLineEdit* m_typeAhead;
    DbGrid* m_grid;
    QListWidget* m_list;
    QLabel* m_count;
    bool m_prepared = false;
    bool m_confirmed = false;
    bool m_columnsSet = false;
};

}  // namespace tovra::dialogs
