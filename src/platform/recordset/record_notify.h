#pragma once
// Private to platform/recordset: telling a record set's observers. Every part of the record set
// that changes what a view shows tells them through this.
#include <algorithm>
#include <cstddef>

#include "platform/recordset/record_set.h"

namespace tovra {

template <class F> void RecordSet::notify(F&& f)
{
    if (m_disableCount > 0 || m_observers.empty())
        return;
    // Called on a copy: an observer may add or remove observers while it is told. A set has a
    // handful of observers and this runs per assignment, so the copy stays on the stack.
    constexpr size_t kOnStack = 8;
    const size_t n = m_observers.size();
    if (n <= kOnStack) {
        RecordSetObserver* observers[kOnStack];
        std::copy(m_observers.begin(), m_observers.end(), observers);
        for (size_t i = 0; i < n; ++i)
            f(*observers[i]);
        return;
    }
    const auto observers = m_observers;
    for (RecordSetObserver* o : observers)
        f(*o);
}

}  // namespace tovra
