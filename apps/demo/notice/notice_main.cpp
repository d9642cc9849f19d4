// Pelmar and Valmont of the demo, one source built twice (NOTICE_PELMAR or NOTICE_VALMONT): a
// window of the class the bill window looks for, saying what the program was asked to do, that
// closes by itself after a few seconds. The notice also goes to standard output.
#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "demo/notice/notice_text.h"

namespace {

#if defined(NOTICE_PELMAR)
const char kWindowClass[] = "TFormPelmar";
const char kTitle[] = "平均成本重算";
QString notice(const QStringList& args) { return tovra::demo::recomputationNotice(args); }
#elif defined(NOTICE_VALMONT)
const char kWindowClass[] = "TFormValmont";
const char kTitle[] = "回傳確認";
QString notice(const QStringList& args) { return tovra::demo::sendCheckNotice(args); }
#else
#error "NOTICE_PELMAR or NOTICE_VALMONT"
#endif

}  // namespace

int main(int argc, char** argv)
{
    // As for Ostrel: the resource name of WM_CLASS from RESOURCE_NAME, its class from the
    // application name, which is what the bill window looks for; the title is the clerk's.
    qputenv("RESOURCE_NAME", kWindowClass);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QLatin1String(kWindowClass));
    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("幾秒後自動關閉（預設 4）。"),
                                     QStringLiteral("N"), QStringLiteral("4"));
    options.addOption(seconds);
    options.addPositionalArgument(QStringLiteral("args"), QStringLiteral("the bill window's arguments"));
    options.process(app);

    const QString text = notice(options.positionalArguments());
    std::printf("%s: %s\n", kWindowClass, text.toUtf8().constData());
    std::fflush(stdout);

    QWidget window;
    window.setWindowTitle(QString::fromUtf8(kTitle));
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(text, &window);
    label->setObjectName(QStringLiteral("notice"));
    label->setMargin(16);
    layout->addWidget(label);
    window.resize(420, 120);
    window.show();
    QTimer::singleShot(qMax(0, options.value(seconds).toInt()) * 1000, &app, &QCoreApplication::quit);
    return app.exec();
}
