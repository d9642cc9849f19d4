/*
 * Ties a check box to one field: a click writes one of two texts at once through assignNow, and a
 * redraw compares the stored text with the checked one.
 */
#include "platform/widgets/db_check_box.h"

#include <utility>

namespace tovra {

DbCheckBox::DbCheckBox(RecordSet& rs, const QString& fieldName, CommandRunner run, const QString& caption,
                       QString checkedValue, QString uncheckedValue, QWidget* parent)
    : QCheckBox(caption, parent)
    , FieldBinding(rs, fieldName, std::move(run))
    , m_checked(std::move(checkedValue))
    , m_unchecked(std::move(uncheckedValue))
{
    // setChecked in showStored does not emit clicked, so a redraw never writes back.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { assignNow(on ? m_checked : m_unchecked); });
    redraw(true);
}

// Over no record the box is unchecked, even when its checked text is empty.
void DbCheckBox::showStored() { setChecked(hasRecord() && field() && storedText() == m_checked); }

void DbCheckBox::applyReadOnly(bool readOnly)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

}  // namespace tovra
