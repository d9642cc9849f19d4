#include "platform/os/ui_port.h"

namespace tovra {

// Out of line, so that the port's vtable and the failure's type information have one home.
Ui::~Ui() = default;
UiPortFailure::~UiPortFailure() = default;

std::optional<QString> Ui::passwordPrompt(const QString&, const QString&) { return std::nullopt; }

bool Ui::progress(const QString&, int, int) { return true; }

}  // namespace tovra
