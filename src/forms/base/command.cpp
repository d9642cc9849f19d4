#include "forms/base/command.h"

#include <QString>

#include "platform/recordset/errors.h"

namespace tovra {

bool runCommand(Ui& ui, const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const Abort&) {
        // The rule that refused has said why.
    } catch (const UiPortFailure&) {
        throw;  // the port failed, not the command (a scripted run was asked what it did not expect)
    } catch (const std::exception& e) {
        ui.warning(QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace tovra
