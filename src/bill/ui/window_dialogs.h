#pragma once
// The bill's dialogs shown as windows over the bill window, modal, each made for one use.
#include "bill/dialog_port.h"

class QWidget;

namespace tovra {

class WindowDialogs : public bill::DialogPort {
public:
    explicit WindowDialogs(QWidget* owner) : m_owner(owner) { }
    bool showLookup(dialogs::LookupDialog& dialog) override;
    bool showProductPicker(dialogs::MultiLookupDialog& dialog) override;
    double showPriceReset(db::Connection& conn, const RightsTable& rights, const QString& formName,
                          const dialogs::PriceResetLine& line) override;
    void showPurchaseHistory(db::Connection& conn, const dialogs::PurchaseHistoryRequest& request) override;
    // Where the dialogs that take one put their messages (a scripted run); none: boxes.
    void setUi(Ui* ui) { m_ui = ui; }
    // The window is going: every later dialog is answered at once as if cancelled, unseen.
    void refuseAll() { m_refused = true; }

private:
    QWidget* m_owner;
    Ui* m_ui = nullptr;
    bool m_refused = false;
    bill::NoDialogs m_none;
};

}  // namespace tovra
