#pragma once
// The item a companion program links to and follows: a text whose every change is announced,
// and that can be put on the clipboard together with the link to itself, as the companion
// expects to find it there. Beside the text it holds the provider the window shows, code and
// name, for a companion that follows it on the session bus (platform/os/link_bus.h).
#include <QByteArray>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QString>

class QClipboard;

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
    // The text that tells the companion the window is closing.
    static constexpr const char* kCloseText = "Close";

    explicit LinkItem(QString service, QString topic = QLatin1String(kTopic), QString item = QLatin1String(kItem),
                      QObject* parent = nullptr);

    QString service() const { return m_service; }
    QString topic() const { return m_topic; }
    QString item() const { return m_item; }
    QString text() const { return m_text; }
    QString providerCode() const { return m_providerCode; }
    QString providerName() const { return m_providerName; }

    // Sets the text and announces it, also when it did not change: the companion acts on
    // what it is sent ("Close"), so a repeat must reach it again.
    void setText(const QString& text);
    // Sets the provider the window shows now; announced only when the code or the name changed,
    // since it is a state to follow, not a message.
    void setProvider(const QString& code, const QString& name);

    // The Link format's bytes, as the platform's Link format holds them: service, topic and
    // item, each ended by a zero byte, and one more zero byte at the end, in the system's
    // 8-bit encoding.
    QByteArray linkBytes() const;
    // The text as plain text plus the link, for the clipboard. The caller owns it.
    QMimeData* mimeData() const;
    // Replaces what is on the clipboard with mimeData(), unless the clipboard still holds this
    // item's last copy and the text is the same: rewriting it for every mouse move would wake
    // every clipboard watcher of the desktop for nothing. Once another program (or another
    // part of this one) has put something else there, the next copy writes again. Returns
    // whether it wrote.
    bool copyToClipboard(QClipboard* clipboard) const;

signals:
    void textChanged(const QString& text);
    void providerChanged(const QString& code, const QString& name);

private:
    QString m_service;
    QString m_topic;
    QString m_item;
    QString m_text;
    QString m_providerCode;
    QString m_providerName;
    // The copy this item last put on the clipboard; the clipboard owns it and drops it (the
    // pointer becomes null) when something else takes its place.
    mutable QPointer<QMimeData> m_onClipboard;
};

}  // namespace tovra
