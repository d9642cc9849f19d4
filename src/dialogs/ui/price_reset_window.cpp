/*
 * Shows a product line read-only above a set of price boxes and leaves the prices themselves to
 * PriceReset. Typing goes to the logic through setText(), and prices the logic changes come back
 * through textChanged. A confirm starts from the button or from leaving the credit price box, the
 * latter queued until the focus change is over. The logic closes the window by closeRequested,
 * while Esc and the close box go through reject(). open() ties this together: start() fills the
 * boxes, exec() shows them and handOver() gives the price to return.
 */
#include "dialogs/ui/price_reset_window.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "forms/base/command.h"

namespace tovra::dialogs {

// The members are built in the order the class declares them, and each needs the one before: m_ui
// refers to the caller's Ui or else to m_qtUi, and m_logic takes m_ui. A Ui passed in is kept by
// reference, so it must outlive the window.
TFormPriceReSet::TFormPriceReSet(db::Connection& conn, const RightsTable& rights, const QString& formName,
                                 const PriceResetLine& line, Ui* ui, QWidget* parent)
    : QDialog(parent)
    , m_qtUi(this)
    , m_ui(ui ? *ui : m_qtUi)
    , m_logic(conn, m_ui, rights, formName, line)
{
    setObjectName(QStringLiteral("FormPriceReSet"));
    setWindowTitle(QStringLiteral("價格回存"));

    auto* grid = new QGridLayout;
    int row = 0;
    // The row counter also numbers the labels, across both groups: the four read-only lines get 1
    // to 4 and the first price box gets 5.
    auto addRow = [&](const QString& caption, QLineEdit* edit) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("bsSkinStdLabel%1").arg(row + 1));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    };

    const std::pair<const char*, QString> shown[] = {{"商品編號", line.prodId},
                                                     {"商品條碼", line.prodBarcode},
                                                     {"商品名稱", line.prodName},
                                                     {"商品規格", line.prodScale}};
    int n = 0;
    for (const auto& [caption, value] : shown) {
        auto* edit = new QLineEdit(value, this);
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(++n));
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);  // the tab key passes them by
        addRow(QString::fromUtf8(caption), edit);
    }
    // Boxes are added in the order of their Box numbers, so a Box value is also the position in
    // m_boxes. The textChanged handler and the check for the credit box in eventFilter() rely on
    // that.
    for (int b = 0; b < PriceReset::kBoxCount; ++b) {
        auto* edit = new QLineEdit(m_logic.text(PriceReset::Box(b)), this);
        edit->setObjectName(PriceReset::boxName(PriceReset::Box(b)));
        edit->installEventFilter(this);
        // textEdited reports typing only; a price written by the handler below does not come back
        // to the logic as input.
        connect(edit, &QLineEdit::textEdited, this,
                [this, b](const QString& text) { run([&] { m_logic.setText(PriceReset::Box(b), text); }); });
        m_boxes << edit;
        addRow(PriceReset::caption(PriceReset::Box(b)), edit);
    }
    connect(&m_logic, &PriceReset::textChanged, this, [this](int box, const QString& text) {
        // value() gives null for a number without a box. An equal text is not set again, as
        // setText would move the cursor to the end while the clerk types.
        QLineEdit* edit = m_boxes.value(box);
        if (edit && edit->text() != text)
            edit->setText(text);
    });

    auto* confirmButton = new QPushButton(QStringLiteral("異動確認"), this);
    confirmButton->setObjectName(QStringLiteral("bsSkinButton1"));
    auto* giveUpButton = new QPushButton(QStringLiteral("放棄"), this);
    giveUpButton->setObjectName(QStringLiteral("bsSkinButton2"));
    // Enter in a box moves on; it must never press a button the clerk did not reach.
    for (QPushButton* b : {confirmButton, giveUpButton})
        b->setAutoDefault(false);
    connect(confirmButton, &QPushButton::clicked, this, [this] {
        if (m_confirmQueued)
            return;  // the click left the credit price box, which confirms already
        run([this] { m_logic.confirm(); });
    });
    connect(giveUpButton, &QPushButton::clicked, this, [this] { m_logic.giveUp(); });
    // open() ignores the result code, so Accepted says nothing about whether a price was
    // confirmed.
    connect(&m_logic, &PriceReset::closeRequested, this, [this] { done(QDialog::Accepted); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirmButton);
    buttons->addWidget(giveUpButton);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    // Seven controls are linked in six pairs, from the first price box to the give-up button.
    // Enter and Esc in a price box follow this chain as well, through focusNextPrevChild().
    QWidget* order[] = {m_boxes[0], m_boxes[1], m_boxes[2], m_boxes[3], m_boxes[4], confirmButton, giveUpButton};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    m_boxes[0]->setFocus();
}

double TFormPriceReSet::open(QWidget* parent, db::Connection& conn, const RightsTable& rights, const QString& formName,
                             const PriceResetLine& line, Ui* ui)
{
    TFormPriceReSet dialog(conn, rights, formName, line, ui, parent);
    // When the prices cannot be read the window is not shown, but handOver() is still asked, while
    // the dialog and its logic exist.
    if (dialog.start())
        dialog.exec();
    return dialog.logic().handOver();
}

bool TFormPriceReSet::start()
{
    return run([this] { m_logic.show(); });
}

// The answer of runCommand is passed on because start() needs it to decide about showing the
// window.
bool TFormPriceReSet::run(const std::function<void()>& command) { return runCommand(m_ui, command); }

// QDialog sends Esc and the close box here, so the logic hears of the cancel before the window
// closes. Esc in a price box does not arrive, as eventFilter() uses it to step back.
void TFormPriceReSet::reject()
{
    m_logic.giveUp();
    QDialog::reject();
}

bool TFormPriceReSet::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || !m_boxes.contains(edit))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // Enter moves forward and Esc back. The focus moves with a tab reason, so leaving the
            // credit price box by either key also counts as leaving it in the branch below.
            focusNextPrevChild(key != Qt::Key_Escape);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && edit == m_boxes[PriceReset::Credit]) {
        // Leaving the credit price box for another control confirms; a box over the window or
        // a window change takes the focus away without moving it inside the dialog.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The last two checks keep a second confirm from being queued while one waits, and keep a
        // logic that has already closed from being confirmed by the focus loss of the closing
        // window.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_confirmQueued &&
            !m_logic.isClosed()) {
            // After the focus has settled: a question asked inside the focus change itself
            // would run a modal loop in the middle of it.
            m_confirmQueued = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the confirm runs, so that leaving the box again can queue a new
                // one, for instance after a refusal.
                m_confirmQueued = false;
                run([this] { m_logic.confirm(); });
            });
        }
    }
    // The focus event is passed on, because the line edit still has to do its own work on losing
    // the focus.
    return QDialog::eventFilter(watched, event);
}

}  // namespace tovra::dialogs
