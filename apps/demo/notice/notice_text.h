#pragma once
// What the demo's cost-recomputation (Pelmar) and send-check (Valmont) programs say: they stand
// in for the ERP's programs, which do their work and close; these say what they were asked.
#include <QString>
#include <QStringList>

namespace tovra::demo {

// Pelmar BILL: the bill whose products' average costs are recomputed.
QString recomputationNotice(const QStringList& arguments);
// Valmont: the send check, which takes no arguments.
QString sendCheckNotice(const QStringList& arguments);

}  // namespace tovra::demo
