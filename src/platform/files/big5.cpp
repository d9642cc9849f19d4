#include "platform/files/big5.h"

#include "platform/files/errors.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace tovra::files {
namespace {

enum class Failure { None, Invalid, Truncated, Other };

struct Converted {
    QByteArray out;
    Failure failure = Failure::None;
    qsizetype failedAt = 0;  // byte offset in the input
};

// One iconv handle per call: conversions are short and the module is single-threaded
// anyway, so keeping handles around would only add shared state.
Converted convert(const char* from, const char* to, const QByteArray& in)
{
    Converted result;
    iconv_t cd = iconv_open(to, from);
    // iconv_open's failure value is (iconv_t)-1 by its C interface.
    if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
        result.failure = Failure::Other;
        return result;
    }
    result.out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    size_t produced = 0;
    while (inLeft > 0) {
        char* outPtr = result.out.data() + produced;
        size_t outLeft = size_t(result.out.size()) - produced;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        produced = size_t(outPtr - result.out.data());
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            result.out.resize(result.out.size() * 2);
            continue;
        }
        result.failure = errno == EINVAL ? Failure::Truncated : errno == EILSEQ ? Failure::Invalid : Failure::Other;
        result.failedAt = inPtr - in.constData();
        break;
    }
    iconv_close(cd);
    result.out.resize(qsizetype(produced));
    return result;
}

QString decode(const char* charset, const char* label, const QByteArray& bytes)
{
    Converted c = convert(charset, "UTF-8", bytes);
    switch (c.failure) {
    case Failure::None:
        return QString::fromUtf8(c.out);
    case Failure::Invalid:
        throw EncodingError(
            QStringLiteral("Invalid %1 byte sequence at byte offset %2").arg(QLatin1String(label)).arg(c.failedAt));
    case Failure::Truncated:
        throw EncodingError(
            QStringLiteral("Incomplete %1 character at byte offset %2").arg(QLatin1String(label)).arg(c.failedAt));
    case Failure::Other:
        break;
    }
    throw EncodingError(QStringLiteral("The %1 converter is not available").arg(QLatin1String(label)));
}

}  // namespace

QString fromBig5(const QByteArray& bytes) { return decode("BIG5", "Big5", bytes); }

QString fromUtf8Strict(const QByteArray& bytes) { return decode("UTF-8", "UTF-8", bytes); }

QByteArray toBig5(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    Converted c = convert("UTF-8", "BIG5", utf8);
    if (c.failure == Failure::None)
        return c.out;
    if (c.failure == Failure::Other)
        throw EncodingError(QStringLiteral("The Big5 converter is not available"));
    // Report the position as a character index of the caller's text, not a UTF-8 offset.
    const qsizetype index = QString::fromUtf8(utf8.left(c.failedAt)).size();
    const bool pair = index < text.size() && text.at(index).isHighSurrogate();
    const QString ch = text.mid(index, pair ? 2 : 1);
    throw EncodingError(QStringLiteral("Character '%1' (U+%2) at index %3 cannot be written in Big5")
                            .arg(ch)
                            .arg(uint(ch.toUcs4().value(0)), 4, 16, QLatin1Char('0'))
                            .arg(index));
}

int big5Length(const QString& text) { return int(toBig5(text).size()); }

}  // namespace tovra::files
