#pragma once
// The window of the demo's history module: the provider's products, each with a tick box.
#include <QDialog>
#include <QList>

#include "demo/history/provider_history.h"

class QListWidget;

namespace tovra::demo {

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(const QString& providerId, QList<HistoryItem> items, QWidget* parent = nullptr);
    QList<bool> checked() const;
    const QList<HistoryItem>& items() const { return m_items; }

private:
    QList<HistoryItem> m_items;
    QListWidget* m_list = nullptr;
};

}  // namespace tovra::demo
