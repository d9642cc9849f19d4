// Any bytes as an INI file: reading never fails except with a clear error, and writing
// a key makes it read back as written.
#include "platform/files/errors.h"
#include "platform/files/ini_file.h"

#include <cstdint>
#include <cstdlib>

using namespace tovra::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    IniFile ini;
    ini.loadFromBytes(bytes, QStringLiteral("fuzz.ini"));
    if (ini.toBytes() != bytes)
        std::abort();  // an untouched file must write back byte for byte
    const QString sections[] = {QStringLiteral("privite"), QStringLiteral("FormTovraBill"), QStringLiteral("台北")};
    const QString keys[] = {QStringLiteral("userid"), QStringLiteral("PID_CLASS"), QStringLiteral("acc_check")};
    for (const QString& s : sections)
        for (const QString& k : keys) {
            try {
                (void)ini.value(s, k, QStringLiteral("d"));
                (void)ini.intValue(s, k, 7);
                (void)ini.boolValue(s, k, true);
            } catch (const EncodingError&) {
                // invalid Big5 in the value: reported, not mangled
            }
        }

    const qsizetype before = ini.toBytes().size();
    ini.setValue(QStringLiteral("privite"), QStringLiteral("userid"), QStringLiteral("王A001"));
    ini.setBool(QStringLiteral("FormTovraBill"), QStringLiteral("acc_check"), true);
    if (ini.value(QStringLiteral("PRIVITE"), QStringLiteral("USERID")) != QStringLiteral("王A001"))
        std::abort();
    if (!ini.boolValue(QStringLiteral("formtovrabill"), QStringLiteral("ACC_CHECK"), false))
        std::abort();
    IniFile again;
    again.loadFromBytes(ini.toBytes());
    if (again.value(QStringLiteral("privite"), QStringLiteral("userid")) != QStringLiteral("王A001"))
        std::abort();
    (void)before;
    return 0;
}
