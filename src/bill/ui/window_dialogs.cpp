#include "bill/ui/window_dialogs.h"

#include "dialogs/ui/lookup_dialog_window.h"
#include "dialogs/ui/multi_lookup_dialog_window.h"

namespace tovra {

bool WindowDialogs::showLookup(dialogs::LookupDialog& dialog)
{
    dialogs::TFrmgetdata window(dialog, m_owner);
    return window.execute();
}

bool WindowDialogs::showProductPicker(dialogs::MultiLookupDialog& dialog)
{
    dialogs::TFrmgetdataMuti window(dialog, m_owner);
    return window.execute();
}

}  // namespace tovra
