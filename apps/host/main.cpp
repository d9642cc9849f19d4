#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "demo/common/qt_translations.h"
#include "host_window.h"
#include "quit_on_signal.h"
#include "tovra_version.h"

int main(int argc, char** argv)
{
    // Asked for its version, the host answers without a window system to open a window on.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0) {
            std::printf("tovra-host %s\n", TOVRA_VERSION);
            return 0;
        }
    QApplication app(argc, argv);
    tovra::demo::installQtTranslations();
    QCoreApplication::setApplicationName(QStringLiteral("tovra-host"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOVRA_VERSION));
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Demo host: opens the purchase-receipt window of Tovra.so"));
    options.addHelpOption();
    options.addVersionOption();
    QCommandLineOption screenshot(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the main window to FILE once the bill window is open, then quit."),
        QStringLiteral("FILE"));
    options.addOption(screenshot);
    QCommandLineOption size(QStringLiteral("size"),
                            QStringLiteral("Open the main window WIDTHxHEIGHT pixels large (default: 1280x800, or the "
                                           "whole screen where that does not fit)."),
                            QStringLiteral("WIDTHxHEIGHT"));
    options.addOption(size);
    options.process(app);

    HostWindow host;
    if (!options.isSet(size)) {
        host.showOnScreen();
    } else {
        const QStringList wh = options.value(size).split(QLatin1Char('x'));
        const int w = wh.value(0).toInt(), h = wh.size() == 2 ? wh.value(1).toInt() : 0;
        if (w < 320 || h < 240) {
            std::fprintf(stderr, "tovra-host: --size wants WIDTHxHEIGHT, at least 320x240\n");
            return 2;
        }
        host.resize(w, h);
        host.show();
    }
    // Stopped from outside (a session ending, a script, Ctrl+C in the terminal), the host ends
    // as when the clerk quits: the windows close, saving their settings.
    QuitOnSignal quitOnSignal([&host](int) { host.closeAllAndQuit(); });
    // Open the bill window once the event loop runs, as a host does from its menu.
    QTimer::singleShot(0, &host, [&host, &quitOnSignal] {
        host.openBillWindow();
        quitOnSignal.takeSignalsBack();
    });
    if (options.isSet(screenshot)) {
        const QString file = options.value(screenshot);
        QTimer::singleShot(1500, &host, [&host, file] {
            const bool saved = host.grab().save(file, "PNG");
            if (!saved)
                std::fprintf(stderr, "tovra-host: cannot write %s\n", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
