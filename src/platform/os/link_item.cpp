/*
 * Holds a companion link's names, text and provider, announces changes by signal and builds the
 * clipboard copy. copyToClipboard() uses mimeData(), which adds linkBytes() to the text, and
 * remembers the copy to avoid needless rewrites.
 */
#include "platform/os/link_item.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>

namespace tovra {

QString linkServiceName(const QString& hostExecutablePath)
{
    // A name without a dot is returned whole.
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

void LinkItem::setProvider(const QString& code, const QString& name)
{
    if (code == m_providerCode && name == m_providerName)
        return;
    m_providerCode = code;
    m_providerName = name;
    emit providerChanged(m_providerCode, m_providerName);
}

QByteArray LinkItem::linkBytes() const
{
    QByteArray out;
    for (const QString& part : {m_service, m_topic, m_item}) {
        out += part.toLocal8Bit();
        out += '\0';
    }
    // For "Corvane" with the default topic and item this makes 8 + 14 + 19 + 1 = 42 bytes.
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

bool LinkItem::copyToClipboard(QClipboard* clipboard) const
{
    if (!clipboard)
        return false;
    // Service, topic and item never change, so the text alone tells whether the copy is current.
    if (m_onClipboard && clipboard->mimeData() == m_onClipboard.data() && m_onClipboard->text() == m_text)
        return false;
    // Built anew for each write, since the clipboard deletes the previous one.
    QMimeData* data = mimeData();
    clipboard->setMimeData(data);  // the clipboard takes ownership
    // Kept for the identity test above on the next call.
    m_onClipboard = data;
    return true;
}

}  // namespace tovra
