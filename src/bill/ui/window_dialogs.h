#pragma once
// The bill's dialogs shown as windows over the bill window, modal, each made for one use.
#include "bill/dialog_port.h"

class QWidget;

namespace tovra {

class WindowDialogs : public bill::DialogPort {
public:
    explicit WindowDialogs(QWidget* owner) : m_owner(owner) {}
    bool showLookup(dialogs::LookupDialog& dialog) override;
    bool showProductPicker(dialogs::MultiLookupDialog& dialog) override;

private:
    QWidget* m_owner;
};

}  // namespace tovra
