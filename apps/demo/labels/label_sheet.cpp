#include "demo/labels/label_sheet.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include "demo/labels/code128.h"

namespace tovra::demo {

namespace {

constexpr double kLabelWidth = 70.0;
constexpr double kLabelHeight = 37.0;
constexpr double kTopMargin = (297.0 - LabelSheet::kRows * kLabelHeight) / 2;
constexpr double kPadding = 3.0;
constexpr double kBarHeight = 11.0;
constexpr double kQuietModules = 10.0;  // the clear space each side a scanner needs
constexpr double kWidestModule = 0.33;  // mm; narrower only when a long code must fit

QString priceText(const QString& caption, const QString& value)
{
    return value.isEmpty() ? QString() : caption + QLatin1Char(' ') + value;
}

void drawLine(QPainter& p, const QRectF& r, const QString& text, double pointSize, bool bold, Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    QFont f = p.font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    p.setFont(f);
    const QString shown = QFontMetricsF(f, p.device()).elidedText(text, Qt::ElideRight, r.width());
    p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

}  // namespace

int LabelSheet::pageCount(int labels) { return labels <= 0 ? 1 : (labels + kPerPage - 1) / kPerPage; }

QRectF LabelSheet::labelRect(int indexOnPage)
{
    const int row = indexOnPage / kColumns;
    const int column = indexOnPage % kColumns;
    return QRectF(column * kLabelWidth, kTopMargin + row * kLabelHeight, kLabelWidth, kLabelHeight);
}

void paintBarcode(QPainter& painter, const QRectF& rect, const QList<int>& widths, double module)
{
    int modules = 0;
    for (int w : widths)
        modules += w;
    double x = rect.center().x() - modules * module / 2;
    for (int i = 0; i < widths.size(); ++i) {
        const double w = widths[i] * module;
        if (i % 2 == 0)
            painter.fillRect(QRectF(x, rect.top(), w, rect.height()), Qt::black);
        x += w;
    }
}

void paintLabel(QPainter& p, const QRectF& cell, const BarLabel& label, double mm)
{
    p.save();
    p.setPen(QPen(Qt::lightGray, 0.1 * mm));
    p.drawRect(cell);
    p.setPen(Qt::black);
    const QRectF r = cell.adjusted(kPadding * mm, 2 * mm, -kPadding * mm, -2 * mm);
    const double line = 4.5 * mm;
    double y = r.top();

    drawLine(p, QRectF(r.left(), y, r.width(), line), label.name, 10, true, Qt::AlignLeft);
    y += line;
    const QRectF prices(r.left(), y, r.width(), line);
    drawLine(p, prices, priceText(QStringLiteral("售價"), label.price), 10, true, Qt::AlignLeft);
    drawLine(p, prices, priceText(QStringLiteral("店內價"), label.shopPrice), 9, false, Qt::AlignRight);
    y += line + 0.5 * mm;

    const QList<int> widths = code128Widths(label.barcode);
    int modules = 0;
    for (int w : widths)
        modules += w;
    if (!widths.isEmpty()) {
        const double module = std::min(kWidestModule * mm, r.width() / (modules + 2 * kQuietModules));
        paintBarcode(p, QRectF(r.left(), y, r.width(), kBarHeight * mm), widths, module);
        y += kBarHeight * mm;
        drawLine(p, QRectF(r.left(), y, r.width(), 3.5 * mm), label.barcode, 8, false, Qt::AlignHCenter);
        y += 3.5 * mm;
    } else {
        // A code no bar symbology here can carry: the number itself, large, for the clerk to key in.
        drawLine(p, QRectF(r.left(), y, r.width(), kBarHeight * mm), label.barcode, 16, true, Qt::AlignHCenter);
        y += kBarHeight * mm + 3.5 * mm;
    }
    const QRectF foot(r.left(), y, r.width(), std::max(0.0, r.bottom() - y));
    drawLine(p, foot, label.providerId, 7, false, Qt::AlignLeft);
    drawLine(p, foot, label.remark, 7, false, Qt::AlignRight);
    p.restore();
}

bool paintLabelSheet(QPagedPaintDevice& device, const QList<BarLabel>& labels)
{
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&device))
        return false;
    const double mm = device.logicalDpiX() / 25.4;
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0 && i % LabelSheet::kPerPage == 0)
            device.newPage();
        const QRectF at = LabelSheet::labelRect(i % LabelSheet::kPerPage);
        paintLabel(p, QRectF(at.x() * mm, at.y() * mm, at.width() * mm, at.height() * mm), labels[i], mm);
    }
    return p.end();
}

}  // namespace tovra::demo
