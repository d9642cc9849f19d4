// The library's four exports, as the host ERP calls them. Everything else is hidden.
#include <QCoreApplication>
#include <QDir>
#include <QWidget>
#include <cstdint>

#include "bill/ui/form_tovra_bill.h"
#include "plugin/host_link.h"

#define TOVRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

QString hostFolder() { return QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/'); }

tovra::plugin::HostLink& link()
{
    // One host link per loaded library.
    static tovra::plugin::HostLink instance(
        [](QWidget* parent) { return new tovra::TFormTovraBill(hostFolder(), parent); });
    return instance;
}

}  // namespace

TOVRA_EXPORT int32_t ActiveForm()
{
    link().activeForm();
    return 0;
}

TOVRA_EXPORT int32_t CloseForm()
{
    link().closeForm();
    return 0;
}

// Arguments 2 and 3 are length-prefixed short strings and argument 7 a value; all are ignored.
TOVRA_EXPORT void* ShowMdiForm(void* application, const unsigned char* /*text1*/, const unsigned char* /*text2*/,
                               void (*hostCloseNotify)(int32_t), int32_t hostTag, void* screen, int32_t /*unused*/)
{
    return link().showMdiForm(static_cast<QObject*>(application), hostCloseNotify, hostTag,
                              static_cast<QWidget*>(screen));
}

TOVRA_EXPORT int32_t ShowForm() { return link().showForm() ? -1 : 0; }
