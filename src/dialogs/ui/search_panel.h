#pragma once
// The top panel the lookup dialogs share: the field choice "搜尋欄位選擇", the match-mode group,
// the search text, the four navigation buttons and "開始尋找" / "條件重設". It only shows what
// its dialog's logic holds and reports what the clerk does.
#include <QWidget>
#include <functional>

#include "dialogs/lookup_dialog.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tovra::dialogs {

class SearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit SearchPanel(QWidget* parent = nullptr);

    // Shows the logic's state; raises none of the signals below.
    void showChoices(const QStringList& choices);
    void showState(int fieldChoice, MatchMode mode, const QString& text);
    void showNavigation(const Navigation& nav);
    // Room to the right of the buttons for a dialog's own controls.
    QHBoxLayout* extraRow() const { return m_extra; }

    QComboBox* fieldChoice() const { return m_combo; }
    QGroupBox* matchGroup() const { return m_group; }
    QLineEdit* searchEdit() const { return m_edit; }

signals:
    void fieldChosen(int index);
    void matchModeChosen(tovra::dialogs::MatchMode mode);
    void searchTextEdited(const QString& text);
    void searchTextEntered();
    // The focus went from the match-mode group to a control outside it.
    void matchModeLeft();
    void searchClicked();
    void resetClicked();
    void firstClicked();
    void priorClicked();
    void nextClicked();
    void lastClicked();
    // Enter or Esc in the field-choice list (while its list is not dropped down).
    void fieldChoiceEnter();
    void fieldChoiceEscape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* navButton(const QString& name, const QString& text, const QString& hint);

    QComboBox* m_combo;
    QGroupBox* m_group;
    QButtonGroup* m_modes;
    QLineEdit* m_edit;
    QToolButton* m_first;
    QToolButton* m_prior;
    QToolButton* m_next;
    QToolButton* m_last;
    QHBoxLayout* m_extra;
};

// Hands the panel's search to a dialog's logic (both lookups speak the same search). Each step
// goes through run, the window's own boundary, which shows refusals and brings the panel up to
// date afterwards; window is the connections' context.
template <class Logic>
void bindSearchPanel(SearchPanel* panel, Logic& logic, QObject* window,
                     std::function<void(const std::function<void()>&)> run)
{
    auto step = [&logic, run](void (*fn)(Logic&)) { return [&logic, run, fn] { run([&] { fn(logic); }); }; };
    QObject::connect(panel, &SearchPanel::fieldChosen, window,
                     [&logic, run](int i) { run([&] { logic.setFieldChoice(i); }); });
    QObject::connect(panel, &SearchPanel::matchModeChosen, window,
                     [&logic, run](MatchMode m) { run([&] { logic.setMatchMode(m); }); });
    QObject::connect(panel, &SearchPanel::searchTextEdited, window,
                     [&logic](const QString& t) { logic.setSearchText(t); });
    QObject::connect(panel, &SearchPanel::searchTextEntered, window, step([](Logic& l) { l.searchTextEntered(); }));
    QObject::connect(panel, &SearchPanel::matchModeLeft, window, step([](Logic& l) { l.matchModeLeft(); }));
    QObject::connect(panel, &SearchPanel::searchClicked, window, step([](Logic& l) { l.search(); }));
    QObject::connect(panel, &SearchPanel::resetClicked, window, step([](Logic& l) { l.reset(); }));
    QObject::connect(panel, &SearchPanel::firstClicked, window, step([](Logic& l) { l.moveFirst(); }));
    QObject::connect(panel, &SearchPanel::priorClicked, window, step([](Logic& l) { l.movePrior(); }));
    QObject::connect(panel, &SearchPanel::nextClicked, window, step([](Logic& l) { l.moveNext(); }));
    QObject::connect(panel, &SearchPanel::lastClicked, window, step([](Logic& l) { l.moveLast(); }));
}

}  // namespace tovra::dialogs
