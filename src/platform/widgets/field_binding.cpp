#include "platform/widgets/field_binding.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace tovra {

CommandRunner silentRunner()
{
    return [](const std::function<void()>& command) {
        try {
            command();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
}

FieldBinding::FieldBinding(RecordSet& recordSet, QString fieldName, CommandRunner run)
    : m_rs(&recordSet)
    , m_fieldName(std::move(fieldName))
    , m_run(run ? std::move(run) : silentRunner())
{
    m_rs->addObserver(this);
}

FieldBinding::~FieldBinding()
{
    if (m_rs)
        m_rs->removeObserver(this);
}

Field* FieldBinding::field() const { return m_rs && m_rs->isActive() ? m_rs->findField(m_fieldName) : nullptr; }

QVariant FieldBinding::storedValue() const
{
    Field* f = field();
    return f && hasRecord() ? f->value() : QVariant();
}

QString FieldBinding::storedText() const
{
    Field* f = field();
    return f && hasRecord() ? f->asString() : QString();
}

FieldBinding* FieldBinding::of(QWidget* widget)
{
    for (int up = 0; widget && up < 3; ++up, widget = widget->parentWidget())
        if (auto* b = dynamic_cast<FieldBinding*>(widget))
            return b;
    return nullptr;
}

bool FieldBinding::handsOver(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut: {
        // Focus leaving for a pop-up (the combo's own list, a context menu) or for another
        // window (a message box) is not the clerk leaving the control.
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
        return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    default:
        return false;
    }
}

void FieldBinding::setBindingReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    applyReadOnly(readOnly);
}

bool FieldBinding::startEdit()
{
    if (!m_rs || !m_rs->isActive())
        return false;
    if (m_rs->isEditing())
        return true;
    m_starting = true;
    const bool ok = m_run([this] { m_rs->edit(); });
    m_starting = false;
    return ok && m_rs->isEditing();
}

bool FieldBinding::assign(const QVariant& value, int* refusedFrom, int* refusedLength)
{
    return m_run([&] {
        try {
            m_rs->fieldByName(m_fieldName).setValue(value, ChangeOrigin::User);
        } catch (const TextRefused& e) {
            if (refusedFrom && refusedLength) {
                *refusedFrom = e.from();
                *refusedLength = e.length();
            }
            throw;  // the runner shows why
        }
    });
}

void FieldBinding::clerkTyped()
{
    if (m_readOnly || isShowing())
        return;
    m_dirty = true;
    if (!startEdit()) {
        m_dirty = false;
        redraw(true);
    }
}

bool FieldBinding::commit()
{
    if (!m_dirty)
        return true;
    // Cleared first: a message box of a refusing rule takes the focus away, and that must not
    // hand the same text over a second time.
    m_dirty = false;
    bool ok = false;
    int refusedFrom = -1, refusedLength = 0;
    if (field() && m_rs->isEditing())
        ok = assign(typedValue(), &refusedFrom, &refusedLength);
    // Throwing away a whole note for one character would make the clerk type it all again: the
    // text stays, still the clerk's, and is handed over again when mended.
    // Marked first: taking the focus back must not redraw the stored value over it.
    if (!ok && refusedFrom >= 0 && m_rs && m_rs->isEditing()) {
        m_dirty = true;
        if (keepRefusedText(refusedFrom, refusedLength))
            return false;
    }
    redraw(true);
    return ok;
}

bool FieldBinding::assignNow(const QVariant& value)
{
    if (isShowing())
        return false;
    if (m_readOnly) {
        redraw(true);  // a click that got through changes nothing
        return false;
    }
    const bool ok = startEdit() && assign(value);
    m_dirty = false;
    redraw(true);
    return ok;
}

void FieldBinding::redraw(bool force)
{
    if (m_starting || (m_dirty && !force))
        return;
    m_dirty = false;
    ++m_showing;
    showStored();
    --m_showing;
}

void FieldBinding::valueChanged(int row, int fieldIndex, ChangeOrigin)
{
    if (!m_rs || row != m_rs->currentRow())
        return;
    Field* f = field();
    if (f && f->index() == fieldIndex)
        redraw(true);
}

void FieldBinding::rowChanged(int row)
{
    if (m_rs && row == m_rs->currentRow())
        redraw(true);
}

void FieldBinding::stateChanged(DataSetState state)
{
    // Entering edit keeps what the clerk is typing; leaving it (post, cancel, close) shows the
    // stored record.
    redraw(state != DataSetState::Edit && state != DataSetState::Insert);
}

void FieldBinding::currentRowChanged(int) { redraw(true); }

void FieldBinding::recordSetDestroyed()
{
    m_rs = nullptr;
    m_dirty = false;
}

}  // namespace tovra
