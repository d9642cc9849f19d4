#pragma once
// The line grid's unit menu PopupUnit: three items (N11, N21, N31) captioned with the base unit,
// the pack-1 unit and the pack-2 unit of the current line's product. Choosing one sets the
// line's unit, which reprices the line through the unit rule.
#include <QString>
#include <array>

#include "platform/recordset/record_set.h"

namespace tovra::bill {

class CommandTable;

class UnitMenu {
public:
    // The item names, in menu order.
    static constexpr std::array<const char*, 3> kItems{"N11", "N21", "N31"};

    // lines must outlive this object.
    explicit UnitMenu(RecordSet& lines);

    // Captions: the base unit, the pack-1 unit and the pack-2 unit of the current line's product.
    void setPopupUnitCaptions(const QString& unitName, const QString& pack1, const QString& pack2);
    // From the current line's UNITNAME, PACK1_NAME and PACK2_NAME (the grid's unit button).
    void setPopupUnitFromLine();
    const std::array<QString, 3>& popupUnitCaptions() const { return m_captions; }
    // An item without a caption (a product without that pack) is not offered.
    bool popupUnitItemEnabled(int index) const;
    // Puts the line into editing (the lines' edit guard applies) and assigns V_UNIT the item's
    // caption, which reprices the line. An item without a caption does nothing.
    void choosePopupUnit(int index);
    void N11Click() { choosePopupUnit(0); }
    void N21Click() { choosePopupUnit(1); }
    void N31Click() { choosePopupUnit(2); }

    // N11, N21 and N31, each enabled while its item has a caption.
    void registerCommands(CommandTable& commands);

private:
    RecordSet& m_lines;
    Field& m_unitName;
    Field& m_pack1Name;
    Field& m_pack2Name;
    Field& m_vUnit;
    std::array<QString, 3> m_captions;
};

}  // namespace tovra::bill
