#pragma once
// The record toolbar of the data-entry windows: its buttons, what each needs, when each is enabled.
#include <QString>
#include <array>

namespace tovra {

enum class ToolButton { New, Delete, Edit, Save, Cancel, Refresh, First, Prior, Next, Last, Search, Print, Close };

struct ToolButtonInfo {
    ToolButton id;
    const char* objectName;
    const char* caption;  // UTF-8
    const char* hint;
    const char* right;  // the Power.dat column checked first, or "" for none
    int functionKey;  // 1..12 for F1..F12, 0 for none
    const char* actionName;  // the shortcut's action, or ""
    bool recordButton;  // acts on the data source's record set
};

const std::array<ToolButtonInfo, 13>& toolButtons();
const ToolButtonInfo& toolButton(ToolButton id);
const ToolButtonInfo* toolButtonForKey(int functionKey);

// What the enabled rules look at.
struct DataSourceView {
    bool active = false;  // the record set is open
    bool readOnly = false;
    bool editing = false;  // editing an existing record or adding one
    bool empty = true;
    bool atFirst = true;  // bof
    bool atLast = true;  // eof
};

bool toolButtonEnabled(ToolButton id, const DataSourceView& view);

enum class DataSourceState { Inactive, Browse, Edit, Insert, Other };
// The state line's text, or a null string where the line stays as it was.
QString stateLineText(DataSourceState state);

}  // namespace tovra
