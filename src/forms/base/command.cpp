#include "forms/base/command.h"

#include <QString>

#include "platform/os/scripted_ui.h"
#include "platform/recordset/errors.h"

namespace tovra {

bool runCommand(Ui& ui, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const Abort&) {
        // The rule that refused has said why.
    } catch (const UnexpectedQuestion&) {
        throw;  // a scripted run asked something it did not expect: that is the scenario's fault
    } catch (const std::exception& e) {
        ui.warning(QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace tovra
