#pragma once
#include <QList>
#include <QRectF>

#include "demo/labels/bar_list.h"

class QPagedPaintDevice;
class QPainter;

namespace tovra::demo {

// A sheet of A4 labels, 3 across and 8 down (70 x 37 mm each, the common 24-up stock),
// filled row by row. Positions are in millimetres from the page's top left corner.
struct LabelSheet {
    static constexpr int kColumns = 3;
    static constexpr int kRows = 8;
    static constexpr int kPerPage = kColumns * kRows;

    static int pageCount(int labels);  // at least one page, an empty one for none
    static QRectF labelRect(int indexOnPage);  // millimetres
};

// Draws `widths` (from code128Widths) as bars filling `rect` in height, centred, each module
// `module` device units wide; the caller leaves room for the quiet zones.
void paintBarcode(QPainter& painter, const QRectF& rect, const QList<int>& widths, double module);

// Draws one label in `rect` (device units); `unitsPerMm` scales the layout to the device.
void paintLabel(QPainter& painter, const QRectF& rect, const BarLabel& label, double unitsPerMm);

// Paints every label onto the device, a new page every kPerPage labels. The device's page
// is set to A4 without margins, since the sheet's own layout starts at the paper's corner.
// False when the device cannot be painted on.
bool paintLabelSheet(QPagedPaintDevice& device, const QList<BarLabel>& labels);

}  // namespace tovra::demo
