#include "platform/widgets/qt_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QVBoxLayout>

#include "platform/os/diagnostics_log.h"
#include "platform/widgets/keyboard_focus.h"
#include "platform/widgets/scan_burst.h"

namespace tovra {

namespace {

// A modal box takes the keyboard; when it goes, the window system hands the focus back as it
// likes (without a window manager: to nobody), and the owner's function keys would be dead
// until a click. The focus goes back to where it was in the owner, and the owner's window is
// made active again.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* owner) : m_owner(owner), m_focus(QApplication::focusWidget()) { }
    ~FocusReturn()
    {
        if (!m_owner || !m_owner->isVisible())
            return;
        if (m_focus && m_focus->isVisible() && (m_focus == m_owner || m_owner->isAncestorOf(m_focus)))
            m_focus->setFocus(Qt::ActiveWindowFocusReason);
        takeKeyboardFocus(m_owner);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_focus;
};

// While a question is open, a scanner's burst must not answer it with the Enter it ends with:
// a key that follows the one before (or the box's showing) as fast as only a scanner sends
// keys is no answer, and a digit never is. Only a deliberate key reaches the box.
class BurstGuard : public QObject {
public:
    BurstGuard(QWidget* box, qint64 maxGapMs) : m_box(box), m_maxGapMs(maxGapMs)
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~BurstGuard() override { qApp->removeEventFilter(this); }
    BurstGuard(const BurstGuard&) = delete;
    BurstGuard& operator=(const BurstGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        // Only where the key starts: one a button leaves travels on to its parents, and was
        // judged already.
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w != QApplication::focusWidget() || (w != m_box && !m_box->isAncestorOf(w)))
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const qint64 now = m_clock.elapsed();
        const bool fast = now - m_lastMs <= m_maxGapMs;
        if (event->type() == QEvent::KeyPress)
            m_lastMs = now;
        return fast || (key->text().size() == 1 && key->text().at(0).isDigit());
    }

private:
    QWidget* m_box;
    qint64 m_maxGapMs;
    QElapsedTimer m_clock;
    qint64 m_lastMs = 0;
};

}  // namespace

QString qtInputMask(const QString& erpMask)
{
    if (erpMask.isEmpty())
        return {};
    const QStringList parts = erpMask.split(QLatin1Char(';'));
    QString body = parts.value(0);
    const QString blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2].left(1) : QStringLiteral("_");
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        switch (c.unicode()) {
        case '!':  // trims leading blanks in the ERP; Qt trims nothing, so it has no counterpart
            break;
        case '0':
            out += QLatin1Char('9');
            break;
        case '9':
            out += QLatin1Char('0');
            break;
        case 'L':
            out += QLatin1Char('A');
            break;
        case 'l':
            out += QLatin1Char('a');
            break;
        case 'A':
            out += QLatin1Char('N');
            break;
        case 'a':
            out += QLatin1Char('n');
            break;
        case 'C':
            out += QLatin1Char('X');
            break;
        case 'c':
            out += QLatin1Char('x');
            break;
        case '\\':
            if (i + 1 < body.size())
                out += QLatin1Char('\\') + body[++i];
            break;
        default:
            if (QStringLiteral("AaNnXx90Dd#HhBb><!\\").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + blank;
}

QtUi::QtUi(QWidget* owner, std::function<QWidget*(const QString&)> focusResolver)
    : m_owner(owner)
    , m_resolve(std::move(focusResolver))
{
}

QString QtUi::title() const { return m_owner ? m_owner->window()->windowTitle() : QString(); }

// While a box is open it is listed, so that answerNothingMore can end it.
class QtUi::OpenBox {
public:
    OpenBox(QtUi& ui, QDialog& box) : m_ui(ui), m_box(&box) { m_ui.m_open.append(m_box); }
    ~OpenBox() { m_ui.m_open.removeOne(m_box); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;

private:
    QtUi& m_ui;
    QPointer<QDialog> m_box;
};

int QtUi::exec(QDialog& box)
{
    if (m_answersNothing)
        return QDialog::Rejected;
    OpenBox open(*this, box);
    return box.exec();
}

void QtUi::answerNothingMore()
{
    m_answersNothing = true;
    // Each box's loop ends once control is back in it; the code that opened the box goes on
    // from there.
    const QList<QPointer<QDialog>> open = m_open;
    for (const QPointer<QDialog>& box : open)
        if (box)
            box->reject();
    if (m_progress)
        m_progress->cancel();
}

// Every box the clerk sees is written to the administrator's log too, with the engine's codes
// of the error it reports: the clerk's description of a box is often all there is otherwise.
// One that was no longer shown says so.
void QtUi::showBox(int icon, const char* kind, const QString& text)
{
    if (m_answersNothing) {
        diagnostics::logMessageBox(QByteArray(kind).append(", not shown: the window was closing").constData(), text);
        return;
    }
    diagnostics::logMessageBox(kind, text);
    FocusReturn back(m_owner);
    QMessageBox box(QMessageBox::Icon(icon), title(), text, QMessageBox::Ok, m_owner);
    exec(box);
}

void QtUi::warning(const QString& text) { showBox(QMessageBox::Warning, "warning", text); }

void QtUi::information(const QString& text) { showBox(QMessageBox::Information, "information", text); }

void QtUi::message(const QString& text) { showBox(QMessageBox::NoIcon, "message", text); }

// A Yes/No question; Escape, closing the box and the window's end answer No.
bool QtUi::ask(const QString& text, int byEnter)
{
    bool yes = false;
    if (!m_answersNothing) {
        FocusReturn back(m_owner);
        QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No, m_owner);
        box.setDefaultButton(QMessageBox::StandardButton(byEnter));
        box.setEscapeButton(QMessageBox::No);
        BurstGuard guard(&box, m_scanGapMs);
        yes = exec(box) == QMessageBox::Yes && !m_answersNothing;
    }
    const char* said = yes ? "question, answered Yes" : "question, answered No";
    diagnostics::logMessageBox(
        m_answersNothing ? "question, not shown or ended: the window was closing; answered No" : said, text);
    return yes;
}

bool QtUi::confirm(const QString& text) { return ask(text, QMessageBox::Yes); }

bool QtUi::confirmGivingUp(const QString& text) { return ask(text, QMessageBox::No); }

std::optional<QString> QtUi::prompt(const QString& caption, const QString& label, const QString& initial,
                                    const QString& mask)
{
    if (m_answersNothing)
        return std::nullopt;
    FocusReturn back(m_owner);
    QDialog dialog(m_owner);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("promptEdit"));
    if (!mask.isEmpty())
        edit->setInputMask(qtInputMask(mask));
    edit->setText(initial);
    edit->selectAll();
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (exec(dialog) != QDialog::Accepted || m_answersNothing)
        return std::nullopt;
    return edit->text();
}

std::optional<QString> QtUi::passwordPrompt(const QString& caption, const QString& label)
{
    if (m_answersNothing)
        return std::nullopt;
    FocusReturn back(m_owner);
    QDialog dialog(m_owner);
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("promptEdit"));
    // Shown as dots, never copied out or dragged away, and kept out of input-method history.
    edit->setEchoMode(QLineEdit::Password);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    const bool accepted = exec(dialog) == QDialog::Accepted && !m_answersNothing;
    const QString text = edit->text();
    edit->clear();
    if (!accepted)
        return std::nullopt;
    return text;
}

void QtUi::setBusy(bool busy)
{
    if (busy) {
        if (m_busyDepth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busyDepth > 0 && --m_busyDepth == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void QtUi::focus(const QString& controlName)
{
    QWidget* target = m_resolve ? m_resolve(controlName) : nullptr;
    if (!target && m_owner)
        target = m_owner->findChild<QWidget*>(controlName);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void QtUi::setClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

void QtUi::injectLeftArrow()
{
    // Posted, not sent: it is handled after the key in progress, as a key the clerk pressed.
    if (QWidget* target = QApplication::focusWidget()) {
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier));
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier));
    }
}

// ---- progress of a long step

QtUi::~QtUi() = default;

bool QtUi::progress(const QString& label, int done, int total)
{
    // A step under way when the window went stops at its next row.
    if (m_answersNothing) {
        m_progress.reset();
        return false;
    }
    if (done >= total) {
        const bool cancelled = m_progress && m_progress->wasCanceled();
        m_progress.reset();
        return !cancelled;
    }
    if (!m_progress) {
        m_progress = std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, total, m_owner.data());
        m_progress->setWindowTitle(title());
        m_progress->setWindowModality(Qt::WindowModal);
        // A short step is over before the box would be read.
        m_progress->setMinimumDuration(400);
        m_progressShownAt = 0;
    }
    // The box and its cancel button are served a few times a second, not on every row: a
    // repaint for each of 10,000 rows would cost more than the rows. setValue lets the modal
    // box take its events, the press of its cancel button among them.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_progressShownAt >= 100 || done == 0) {
        m_progressShownAt = now;
        m_progress->setLabelText(label);
        m_progress->setMaximum(total);
        m_progress->setValue(done);
        // The window went while the box let events in: the box goes here, in the step's own
        // code, and the step stops.
        if (m_answersNothing) {
            m_progress.reset();
            return false;
        }
    }
    return !m_progress->wasCanceled();
}

}  // namespace tovra
