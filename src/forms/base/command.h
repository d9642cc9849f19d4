#pragma once
// The boundary between the event loop and the logic: every command a clerk starts runs through
// here. A silent abort ends the command without a word; any other error shows its own text.
#include <functional>

#include "platform/os/ui_port.h"

namespace tovra {

// Returns true when the command ran to its end.
bool runCommand(Ui& ui, const std::function<void()>& command);

}  // namespace tovra
