#pragma once
// The texts Qt itself shows (the buttons of message boxes and dialogs, the print preview's
// tools) in Traditional Chinese, as the ERP's programs show them to the clerk.

namespace tovra::demo {

// Installs Qt's own zh_TW translations into the running application, once; false when they
// are not installed on this machine (the texts then stay Qt's English).
bool installQtTranslations();

}  // namespace tovra::demo
