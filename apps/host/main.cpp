#include <QApplication>
#include <QTimer>

#include "host_window.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    HostWindow host;
    host.show();
    // Open the bill window once the event loop runs, as a host does from its menu.
    QTimer::singleShot(0, &host, [&host] { host.openBillWindow(); });
    return app.exec();
}
