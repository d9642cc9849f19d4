#pragma once
#include <QList>
#include <QString>

namespace tovra::demo {

// The element widths of `text` as a Code 128 symbol in code set B (printable ASCII, which
// covers barcodes and product codes): start, data, check symbol and stop, bars and spaces
// alternating from a bar, in modules. Without the quiet zones, which the painter leaves.
// Empty for an empty text or one holding a character outside code set B.
QList<int> code128Widths(const QString& text);

}  // namespace tovra::demo
