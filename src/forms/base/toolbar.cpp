#include "forms/base/toolbar.h"

#include <stdexcept>

namespace tovra {

const std::array<ToolButtonInfo, 13>& toolButtons()
{
    static const std::array<ToolButtonInfo, 13> buttons{{
        {ToolButton::New, "dbSBtnNew1", "新增F5", "Insert", "S_INSERT", 5, "ActionNew", true},
        {ToolButton::Delete, "dbSBtnDelete1", "刪除F6", "Delete", "S_DELETE", 6, "ActionDelete", true},
        {ToolButton::Edit, "dbSBtnEdit", "修改F7", "Edit", "S_EDIT", 7, "ActionEdit", true},
        {ToolButton::Save, "dbSBtnSave", "儲存F8", "Post", "S_POST", 8, "ActionPost", true},
        {ToolButton::Cancel, "dbSBtnCancel", "還原F9", "Cancel", "", 9, "ActionCancel", true},
        {ToolButton::Refresh, "dbSBtnRefresh", "更新", "", "", 0, "", true},
        {ToolButton::First, "dbSBtnFirst", "首筆", "首筆記錄", "S_BROWSE", 0, "", true},
        {ToolButton::Prior, "dbSBtnPrior", "前筆", "前筆記錄", "S_BROWSE", 0, "", true},
        {ToolButton::Next, "dbSBtnNext", "次筆", "次筆記錄", "S_BROWSE", 0, "", true},
        {ToolButton::Last, "dbSBtnLast", "末筆", "末筆記錄", "S_BROWSE", 0, "", true},
        {ToolButton::Search, "SpeedButton1", "查詢F1", "", "S_BROWSE", 1, "ActionSearch", false},
        {ToolButton::Print, "SpeedButton2", "列印F2", "", "S_PRINT", 2, "ActionPrint", false},
        {ToolButton::Close, "SpeedButtonN", "關閉", "", "", 0, "", false},
    }};
    return buttons;
}

const ToolButtonInfo& toolButton(ToolButton id)
{
    for (const auto& b : toolButtons())
        if (b.id == id)
            return b;
    throw std::logic_error("unknown tool button");
}

const ToolButtonInfo* toolButtonForKey(int functionKey)
{
    for (const auto& b : toolButtons())
        if (b.functionKey == functionKey && functionKey != 0)
            return &b;
    return nullptr;
}

bool toolButtonEnabled(ToolButton id, const DataSourceView& v)
{
    switch (id) {
    case ToolButton::Search:
    case ToolButton::Print:
    case ToolButton::Close:
        return true;
    default:
        break;
    }
    if (!v.active)
        return false;
    switch (id) {
    case ToolButton::New:
        return !v.readOnly && !v.editing;
    case ToolButton::Delete:
    case ToolButton::Edit:
        return !v.readOnly && !v.editing && !v.empty;
    case ToolButton::Save:
    case ToolButton::Cancel:
        return v.editing;
    case ToolButton::Refresh:
        return !v.editing;
    case ToolButton::First:
    case ToolButton::Prior:
        return !v.atFirst && !v.editing && !v.empty;
    case ToolButton::Next:
    case ToolButton::Last:
        return !v.atLast && !v.editing && !v.empty;
    default:
        return true;
    }
}

QString stateLineText(DataSourceState state)
{
    switch (state) {
    case DataSourceState::Browse:
        return QStringLiteral("資料檢視狀態...");
    case DataSourceState::Edit:
        return QStringLiteral("資料編輯狀態...");
    case DataSourceState::Insert:
        return QStringLiteral("資料新增狀態...");
    default:
        return {};
    }
}

}  // namespace tovra
