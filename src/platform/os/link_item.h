#pragma once
// The item a companion program links to and follows: a text whose every change is announced,
// and that can be put on the clipboard together with the link to itself, as the companion
// expects to find it there.
#include <QByteArray>
#include <QObject>
#include <QString>

class QClipboard;
class QMimeData;

namespace tovra {

// The service name of the host's link items: the host executable's file name cut at its
// first dot ("C:/ERP/Corvane.exe" and "/opt/erp/Corvane.bin.x" both give "Corvane").
QString linkServiceName(const QString& hostExecutablePath);

// The clipboard format the link is held in: "Link" (on Windows, the registered format of
// that name, which Qt reaches through its windows-mime form).
QString linkMimeType();

class LinkItem : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTopic = "DdeServerInst";
    static constexpr const char* kItem = "DdeServerInstItem1";

    explicit LinkItem(QString service, QString topic = QLatin1String(kTopic), QString item = QLatin1String(kItem),
                      QObject* parent = nullptr);

    QString service() const { return m_service; }
    QString topic() const { return m_topic; }
    QString item() const { return m_item; }
    QString text() const { return m_text; }

    // Sets the text and announces it, also when it did not change: the companion acts on
    // what it is sent ("Close"), so a repeat must reach it again.
    void setText(const QString& text);

    // The Link format's bytes, as the platform's Link format holds them: service, topic and
    // item, each ended by a zero byte, and one more zero byte at the end, in the system's
    // 8-bit encoding.
    QByteArray linkBytes() const;
    // The text as plain text plus the link, for the clipboard. The caller owns it.
    QMimeData* mimeData() const;
    // Replaces what is on the clipboard with mimeData().
    void copyToClipboard(QClipboard* clipboard) const;

signals:
    void textChanged(const QString& text);

private:
    QString m_service;
    QString m_topic;
    QString m_item;
    QString m_text;
};

}  // namespace tovra
