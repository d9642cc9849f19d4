/*
 * Holds the three captions of the unit popup as a copy, taken from the current line or handed in
 * by a caller, and turns a pick into an edit of the line's V_UNIT. The captions do not follow the
 * line: once another line is current they must be set again before a pick.
 */
#include "bill/unit_menu.h"

#include "bill/bill_fields.h"
#include "bill/command_table.h"

namespace tovra::bill {

UnitMenu::UnitMenu(RecordSet& lines)
    : m_lines(lines)
    , m_unitName(lines.field(lf::UNITNAME))
    , m_pack1Name(lines.field(lf::PACK1_NAME))
    , m_pack2Name(lines.field(lf::PACK2_NAME))
    , m_vUnit(lines.field(lf::V_UNIT))
{
}

void UnitMenu::setPopupUnitCaptions(const QString& unitName, const QString& pack1, const QString& pack2)
{
    m_captions = {unitName, pack1, pack2};
}

void UnitMenu::setPopupUnitFromLine()
{
    if (!m_lines.isActive() || m_lines.isEmpty()) {
        m_captions = {};
        return;
    }
    setPopupUnitCaptions(m_unitName.asString(), m_pack1Name.asString(), m_pack2Name.asString());
}

bool UnitMenu::popupUnitItemEnabled(int index) const
{
    // The range is tested first, so a negative index never reaches the size_t cast, where -1 would
    // become a huge subscript.
    return index >= 0 && index < int(m_captions.size()) && !m_captions[size_t(index)].isEmpty();
}

void UnitMenu::choosePopupUnit(int index)
{
    if (!popupUnitItemEnabled(index))
        return;
    m_lines.edit();
    m_vUnit.setValue(m_captions[size_t(index)], ChangeOrigin::User);
}

void UnitMenu::registerCommands(CommandTable& commands)
{
    for (int i = 0; i < int(kItems.size()); ++i)
        commands.add(
            QString::fromLatin1(kItems[size_t(i)]), [this, i] { choosePopupUnit(i); },
            [this, i] { return popupUnitItemEnabled(i); });
}

}  // namespace tovra::bill
