#pragma once
#include <QByteArray>
#include <QString>

namespace tovra::files {

// Big5 is the code page of every text file and database column around the module;
// the conversion goes through glibc's iconv, since Qt has no Big5 codec.

// Decodes Big5 bytes. Invalid or truncated input throws EncodingError naming the byte offset.
QString fromBig5(const QByteArray& bytes);

// Encodes to Big5. A character Big5 cannot hold throws EncodingError naming its index.
QByteArray toBig5(const QString& text);

// Length of the text in Big5 bytes (field sizes are counted so). Throws as toBig5.
int big5Length(const QString& text);

// Decodes strict UTF-8 with the same error reporting as fromBig5.
QString fromUtf8Strict(const QByteArray& bytes);

}  // namespace tovra::files
