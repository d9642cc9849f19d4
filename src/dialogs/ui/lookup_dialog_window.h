#pragma once
// The window of the single-select lookup "資料查詢擷取": the search panel, a read-only grid of
// the list shown and "確定&Y" / "取消&C". It binds to dialogs::LookupDialog and decides nothing.
//
// Keys: Enter in the search text searches; Enter in the field choice goes to the grid, Esc
// there closes (not chosen); Enter in the grid closes with its current row; Alt+Y and Alt+C;
// the close box is a cancel.
#include <QDialog>
#include <functional>

#include "dialogs/lookup_dialog.h"

class QStackedWidget;
class QTableView;

namespace tovra {
class DbGrid;
}

namespace tovra::dialogs {

class SearchPanel;

class TFrmgetdata : public QDialog {
    Q_OBJECT
public:
    // The logic is set up by the caller (list source, starting list, table, condition) and
    // must outlive the window.
    explicit TFrmgetdata(LookupDialog& logic, QWidget* parent = nullptr);
    ~TFrmgetdata() override;

    // Opens the logic, then shows the window modally; answers chosen.
    bool execute();
    // The logic's opening and the window's controls filled from it, without showing it (what
    // execute does first; for a caller that shows the window itself).
    void prepare();

    // The grid of the list shown now.
    QTableView* grid() const;
    SearchPanel* searchPanel() const { return m_panel; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void run(const std::function<void()>& step);
    void refresh();
    void followShown();
    void confirm();
    void cancel();
    DbGrid* makeGrid(RecordSet& rs);

    LookupDialog& m_logic;
    SearchPanel* m_panel;
    QStackedWidget* m_grids;
    DbGrid* m_startGrid = nullptr;
    DbGrid* m_resultGrid = nullptr;
    bool m_prepared = false;
};

}  // namespace tovra::dialogs
