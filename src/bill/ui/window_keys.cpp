#include "bill/ui/window_keys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTimer>

#include "bill/bill_form.h"
#include "platform/widgets/db_grid.h"
#include "platform/widgets/keyboard_focus.h"

namespace tovra {

namespace {

// Commands that finish the record hand over the text being typed first, as a post does;
// cancelling, deleting and closing drop it.
bool takesPendingText(ToolButton b)
{
    return b != ToolButton::Cancel && b != ToolButton::Delete && b != ToolButton::Close && b != ToolButton::Search &&
        b != ToolButton::Print;
}

// The end of a code as the line grid takes it: Return, the keypad's Enter, and a Linefeed,
// which some scanners (and xdotool typing "\n") send instead of a carriage return: it arrives
// as the bare character or as Ctrl+J.
bool isLineEnd(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
        return true;
    if (mods & Qt::AltModifier)
        return false;
    return e->text() == QLatin1String("\n") || (e->key() == Qt::Key_J && mods == Qt::ControlModifier);
}

// Ctrl+Enter presses the button of the line grid's current cell, as in the ERP's grids.
bool isCellButtonKey(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The header boxes that take their Enter from the grid keys' rule.
const QSet<QString>& gridKeyHeaderBoxes()
{
    static const QSet<QString> names{QStringLiteral("bsSkinDBEdit3"), QStringLiteral("wwDBLookupCombo3"),
                                     QStringLiteral("bsSkinDBEdit5"), QStringLiteral("bsSkinDBEdit6"),
                                     QStringLiteral("bsSkinDBEdit7")};
    return names;
}

// The boxes in which Esc goes back to the previous control: those of BILL_DATE, MASTERBILLID,
// PROVIDER_ID, PROVIDER_NAME, STOCK_ID, SOURCEID, PROJ_ID, DEP_NO, INVOICE_NUM, ACC_DATE and
// TOTAL_DISCOUNT2, and the two date entries.
const QSet<QString>& escapeBackBoxes()
{
    static const QSet<QString> names{QStringLiteral("bsSkinDBDateEdit1"),
                                     QStringLiteral("bsSkinDBEdit1"),
                                     QStringLiteral("wwDBLookupCombo1"),
                                     QStringLiteral("bsSkinDBEdit2"),
                                     QStringLiteral("bsSkinDBComboBox1"),
                                     QStringLiteral("bsSkinDBComboBox2"),
                                     QStringLiteral("bsSkinDBButtonEdit1"),
                                     QStringLiteral("wwDBLookupCombo2"),
                                     QStringLiteral("bsSkinDBEdit11"),
                                     QStringLiteral("bsSkinDBDateEdit2"),
                                     QStringLiteral("bsSkinDBEdit15"),
                                     QStringLiteral("MaskEdit1"),
                                     QStringLiteral("MaskEdit2")};
    return names;
}

// The component a widget belongs to: itself or the nearest parent below `top` named in `names`.
QString componentIn(QWidget* w, const QWidget* top, const QSet<QString>& names)
{
    for (; w && w != top; w = w->parentWidget())
        if (names.contains(w->objectName()))
            return w->objectName();
    return {};
}

}  // namespace

WindowKeys::WindowKeys(QWidget* window, bill::BillForm& form, CommandRunner run, const Controls& controls)
    : m_window(window)
    , m_form(form)
    , m_run(std::move(run))
    , m_controls(controls)
{
    buildActions();
    takeKeysFromSubWindow();
    qApp->installEventFilter(this);
    m_burstClock.start();
    m_burstTimer = new QTimer(this);
    m_burstTimer->setSingleShot(true);
    connect(m_burstTimer, &QTimer::timeout, this, [this] {
        replayTyping(m_burst.expire(m_burstClock.elapsed()).replay);
        if (m_burst.holding())
            m_burstTimer->start();
    });
    // The function keys are the clerk's main tool: whenever this window is the active one, the
    // keyboard is in it, also after a message box and without a window manager to hand it back.
    holdKeyboardFocus(m_window);
}

WindowKeys::~WindowKeys() = default;

void WindowKeys::buildActions()
{
    // The toolbar's function keys run the button's command whether or not it is enabled.
    for (const ToolButtonInfo& info : toolButtons()) {
        if (!info.functionKey)
            continue;
        auto* a = new QAction(QString::fromUtf8(info.caption), m_window);
        a->setObjectName(QString::fromLatin1(info.actionName));
        a->setShortcut(QKeySequence(Qt::Key_F1 + info.functionKey - 1));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const int key = info.functionKey;
        connect(a, &QAction::triggered, this, [this, key] { pressKey(key); });
        m_window->addAction(a);
    }
    // Ctrl+P, Ctrl+R, Ctrl+F and Ctrl+W start the commands their bindings connect them to;
    // Ctrl+F1 goes by where the keyboard is.
    const std::pair<const char*, QKeySequence> list2[5] = {{"BarCodePrint", QKeySequence(Qt::CTRL | Qt::Key_P)},
                                                           {"Pelmar", QKeySequence(Qt::CTRL | Qt::Key_R)},
                                                           {"Action3", QKeySequence(Qt::CTRL | Qt::Key_F)},
                                                           {"Action4", QKeySequence(Qt::CTRL | Qt::Key_W)},
                                                           {"Action5", QKeySequence(Qt::CTRL | Qt::Key_F1)}};
    // The buttons with no function key, for a clerk without a mouse: Alt with Home, Page Up,
    // Page Down and End moves through the month's bills as the browse buttons do (the grid keeps
    // Home, End and the page keys for its lines); Ctrl+F5 re-reads the bills (更新), Ctrl+T
    // starts the send check (回傳確認), Alt+D the accounts-date change (日期異動) and Alt+J the
    // project pick. Each acts only while its button is enabled, as a click would.
    const std::pair<const char*, QKeySequence> buttons[8] = {
        {"dbSBtnFirst", QKeySequence(Qt::ALT | Qt::Key_Home)},
        {"dbSBtnPrior", QKeySequence(Qt::ALT | Qt::Key_PageUp)},
        {"dbSBtnNext", QKeySequence(Qt::ALT | Qt::Key_PageDown)},
        {"dbSBtnLast", QKeySequence(Qt::ALT | Qt::Key_End)},
        {"dbSBtnRefresh", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {"SpeedButton4", QKeySequence(Qt::CTRL | Qt::Key_T)},
        {"SpeedButton5", QKeySequence(Qt::ALT | Qt::Key_D)},
        {"bsSkinDBButtonEdit1Button", QKeySequence(Qt::ALT | Qt::Key_J)}};
    for (const auto& [button, key] : buttons) {
        auto* a = new QAction(m_window);
        a->setObjectName(QStringLiteral("Key_") + QLatin1String(button));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QString name = QLatin1String(button);
        connect(a, &QAction::triggered, this, [this, name] {
            if (auto* b = m_window->findChild<QAbstractButton*>(name)) {
                if (b->isEnabled())
                    b->click();
            } else if (auto* pick = m_window->findChild<QAction*>(name); pick && pick->isEnabled()) {
                pick->trigger();
            }
        });
        m_window->addAction(a);
    }
    // The voucher page's tab has no letter of its own (the other two have X and Y): Alt+V.
    auto* voucher = new QAction(m_window);
    voucher->setObjectName(QStringLiteral("Key_VoucherPage"));
    voucher->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    voucher->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(voucher, &QAction::triggered, this, [this] {
        if (auto* pages = m_window->findChild<QTabWidget*>(QStringLiteral("bsSkinPageControl1"));
            pages && pages->count() > 2)
            pages->setCurrentIndex(2);
    });
    m_window->addAction(voucher);
    for (int i = 0; i < 5; ++i) {
        auto* a = new QAction(QString::fromLatin1(list2[i].first), m_window);
        a->setObjectName(QStringLiteral("Action%1").arg(i + 1));
        a->setShortcut(list2[i].second);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_window->addAction(a);
        if (i == 4)
            connect(a, &QAction::triggered, this, [this] { Action5Execute(); });
    }
}

void WindowKeys::takeKeysFromSubWindow()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
    if (!sub || !sub->systemMenu())
        return;
    QList<QKeySequence> own;
    for (const QAction* a : m_window->actions())
        own += a->shortcuts();
    for (QAction* a : sub->systemMenu()->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeIf([&own](const QKeySequence& k) { return own.contains(k); }) > 0)
            a->setShortcuts(keys);
    }
}

void WindowKeys::modalWindowClosed()
{
    if (!m_window->isVisible() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    QWidget* active = QApplication::activeWindow();
    if (active && active != m_window->window())
        return;
    if (active && m_window->isAncestorOf(QApplication::focusWidget()))
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_window->parentWidget());
        sub && sub->mdiArea() && sub->mdiArea()->currentSubWindow() != sub)
        return;
    takeKeyboardFocus(m_window);
}

bool WindowKeys::commitPending()
{
    if (m_controls.bsSkinDBGrid1 && !m_controls.bsSkinDBGrid1->commitEditor())
        return false;
    if (FieldBinding* b = FieldBinding::of(QApplication::focusWidget()))
        return b->commit();
    return true;
}

bool WindowKeys::readyFor(ToolButton button) { return !takesPendingText(button) || commitPending(); }

void WindowKeys::pressKey(int functionKey)
{
    const ToolButtonInfo* info = toolButtonForKey(functionKey);
    if (info && takesPendingText(info->id) && !commitPending())
        return;
    m_form.command(QStringLiteral("F%1").arg(functionKey));
}

bool WindowKeys::inGrid(const QWidget* w) const
{
    return w == m_controls.bsSkinDBGrid1 || m_controls.bsSkinDBGrid1->isAncestorOf(w);
}

bool WindowKeys::moveFocusOnEnter(QWidget* from, bool forward)
{
    // Next (or previous) in tab order among this window's controls that take the keyboard.
    QWidget* w = from;
    for (int guard = 0; guard < 1000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return false;
        if (!m_window->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
            w->focusProxy())
            continue;
        // A radio group is one stop: its checked button, or its first when none is checked.
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->group()) {
            QAbstractButton* stop = radio->group()->checkedButton();
            if (!stop)
                stop = radio->group()->buttons().value(0);
            if (stop != radio)
                continue;
        }
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ParentChange && watched == m_window) {
        takeKeysFromSubWindow();
        return false;
    }
    if (event->type() == QEvent::Hide) {
        if (auto* w = qobject_cast<QWidget*>(watched);
            w && w->isWindow() && w->isModal() && w != m_window->window() && !w->isAncestorOf(m_window))
            // Once the closing is through: the window system's own hand-over comes first.
            QMetaObject::invokeMethod(this, &WindowKeys::modalWindowClosed, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::FocusOut && watched == m_controls.MaskEdit1) {
        // Only where the clerk moves on inside the window: a message box or a menu taking the
        // keyboard for a moment is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            MaskEdit1Exit();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    DbGrid* grid = m_controls.bsSkinDBGrid1;
    // The line grid's keys, where they start: the grid itself or the editor of its cell.
    if (auto* w = qobject_cast<QWidget*>(watched); w && grid && inGrid(w)) {
        QWidget* focus = QApplication::focusWidget();
        if (w == focus && !m_replaying && burstKey(key))
            return true;
        if (w == focus && isCellButtonKey(key))
            return pressCellButton();
        if (w == focus)
            return bsSkinDBGrid1KeyPress(key);
        // Enter and Tab never travel up from where the keyboard is in the grid (the line above
        // uses them up), so one reaching the grid, its viewport or a cell closed meanwhile was
        // aimed there before the entry moved on: a scanner's burst. It acts where the entry is
        // now; the grid hands on the characters of such a burst itself.
        const bool enterOrTab = isLineEnd(key) ||
            (key->key() == Qt::Key_Tab && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier);
        if (enterOrTab && focus && inGrid(focus))
            return bsSkinDBGrid1KeyPress(key);
        return false;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !m_window->isAncestorOf(w) || w->window() != m_window->window())
        return false;
    // In the lines and in the note, Enter keeps its own meaning.
    DbMemo* memo = m_controls.bsSkinDBMemo1;
    if (inGrid(w) || w == memo || memo->isAncestorOf(w))
        return false;
    // Only where the key starts: a key a control passes on to its parents (the grid does) is
    // not typed into those.
    if (w != QApplication::focusWidget())
        return false;
    return headerKeyPress(w, key);
}

bool WindowKeys::headerKeyPress(QWidget* w, QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* from = w;
    while (from->focusProxy())
        from = from->focusProxy();
    if (!componentIn(w, m_window, gridKeyHeaderBoxes()).isEmpty()) {
        if (!enter)
            return false;
        bill::GridKeyInput in;
        in.source = bill::GridKeySource::HeaderBox;
        in.key = bill::GridKey::Enter;
        if (bill::GridKeyMove(in).focusNext)
            moveFocusOnEnter(from);
        return true;
    }
    if (!enter) {
        if (componentIn(w, m_window, escapeBackBoxes()).isEmpty())
            return false;
        // Esc in a box with typing not yet handed over takes the typing back first.
        if (FieldBinding* b = FieldBinding::of(w); b && b->isDirty())
            return false;
        moveFocusOnEnter(from, false);
        return true;
    }
    moveFocusOnEnter(from);
    return true;
}

void WindowKeys::MaskEdit1Exit()
{
    if (m_leavingMaskEdit1)
        return;
    m_leavingMaskEdit1 = true;
    const bool ok = m_form.command(QStringLiteral("MaskEdit1Exit"));
    m_leavingMaskEdit1 = false;
    // Refused: the entry keeps the keyboard. Queued, as the focus is still on its way out.
    if (!ok)
        QMetaObject::invokeMethod(
            m_window, [edit = m_controls.MaskEdit1] { edit->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
}

bool WindowKeys::pressCellButton()
{
    DbGrid* grid = m_controls.bsSkinDBGrid1;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || !grid->hasEllipsis(current.column()))
        return false;
    emit grid->ellipsisClicked(current.row(), current.data(RecordSetModel::FieldNameRole).toString());
    return true;
}

void WindowKeys::Action5Execute()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_window->isAncestorOf(focus))
        return;
    if (inGrid(focus)) {
        m_form.command(QStringLiteral("Action5Grid"));
        return;
    }
    static const QSet<QString> combos{QStringLiteral("wwDBLookupCombo1"), QStringLiteral("wwDBLookupCombo2"),
                                      QStringLiteral("wwDBLookupCombo3")};
    if (!componentIn(focus, m_window, combos).isEmpty())
        m_form.command(QStringLiteral("Action5Header"));
}

bool WindowKeys::burstKey(QKeyEvent* event)
{
    DbGrid* grid = m_controls.bsSkinDBGrid1;
    const QModelIndex current = grid->currentIndex();
    // In the code cell a scan is typing of a code anyway; a bill only viewed takes no lines.
    const bool readsScans = current.isValid() &&
        current.data(RecordSetModel::FieldNameRole).toString() != QLatin1String("TEMPPRODID") &&
        m_form.records().CDS_Instorage.state() != DataSetState::Browse;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool character = event->text().size() == 1 && event->text().at(0).isPrint() &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier));
    const qint64 now = m_burstClock.elapsed();
    m_burst.setMaxGap(qint64(m_form.settings().SCAN_GAP_MS));
    m_burstTimer->setInterval(int(m_burst.maxGap()) + 5);
    ScanBurst::Verdict v;
    if (character && readsScans)
        v = m_burst.character(event->text().at(0), now);
    else if (isLineEnd(event) && m_burst.holding())
        v = m_burst.enter(now);
    else if (m_burst.holding())
        v = m_burst.other();
    else
        return false;
    m_burstTimer->stop();
    replayTyping(v.replay);
    if (!v.scan.isEmpty()) {
        scanIntoCode(v.scan);
        return true;
    }
    if (v.held) {
        m_burstTimer->start();
        return true;
    }
    if (v.replay.isEmpty())
        return false;
    // The typing went on where the keyboard is now, and so does this key.
    if (QWidget* focus = QApplication::focusWidget()) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(focus, &copy);
    }
    return true;
}

void WindowKeys::replayTyping(const QString& text)
{
    m_replaying = true;
    for (QChar c : text) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !inGrid(focus))
            break;
        const int key = c.unicode() < 0x7f ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(focus, &press);
    }
    m_replaying = false;
}

void WindowKeys::scanIntoCode(const QString& code)
{
    DbGrid* grid = m_controls.bsSkinDBGrid1;
    RecordSet& lines = m_form.records().CDS_InstorageSub;
    const int prodField = lines.fieldIndex(QStringLiteral("PROD_ID"));
    const int codeColumn = grid->recordSetModel()->columnOfField(QStringLiteral("TEMPPRODID"));
    if (prodField < 0 || codeColumn < 0 || lines.currentRow() < 0)
        return;
    auto hasProduct = [&](int row) { return !lines.valueAt(row, prodField).toString().isEmpty(); };
    m_replaying = true;
    if (hasProduct(lines.currentRow())) {
        // The next line: the last one when it still waits for its code, else a new one, as Down
        // on the last line adds it.
        if (!grid->commitEditor()) {
            m_replaying = false;
            return;
        }
        const int last = lines.rowCount() - 1;
        grid->setCurrentIndex(grid->model()->index(last, grid->currentIndex().column()));
        if (hasProduct(last)) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            bsSkinDBGrid1KeyPress(&down);
        }
    }
    const int row = lines.currentRow();
    if (row < 0 || hasProduct(row)) {
        m_replaying = false;
        return;
    }
    const QModelIndex target = grid->model()->index(row, codeColumn);
    if (grid->currentIndex() != target) {
        if (!grid->commitEditor()) {
            m_replaying = false;
            return;
        }
        grid->setCurrentIndex(target);
    }
    if (!grid->isEditingCell())
        grid->edit(target);
    if (auto* edit = qobject_cast<QLineEdit*>(grid->cellEditor())) {
        edit->setText(code);
        edit->setModified(true);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        bsSkinDBGrid1KeyPress(&enter);
    }
    m_replaying = false;
}

bool WindowKeys::bsSkinDBGrid1KeyPress(QKeyEvent* event)
{
    DbGrid* grid = m_controls.bsSkinDBGrid1;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    bill::GridKey key = bill::GridKey::Other;
    if (isLineEnd(event))
        key = bill::GridKey::Enter;
    else if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier)
        key = bill::GridKey::Tab;
    else if (event->key() == Qt::Key_Down && mods == Qt::NoModifier)
        key = bill::GridKey::Down;
    else if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier)
        key = bill::GridKey::Insert;
    else if (event->text().isEmpty() || !event->text().at(0).isPrint() ||
             (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return false;  // movement and command keys keep their own meaning

    const bool typed = key == bill::GridKey::Other;
    // A key typed into an open cell is typing, whatever the column.
    if (typed && grid->isEditingCell())
        return false;
    const QModelIndex current = grid->currentIndex();
    const QString column = current.isValid() ? current.data(RecordSetModel::FieldNameRole).toString() : QString();
    bill::GridKeys& keys = m_form.gridKeys();
    const int lastInput = m_form.model().bsSkinComboBox1;
    // A key typed before the last input column opens the cell as usual, and Down short of the
    // last line is the grid's own move.
    if ((typed || key == bill::GridKey::Down) && keys.plannedMove(key, column, lastInput) == bill::GridMove{})
        return false;
    // A code another line already holds may raise that line instead (REPEAT_SCAN_ADDS): the new
    // line goes and the cursor waits on the raised line's quantity, where the clerk may type the
    // count instead, and where the next scan is taken as a scan and starts a new line.
    if ((key == bill::GridKey::Enter || key == bill::GridKey::Tab) && column == QLatin1String("TEMPPRODID")) {
        auto* edit = qobject_cast<QLineEdit*>(grid->cellEditor());
        const QString code = edit ? edit->text() : QString();
        if (const std::optional<QString> line = edit ? m_form.lineEntry().repeatTarget(code) : std::nullopt) {
            grid->discardEditor();
            m_run([&] { m_form.lineEntry().addToRepeatedLine(*line); });
            const int raised = m_form.records().CDS_InstorageSub.currentRow();
            const int qty = grid->recordSetModel()->columnOfField(QStringLiteral("V_QTY"));
            if (raised >= 0 && qty >= 0)
                grid->setCurrentIndex(grid->model()->index(raised, qty));
            return true;
        }
    }
    // What was typed into the cell is handed over first; a refused value keeps the entry there.
    if (!grid->commitEditor())
        return true;
    bill::GridMove move;
    // A refusal (the edit guard while the bill is only viewed) has spoken: the key is used up.
    if (!m_run([&] { move = keys.bsSkinDBGrid1KeyPress(key, column, lastInput); }))
        return true;
    const int row = m_form.records().CDS_InstorageSub.currentRow();
    const int col = move.column.isEmpty() ? grid->currentIndex().column()
                                          : grid->recordSetModel()->columnOfField(move.column);
    if (row < 0 || col < 0)
        return true;
    const QModelIndex target = grid->model()->index(row, col);
    grid->setCurrentIndex(target);
    // A new line's code opens at once, in this same key press: the keys a scanner sends on find
    // it open, with nothing in between that could take them elsewhere.
    if (move.openCell && !grid->isEditingCell())
        grid->edit(target);
    if (move.typeKey) {
        if (QWidget* editor = grid->cellEditor())
            QCoreApplication::sendEvent(editor, event);
    }
    return true;
}

}  // namespace tovra
