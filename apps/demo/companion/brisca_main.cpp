// The demo's companion window: a window of the class the bill window looks for, TFormBrisca,
// that follows the bill window's link item on the session bus and shows the provider of the
// bill the clerk is on, code and name.
#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QFormLayout>
#include <QLabel>
#include <QWidget>

#include "demo/common/qt_translations.h"
#include "demo/companion/companion_link.h"
#include "platform/os/link_bus.h"
#include "platform/os/link_item.h"

int main(int argc, char** argv)
{
    // As for Ostrel: the resource name of WM_CLASS from RESOURCE_NAME, its class from the
    // application name, which is what the bill window looks for.
    qputenv("RESOURCE_NAME", "TFormBrisca");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TFormBrisca"));
    tovra::demo::installQtTranslations();
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("跟隨進貨作業的廠商。"));
    options.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("進貨作業所在的主程式（預設 tovra-host），決定匯流排上的服務名稱。"),
                                  QStringLiteral("NAME"), QStringLiteral("tovra-host"));
    options.addOption(host);
    options.process(app);

    const QString service = tovra::linkBusService(tovra::linkServiceName(options.value(host)));
    const QString address = tovra::sessionBusAddress();
    const QDBusConnection bus = address.isEmpty() ? QDBusConnection(QString())
                                                  : QDBusConnection::connectToBus(address, QStringLiteral("companion"));
    tovra::demo::CompanionLink link(bus, service);

    QWidget window;
    window.setWindowTitle(QStringLiteral("廠商資訊"));
    auto* form = new QFormLayout(&window);
    auto* code = new QLabel(&window);
    code->setObjectName(QStringLiteral("providerCode"));
    auto* name = new QLabel(&window);
    name->setObjectName(QStringLiteral("providerName"));
    auto* status = new QLabel(&window);
    status->setObjectName(QStringLiteral("status"));
    QFont big = code->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    code->setFont(big);
    name->setFont(big);
    form->addRow(QStringLiteral("廠商代號"), code);
    form->addRow(QStringLiteral("廠商名稱"), name);
    form->addRow(status);
    const auto show = [&] {
        code->setText(link.providerCode());
        name->setText(link.providerName());
        status->setText(link.statusText());
    };
    QObject::connect(&link, &tovra::demo::CompanionLink::changed, &window, show);
    show();
    window.resize(360, 140);
    window.show();
    return app.exec();
}
