// Any bytes as a host folder's dbconnections.ini: reading either gives a connection or refuses
// with the connection file's own error, and a connection written into a file it read reads
// back as written.
#include "platform/db/connection_params.h"

#include <cstdint>
#include <cstdlib>

using namespace tovra::db;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = QStringLiteral("/host/dbconnections.ini");
    try {
        const ConnectionParams read = parseConnectionFile(bytes, path);
        if (read.database.isEmpty())
            std::abort();  // a connection without a database is refused, never returned
    } catch (const ConnectionFileError&) {
        return 0;
    }
    const ConnectionParams shop{QStringLiteral("dbserver/3050:/srv/店.fdb"), QStringLiteral("TOVRA"),
                                QStringLiteral("x7;#=[p]")};
    QByteArray written;
    try {
        written = connectionFileBytes(bytes, shop);
    } catch (const ConnectionFileError&) {
        std::abort();  // the values are fit to be written
    }
    const ConnectionParams back = parseConnectionFile(written, path);
    if (back.database != shop.database || back.user != shop.user || back.password != shop.password)
        std::abort();
    return 0;
}
