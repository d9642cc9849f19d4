#pragma once
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QSize;
class QWidget;

namespace tovra::demo {

// Paints every page onto the device (a PDF writer or a printer); false when it cannot paint.
using PaintPages = std::function<bool(QPagedPaintDevice&)>;

// Writes an A4 PDF file without a window. An empty result means success, else the text of
// what went wrong, fit to show.
QString writePdf(const QString& path, const PaintPages& paint);

// The print preview with the printer's own print button and a "save as PDF" button; returns
// when the user closes it. The window title is what other programs look for.
void showPrintPreview(const QString& windowTitle, const PaintPages& paint, QWidget* parent = nullptr);

// Sizes a top-level window to wanted, or to the free area of the screen it opens on where that
// is smaller (leaving room for a window frame), and centres it there.
void fitToScreen(QWidget& window, const QSize& wanted);

// Programs that write a PDF without a window need no display: they run on the offscreen
// platform unless the caller chose one. Call before the application object is made.
void useOffscreenWhenWritingPdf(int argc, char** argv);

}  // namespace tovra::demo
