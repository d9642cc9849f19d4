// The input message of a statement: built from the values bound, rebuilt only when a value
// needs another slot than the message has.
#include <algorithm>

#include "platform/db/fb_internal.h"
#include "platform/db/input_slots.h"
#include "platform/db/value_encoders.h"

using namespace Firebird;

namespace tovra::db {

void Statement::Impl::buildInput(ITransaction* tra)
{
    if (values.empty())
        return;
    chooseInputSlots();
    if (!in || wantSlots != inSlots)
        rebuildInputMessage();
    else
        std::fill(inBuf.begin(), inBuf.end(), 0);
    writeInputValues(tra);
}

void Statement::Impl::chooseInputSlots()
{
    const size_t n = values.size();
    wantSlots.resize(n);
    for (size_t i = 0; i < n; ++i)
        wantSlots[i] = fb::inputSlot(serverSlots[i], values[i], i < inSlots.size() ? &inSlots[i] : nullptr,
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

// Each value into its slot of the zeroed message, a null as its indicator alone.
void Statement::Impl::writeInputValues(ITransaction* tra)
{
    const fb::BlobTarget blobs{conn->att, tra};
    for (size_t i = 0; i < values.size(); ++i) {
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

}  // namespace tovra::db
