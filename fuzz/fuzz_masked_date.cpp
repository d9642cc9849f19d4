// Any text as a masked date entry (and as a whole number / real): either a date or the
// invalid-date error; a date read must write and read back as the same date.
#include "platform/files/errors.h"
#include "platform/files/texts.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tovra::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QDate d = readMaskedDate(text);
        if (!d.isValid())
            std::abort();
        const QString written = formatDate(d);
        if (readMaskedDate(written) != d || strToDate(written) != d)
            std::abort();
    } catch (const ConvertError& e) {
        if (!e.message().endsWith(QLatin1String("is not a valid date")))
            std::abort();
    }

    const int a = strToIntDef(text, 1);
    const int b = strToIntDef(text, 2);
    if (a != b && !(a == 1 && b == 2))
        std::abort();  // the default shows only for texts that are no number
    try {
        (void)strToFloat(text);
    } catch (const ConvertError&) {
    }
    if (size >= sizeof(double)) {
        double v;
        std::memcpy(&v, data, sizeof v);
        if (std::isfinite(v) && strToFloat(floatToStrExact(v)) != v)
            std::abort();
        if (std::isfinite(v))
            (void)floatToStr(v);
    }
    return 0;
}
