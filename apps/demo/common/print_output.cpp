#include "demo/common/print_output.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <cstring>

namespace tovra::demo {

QString writePdf(const QString& path, const PaintPages& paint)
{
    // A stale file from an earlier run must not pass for this run's output.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return QStringLiteral("無法覆寫檔案 %1").arg(path);
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        writer.setCreator(QStringLiteral("Tovra demo"));
        if (!paint(writer))
            return QStringLiteral("無法寫入 PDF 檔案 %1").arg(path);
    }  // the writer finishes the file when it goes
    if (QFileInfo(path).size() == 0)
        return QStringLiteral("無法寫入 PDF 檔案 %1").arg(path);
    return QString();
}

void showPrintPreview(const QString& windowTitle, const PaintPages& paint, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(windowTitle);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&paint](QPrinter* p) { paint(*p); });
    // Saving as PDF without going through the print dialog's "print to file".
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        QAction* save = bar->addAction(QStringLiteral("另存 PDF"));
        QObject::connect(save, &QAction::triggered, &preview, [&preview, &paint] {
            const QString file = QFileDialog::getSaveFileName(&preview, QStringLiteral("另存 PDF"), QString(),
                                                              QStringLiteral("PDF 檔案 (*.pdf)"));
            if (file.isEmpty())
                return;
            const QString error = writePdf(file, paint);
            if (!error.isEmpty())
                QMessageBox::warning(&preview, QStringLiteral("另存 PDF"), error);
        });
    }
    // A page and a half high where the screen has room; a laptop's 800 pixels show the whole
    // window with its buttons all the same.
    fitToScreen(preview, QSize(900, 1000));
    preview.exec();
}

void fitToScreen(QWidget& window, const QSize& wanted)
{
    // Inside what a window manager's frame leaves of the screen at most: a title bar above,
    // borders around.
    const QRect room = window.screen()->availableGeometry().marginsRemoved(QMargins(8, 32, 8, 8));
    const QSize size = wanted.boundedTo(room.size()).expandedTo(window.minimumSize());
    window.setGeometry(QStyle::alignedRect(window.layoutDirection(), Qt::AlignCenter, size, room));
}

void useOffscreenWhenWritingPdf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            return;
        }
}

}  // namespace tovra::demo
