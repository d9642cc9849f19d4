#pragma once
// Private to platform/recordset: one running sum of a record set.
#include <QString>
#include <cmath>

#include "platform/recordset/record_set.h"

namespace tovra {

// A sum kept with a compensation term, so adding and taking back thousands of values does not
// drift away from the plain sum of what is there.
struct RecordSet::Aggregate {
    QString name;
    QString fieldName;
    int field = -1;
    double sum = 0;
    double comp = 0;
    int count = 0;

    void add(double x)
    {
        const double t = sum + x;
        if (std::fabs(sum) >= std::fabs(x))
            comp += (sum - t) + x;
        else
            comp += (x - t) + sum;
        sum = t;
    }
    void reset()
    {
        sum = comp = 0;
        count = 0;
    }
};

}  // namespace tovra
