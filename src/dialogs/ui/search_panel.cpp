/*
 * Provides the search controls of a lookup window: field choice, match mode, search text,
 * navigation buttons and a free row for the window's own controls. It holds no search logic. User
 * actions go out as signals, and the owner answers by calling the show methods with the new state.
 * Those methods block the signals of the choice, mode and text controls, so that showing a state
 * is not taken for a new user action.
 */
#include "dialogs/ui/search_panel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovra::dialogs {

namespace {

QPushButton* plainButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Enter belongs to the control that has the focus, never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

SearchPanel::SearchPanel(QWidget* parent) : QWidget(parent)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    rows->addLayout(top);

    auto* label = new QLabel(QStringLiteral("搜尋欄位選擇"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboBox1"));
    m_combo->setEditable(false);
    m_combo->setMinimumContentsLength(12);
    label->setBuddy(m_combo);
    // The field choice is watched for Enter and Esc, which would otherwise travel on to the
    // dialog.
    m_combo->installEventFilter(this);
    top->addWidget(label);
    top->addWidget(m_combo);

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("RadioGroup1"));
    auto* groupRow = new QHBoxLayout(m_group);
    m_modes = new QButtonGroup(this);
    // The position of a caption becomes the button id, and the id is the number of the match mode:
    // matchModeFromInt() turns it into the mode and showState() finds the button by int(mode). The
    // captions must therefore stay in the order of those numbers.
    const QStringList captions = {QStringLiteral("完全"), QStringLiteral("字首"), QStringLiteral("其中有")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], m_group);
        b->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        m_modes->addButton(b, i);
        b->installEventFilter(this);
        groupRow->addWidget(b);
    }
    top->addWidget(m_group);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    top->addWidget(m_edit, 1);

    auto* buttons = new QHBoxLayout;
    rows->addLayout(buttons);
    m_first = navButton(QStringLiteral("BtnFirst"), QStringLiteral("首筆"), QStringLiteral("首筆記錄"));
    m_prior = navButton(QStringLiteral("BtnPrior"), QStringLiteral("前筆"), QStringLiteral("前筆記錄"));
    m_next = navButton(QStringLiteral("BtnNext"), QStringLiteral("次筆"), QStringLiteral("次筆記錄"));
    m_last = navButton(QStringLiteral("BtnLast"), QStringLiteral("末筆"), QStringLiteral("末筆記錄"));
    for (QToolButton* b : {m_first, m_prior, m_next, m_last})
        buttons->addWidget(b);
    auto* search = plainButton(QStringLiteral("BtnSearch"), QStringLiteral("開始尋找"), this);
    auto* reset = plainButton(QStringLiteral("BtnReset"), QStringLiteral("條件重設"), this);
    reset->setToolTip(QStringLiteral("重設條件"));
    buttons->addWidget(search);
    buttons->addWidget(reset);
    // Filled by the owner through extraRow(); it takes the width the buttons leave over.
    m_extra = new QHBoxLayout;
    buttons->addLayout(m_extra, 1);

    // activated reports a choice by the user, also when the same entry is picked again, but not an
    // index set by code.
    connect(m_combo, &QComboBox::activated, this, &SearchPanel::fieldChosen);
    // A change of mode toggles two buttons, the old one off and the new one on. Only the second is
    // passed on, so going from id 0 to id 2 gives one signal, for 2.
    connect(m_modes, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit matchModeChosen(matchModeFromInt(id));
    });
    connect(m_edit, &QLineEdit::textEdited, this, &SearchPanel::searchTextEdited);
    connect(m_edit, &QLineEdit::returnPressed, this, &SearchPanel::searchTextEntered);
    connect(search, &QPushButton::clicked, this, &SearchPanel::searchClicked);
    connect(reset, &QPushButton::clicked, this, &SearchPanel::resetClicked);
    connect(m_first, &QToolButton::clicked, this, &SearchPanel::firstClicked);
    connect(m_prior, &QToolButton::clicked, this, &SearchPanel::priorClicked);
    connect(m_next, &QToolButton::clicked, this, &SearchPanel::nextClicked);
    connect(m_last, &QToolButton::clicked, this, &SearchPanel::lastClicked);
    // Reports that the focus has left the match modes for another control of the same window.
    // Moving from one mode to another does not count. When another window becomes active, the new
    // focus is null or lies outside this window, so nothing is sent then either.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && m_group->isAncestorOf(old) && !(now && m_group->isAncestorOf(now)) && window()->isAncestorOf(now))
            emit matchModeLeft();
    });
}

QToolButton* SearchPanel::navButton(const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool button takes the focus by tab alone unless told otherwise. Here a click takes it too,
    // so clicking one from a match mode also counts as leaving the modes.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

void SearchPanel::showChoices(const QStringList& choices)
{
    // Clearing and filling the list changes its current index, which the owner should not hear
    // about. The entry to select is set by the next showState().
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    m_combo->addItems(choices);
}

void SearchPanel::showState(int fieldChoice, MatchMode mode, const QString& text)
{
    {
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(fieldChoice);
    }
    {
        // idToggled comes from the group, so blocking the group is enough; the buttons still
        // switch each other off.
        const QSignalBlocker block(m_modes);
        // A mode without a button leaves the present selection as it is.
        if (QAbstractButton* b = m_modes->button(int(mode)))
            b->setChecked(true);
    }
    // The owner may call this after each typed character. Setting an equal text again would throw
    // the cursor to the end in the middle of editing.
    if (m_edit->text() != text) {
        const QSignalBlocker block(m_edit);
        m_edit->setText(text);
    }
}

void SearchPanel::showNavigation(const Navigation& nav)
{
    m_first->setEnabled(nav.first);
    m_prior->setEnabled(nav.prior);
    m_next->setEnabled(nav.next);
    m_last->setEnabled(nav.last);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Tab into the match-mode group lands on the mode that is set, as one stop; the arrows
    // move between the modes.
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* b = qobject_cast<QAbstractButton*>(watched);
        // Null when no mode is set; the focus then stays on the button that tab reached.
        QAbstractButton* checked = m_modes->checkedButton();
        // With mode 1 set, tabbing onto button 0 sends the focus on to button 1. That button's own
        // focus event passes through, as it is the checked one. Clicks and arrow keys carry other
        // reasons and are not redirected.
        if (b && checked && b != checked && m_modes->buttons().contains(b) &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            checked->setFocus(reason);
            return false;
        }
    }
    if (watched == m_combo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit fieldChoiceEnter();
            // The key is used up, so the dialog does not act on it too; the owner decides what
            // Enter and Esc in the field choice do.
            return true;
        }
        if (key == Qt::Key_Escape) {
            emit fieldChoiceEscape();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tovra::dialogs
