// Any bytes as a client-dataset file: the reader either gives a packet or a clear error.
// A packet it gives must survive being written (in UTF-8) and read again unchanged.
#include "platform/files/data_packet.h"
#include "platform/files/errors.h"

#include <cstdint>
#include <cstdlib>

using namespace tovra::files;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    DataPacket packet;
    try {
        packet = parseDataPacket(bytes, QStringLiteral("fuzz.dat"));
    } catch (const Error&) {
        return 0;
    }
    for (int r = 0; r < packet.rows.size(); ++r)
        if (packet.rows[r].size() != packet.fields.size())
            std::abort();
    if (!packet.fields.isEmpty()) {
        try {
            packet.value(0, packet.fields.last().name);
        } catch (const FileError&) {
            // no rows: the error is expected
        }
    }

    try {
        (void)serializeDataPacket(packet, PacketEncoding::Big5);
    } catch (const EncodingError&) {
        // text Big5 cannot hold, or names XML cannot hold
    }
    QByteArray written;
    try {
        written = serializeDataPacket(packet, PacketEncoding::Utf8);
    } catch (const EncodingError&) {
        return 0;
    }
    DataPacket back;
    try {
        back = parseDataPacket(written, QStringLiteral("fuzz.dat"));
    } catch (const Error&) {
        std::abort();  // what we write we must read
    }
    if (back.fields.size() != packet.fields.size() || back.rows.size() != packet.rows.size())
        std::abort();
    for (int i = 0; i < packet.fields.size(); ++i)
        if (back.fields[i].name != packet.fields[i].name || back.fields[i].type != packet.fields[i].type)
            std::abort();
    for (int r = 0; r < packet.rows.size(); ++r)
        for (int c = 0; c < packet.fields.size(); ++c) {
            const QVariant& a = packet.rows[r][c];
            const QVariant& b = back.rows[r][c];
            if (a.isValid() != b.isValid() || (a.isValid() && a != b))
                std::abort();
        }
    return 0;
}
