// The input message of a statement: built from the values bound, rebuilt only when a value
// needs another slot than the message has. A value bound directly is written into the message
// at once and read back out only when the message must be rebuilt.
#include <ibase.h>

#include <algorithm>
#include <cstring>

#include "platform/db/charsets.h"
#include "platform/db/db_error.h"
#include "platform/db/fb_internal.h"
#include "platform/db/input_slots.h"
#include "platform/db/value_encoders.h"

using namespace Firebird;

namespace tovra::db {

void Statement::Impl::buildInput(ITransaction* tra)
{
    // Every value written straight into the message: it is ready as it is.
    if (values.empty() || (in && directCount == values.size()))
        return;
    chooseInputSlots();
    if (!in || wantSlots != inSlots) {
        // The values written straight into the old message go into the new one as values.
        takeDirectValues();
        chooseInputSlots();
        rebuildInputMessage();
    }
    writeInputValues(tra);
}

void Statement::Impl::chooseInputSlots()
{
    const size_t n = values.size();
    wantSlots.resize(n);
    for (size_t i = 0; i < n; ++i)
        wantSlots[i] = direct[i] ? inSlots[i]
                                 : fb::inputSlot(serverSlots[i], values[i], i < inSlots.size() ? &inSlots[i] : nullptr,
                                                 parsed.names.at(qsizetype(i)));
}

// The message's description, buffer, offsets and null indicators' offsets for wantSlots.
void Statement::Impl::rebuildInputMessage()
{
    const size_t n = wantSlots.size();
    fb::Status st;
    IMetadataBuilder* b = serverIn->getBuilder(&st);
    st.check();
    for (size_t i = 0; i < n; ++i) {
        const unsigned idx = unsigned(i);
        const Slot& s = wantSlots[i];
        b->setType(&st, idx, s.type | 1u);  // nullable
        b->setSubType(&st, idx, int(s.subType));
        b->setLength(&st, idx, s.length);
        b->setCharSet(&st, idx, s.charSet);
        b->setScale(&st, idx, s.scale);
    }
    IMessageMetadata* built = b->getMetadata(&st);
    b->release();
    st.check();
    if (in)
        in->release();
    in = built;
    inSlots = wantSlots;
    inBuf.assign(in->getMessageLength(&st), 0);
    inOffsets.resize(n);
    inNullOffsets.resize(n);
    for (size_t i = 0; i < n; ++i) {
        inOffsets[i] = in->getOffset(&st, unsigned(i));
        inNullOffsets[i] = in->getNullOffset(&st, unsigned(i));
    }
    st.check();
}

// Each value into its slot, a null as its indicator alone; a value written straight into the
// message is there already. Every value writes its whole slot (a text its length in front), so
// what an earlier execution left in the message is never read.
void Statement::Impl::writeInputValues(ITransaction* tra)
{
    const fb::BlobTarget blobs{conn->att, tra};
    for (size_t i = 0; i < values.size(); ++i) {
        if (direct[i])
            continue;
        auto* nul = reinterpret_cast<short*>(inBuf.data() + inNullOffsets[i]);
        const QVariant& v = values[i];
        if (v.isNull()) {
            *nul = -1;
            continue;
        }
        *nul = 0;
        fb::encodeValue(inSlots[i], v, inBuf.data() + inOffsets[i], blobs, parsed.names.at(qsizetype(i)));
    }
}

namespace {

[[noreturn, gnu::cold, gnu::noinline]] void noParameterAt(int position)
{
    throw DbError(QStringLiteral("The statement has no parameter at position %1").arg(position));
}

}  // namespace

// Inline, and its error out of line: its checks run for every value of every line a save binds,
// and only the binders below call it.
inline unsigned char* Statement::Impl::directSlot(int position, unsigned type)
{
    if (position < 0 || size_t(position) >= values.size())
        noParameterAt(position);
    // Before the first execution there is no message to write into; after a new prepare the
    // message is that of the old description until the next execution rebuilds it.
    if (!in || inSlots.size() != values.size())
        return nullptr;
    if (type != 0 && inSlots[size_t(position)].type != type)
        return nullptr;
    return inBuf.data() + inOffsets[size_t(position)];
}

void Statement::Impl::takeDirectValues()
{
    for (size_t i = 0; i < direct.size(); ++i) {
        if (!direct[i])
            continue;
        direct[i] = 0;
        --directCount;
        const unsigned char* p = inBuf.data() + inOffsets[i];
        if (*reinterpret_cast<const short*>(inBuf.data() + inNullOffsets[i]) == -1)
            values[i] = QVariant();
        else if (inSlots[i].type == SQL_DOUBLE)
            values[i] = fb::directReal(p);
        else
            values[i] = fb::directText(p);
    }
}

void Statement::bindNull(int position)
{
    Impl& d = *m_impl;
    if (d.directSlot(position, 0))
        d.markDirect(size_t(position), true);
    else
        bind(position, QVariant());
}

void Statement::bindReal(int position, double value)
{
    Impl& d = *m_impl;
    if (unsigned char* to = d.directSlot(position, SQL_DOUBLE)) {
        std::memcpy(to, &value, sizeof value);
        d.markDirect(size_t(position), false);
    } else {
        bind(position, value);
    }
}

void Statement::bindText(int position, QStringView text)
{
    Impl& d = *m_impl;
    unsigned char* to = d.directSlot(position, SQL_VARYING);
    // UTF-8 takes at most three bytes per UTF-16 unit: a text that surely fits the slot goes
    // into it; a longer one is measured by bind(), which grows the slot or refuses the text.
    if (to && (d.inSlots[size_t(position)].charSet & 0xFF) == fb::kCharsetUtf8 &&
        text.size() * 3 <= qsizetype(d.inSlots[size_t(position)].length)) {
        fb::encodeUtf8Varying(text, to);
        d.markDirect(size_t(position), false);
    } else {
        bind(position, text.toString());
    }
}

void Statement::bindUtf8(int position, const char* utf8, int length)
{
    Impl& d = *m_impl;
    unsigned char* to = d.directSlot(position, SQL_VARYING);
    if (to && (d.inSlots[size_t(position)].charSet & 0xFF) == fb::kCharsetUtf8 &&
        unsigned(length) <= d.inSlots[size_t(position)].length) {
        const auto len = ISC_USHORT(length);
        std::memcpy(to, &len, sizeof len);
        std::memcpy(to + sizeof len, utf8, size_t(length));
        d.markDirect(size_t(position), false);
    } else {
        bind(position, QString::fromUtf8(utf8, length));
    }
}

}  // namespace tovra::db
