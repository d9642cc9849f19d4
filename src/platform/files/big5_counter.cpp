#include "platform/files/big5_counter.h"

#include <QByteArray>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tovra::files {

namespace {
// iconv_open's failure value, (iconv_t)-1 by its C interface, also marks a closed handle.
const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
}  // namespace

Big5Counter::Big5Counter() : m_cd(kClosed) { }

Big5Counter::~Big5Counter()
{
    if (m_cd != kClosed)
        iconv_close(static_cast<iconv_t>(m_cd));
}

int Big5Counter::count(const QString& text, QString* badChar)
{
    // Most values (codes, numbers, dates) are ASCII: one byte a character, no conversion.
    const int n = text.size();
    const QChar* p = text.constData();
    int i = 0;
    while (i < n && p[i].unicode() < 0x80)
        ++i;
    if (i == n)
        return n;

    if (m_cd == kClosed) {
        m_cd = iconv_open("BIG5", "UTF-8");
        if (m_cd == kClosed)
            throw std::runtime_error("iconv cannot convert UTF-8 to BIG5");
    }
    iconv_t cd = static_cast<iconv_t>(m_cd);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    QByteArray in = text.toUtf8();
    char* src = in.data();
    size_t srcLeft = size_t(in.size());
    char buf[256];
    int total = 0;
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        total += int(sizeof buf - dstLeft);
        if (r == size_t(-1) && errno != E2BIG) {
            if (badChar) {
                // Name the character (not its bytes) so the clerk can find it.
                const int offset = int(src - in.data());
                *badChar = QString::fromUtf8(in.constData() + offset, in.size() - offset).left(1);
                if (!badChar->isEmpty() && badChar->at(0).isHighSurrogate())
                    *badChar = QString::fromUtf8(in.constData() + offset, in.size() - offset).left(2);
            }
            return -1;
        }
    }
    return total;
}

}  // namespace tovra::files
