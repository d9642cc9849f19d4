/*
 * Each method checks the refusal flag before it touches the owner, then runs its window and passes
 * any result straight back.
 */
#include "bill/ui/window_dialogs.h"

#include "dialogs/ui/lookup_dialog_window.h"
#include "dialogs/ui/multi_lookup_dialog_window.h"
#include "dialogs/ui/price_reset_window.h"
#include "dialogs/ui/purchase_history_window.h"

namespace tovra {

bool WindowDialogs::showLookup(dialogs::LookupDialog& dialog)
{
    if (m_refused)
        return m_none.showLookup(dialog);
    // The window ends with this call, so beyond the bool only the caller's own dialog object can
    // carry anything back.
    dialogs::TFrmgetdata window(dialog, m_owner);
    return window.execute();
}

bool WindowDialogs::showProductPicker(dialogs::MultiLookupDialog& dialog)
{
    if (m_refused)
        return m_none.showProductPicker(dialog);
    dialogs::TFrmgetdataMuti window(dialog, m_owner);
    return window.execute();
}

double WindowDialogs::showPriceReset(db::Connection& conn, const RightsTable& rights, const QString& formName,
                                     const dialogs::PriceResetLine& line)
{
    if (m_refused)
        return m_none.showPriceReset(conn, rights, formName, line);
    // m_ui is read at each call, so setUi takes effect from the next dialog on.
    return dialogs::TFormPriceReSet::open(m_owner, conn, rights, formName, line, m_ui);
}

void WindowDialogs::showPurchaseHistory(db::Connection& conn, const dialogs::PurchaseHistoryRequest& request)
{
    if (m_refused)
        return;
    dialogs::TFormStoryIn::open(m_owner, conn, request, m_ui);
}

}  // namespace tovra
