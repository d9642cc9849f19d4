// Kanto: the demo's report program. The bill window starts it as "Kanto FormTovraBill <bill>";
// it reads the bill from the host folder's database and shows the print preview.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QTextDocument>
#include <cstdio>

#include "demo/common/print_output.h"
#include "demo/common/qt_translations.h"
#include "demo/report/bill_report.h"
#include "platform/db/connection.h"

namespace {

const QString kTitle = QStringLiteral("TFormKanto");

struct Failure {
    QString message;
    int exitCode;
};

}  // namespace

int main(int argc, char** argv)
{
    tovra::demo::useOffscreenWhenWritingPdf(argc, argv);
    QApplication app(argc, argv);
    tovra::demo::installQtTranslations();
    // The bill window looks for a window titled so before it starts a second copy; the class
    // part of WM_CLASS says the same.
    QCoreApplication::setApplicationName(kTitle);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("進貨單報表：Kanto FormTovraBill <進貨單號>"));
    options.addHelpOption();
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("不開視窗，把報表寫成 PDF 檔案。"),
                                 QStringLiteral("FILE"));
    const QCommandLineOption folder(
        QStringLiteral("folder"), QStringLiteral("主程式資料夾（預設為本程式所在的資料夾）。"), QStringLiteral("DIR"));
    options.addOption(pdf);
    options.addOption(folder);
    options.addPositionalArgument(QStringLiteral("form"), QStringLiteral("FormTovraBill"));
    options.addPositionalArgument(QStringLiteral("bill"), QStringLiteral("進貨單號"));
    options.process(app);

    const bool toPdf = options.isSet(pdf);
    auto fail = [toPdf](const Failure& f) {
        std::fprintf(stderr, "Kanto: %s\n", qPrintable(f.message));
        if (!toPdf)
            QMessageBox::warning(nullptr, QStringLiteral("進貨單報表"), f.message);
        return f.exitCode;
    };

    const QStringList args = options.positionalArguments();
    if (args.size() != 2)
        return fail({QStringLiteral("用法：Kanto FormTovraBill <進貨單號>"), 2});
    if (args[0] != QLatin1String("FormTovraBill"))
        return fail({QStringLiteral("不支援的報表：%1").arg(args[0]), 2});
    const QString billId = args[1];
    const QString hostFolder = options.isSet(folder) ? QDir(options.value(folder)).absolutePath()
                                                     : QCoreApplication::applicationDirPath();

    QTextDocument doc;
    try {
        tovra::db::Connection conn(tovra::db::loadConnectionParams(hostFolder));
        conn.open();
        const std::optional<tovra::demo::BillReport> report = tovra::demo::readBillReport(conn, billId);
        if (!report)
            return fail({QStringLiteral("找不到進貨單「%1」，無法列印。").arg(billId), 3});
        tovra::demo::fillReportDocument(doc, *report);
    } catch (const tovra::db::DbError& e) {
        return fail({QStringLiteral("讀取資料庫失敗：%1").arg(e.message()), 4});
    }

    const tovra::demo::PaintPages paint = [&doc](QPagedPaintDevice& device) {
        doc.print(&device);
        return true;
    };
    if (toPdf) {
        const QString error = tovra::demo::writePdf(options.value(pdf), paint);
        return error.isEmpty() ? 0 : fail({error, 5});
    }
    // Every report shown is also kept as a PDF in the host folder's Reports folder, named after
    // the bill, so a printout can be found again without a printer.
    const QString reports = QDir(hostFolder).filePath(QStringLiteral("Reports"));
    // The bill number names the file: anything but letters, digits, '-' and '_' is replaced, so
    // no number can lead the file out of the folder.
    QString fileName = billId;
    for (QChar& c : fileName)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            c = QLatin1Char('_');
    QString kept = QDir(reports).filePath(fileName + QStringLiteral(".pdf"));
    if (!QDir().mkpath(reports) || !tovra::demo::writePdf(kept, paint).isEmpty())
        kept.clear();
    else
        std::fprintf(stderr, "Kanto: %s\n", qPrintable(kept));
    tovra::demo::showPrintPreview(kTitle, paint);
    return 0;
}
