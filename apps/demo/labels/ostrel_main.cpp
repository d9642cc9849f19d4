// Ostrel: the demo's label program. The bill window writes barlist.txt and names it in
// FormHelvin.ini beside this program, then starts it; it shows the labels' print preview.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <cstdio>

#include "demo/common/print_output.h"
#include "demo/common/qt_translations.h"
#include "demo/labels/bar_list.h"
#include "demo/labels/label_sheet.h"
#include "platform/files/errors.h"

namespace {

const char kWindowClass[] = "TFormHelvin";

}  // namespace

int main(int argc, char** argv)
{
    tovra::demo::useOffscreenWhenWritingPdf(argc, argv);
    // The bill window looks for a window of class TFormHelvin. Qt's xcb platform writes
    // WM_CLASS as (resource name, application name): the resource name comes from
    // RESOURCE_NAME, read when the first window is made, the class from the application name.
    qputenv("RESOURCE_NAME", kWindowClass);
    QApplication app(argc, argv);
    tovra::demo::installQtTranslations();
    QCoreApplication::setApplicationName(QLatin1String(kWindowClass));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("條碼標籤：列印 FormHelvin.ini 所指的 barlist.txt"));
    options.addHelpOption();
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("不開視窗，把標籤寫成 PDF 檔案。"),
                                 QStringLiteral("FILE"));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("FormHelvin.ini 所在的資料夾（預設為本程式所在的資料夾）。"),
                                    QStringLiteral("DIR"));
    options.addOption(pdf);
    options.addOption(folder);
    options.process(app);

    const bool toPdf = options.isSet(pdf);
    const auto warn = [toPdf](const QString& message) {
        std::fprintf(stderr, "Ostrel: %s\n", qPrintable(message));
        if (!toPdf)
            QMessageBox::warning(nullptr, QStringLiteral("條碼標籤"), message);
    };
    const QString settingsFolder = options.isSet(folder) ? QDir(options.value(folder)).absolutePath()
                                                         : QCoreApplication::applicationDirPath();

    tovra::demo::BarList list;
    try {
        const QString source = tovra::demo::barListPathFromSettings(settingsFolder);
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly)) {
            warn(QStringLiteral("無法讀取標籤檔 %1").arg(source));
            return 3;
        }
        list = tovra::demo::parseBarList(file.readAll());
    } catch (const tovra::files::Error& e) {
        warn(e.message());
        return 3;
    }
    if (!list.issues.isEmpty()) {
        QStringList lines;
        for (const tovra::demo::BarListIssue& issue : list.issues)
            lines.append(QStringLiteral("第 %1 行：%2").arg(issue.line).arg(issue.message));
        warn(QStringLiteral("下列各行格式不對，已略過：\n") + lines.join(QLatin1Char('\n')));
    }
    if (list.labels.isEmpty()) {
        warn(QStringLiteral("沒有可列印的標籤。"));
        return 4;
    }

    const tovra::demo::PaintPages paint = [&list](QPagedPaintDevice& device) {
        return tovra::demo::paintLabelSheet(device, list.labels);
    };
    if (toPdf) {
        const QString error = tovra::demo::writePdf(options.value(pdf), paint);
        if (!error.isEmpty()) {
            warn(error);
            return 5;
        }
        return 0;
    }
    // The bill window finds the program by its class; the title is the clerk's.
    tovra::demo::showPrintPreview(QStringLiteral("條碼標籤"), paint);
    return 0;
}
