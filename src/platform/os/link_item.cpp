#include "platform/os/link_item.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>

namespace tovra {

QString linkServiceName(const QString& hostExecutablePath)
{
    return QFileInfo(hostExecutablePath).fileName().section(QLatin1Char('.'), 0, 0);
}

QString linkMimeType()
{
#ifdef Q_OS_WIN
    return QStringLiteral("application/x-qt-windows-mime;value=\"Link\"");
#else
    return QStringLiteral("Link");
#endif
}

LinkItem::LinkItem(QString service, QString topic, QString item, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_topic(std::move(topic))
    , m_item(std::move(item))
{
}

void LinkItem::setText(const QString& text)
{
    m_text = text;
    emit textChanged(m_text);
}

QByteArray LinkItem::linkBytes() const
{
    QByteArray out;
    for (const QString& part : {m_service, m_topic, m_item}) {
        out += part.toLocal8Bit();
        out += '\0';
    }
    out += '\0';
    return out;
}

QMimeData* LinkItem::mimeData() const
{
    auto* data = new QMimeData;
    data->setText(m_text);
    data->setData(linkMimeType(), linkBytes());
    return data;
}

void LinkItem::copyToClipboard(QClipboard* clipboard) const
{
    if (clipboard)
        clipboard->setMimeData(mimeData());  // the clipboard takes ownership
}

}  // namespace tovra
