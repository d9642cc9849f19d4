#include "demo/history/history_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/files/texts.h"

namespace tovra::demo {

HistoryDialog::HistoryDialog(const QString& providerId, QList<HistoryItem> items, QWidget* parent)
    : QDialog(parent)
    , m_items(std::move(items))
{
    setWindowTitle(QStringLiteral("歷史商品"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(m_items.isEmpty()
                                     ? QStringLiteral("廠商 %1 沒有進貨紀錄。").arg(providerId)
                                     : QStringLiteral("廠商 %1 進過的商品，勾選要加入單據的：").arg(providerId),
                                 this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("historyList"));
    for (const HistoryItem& item : m_items) {
        auto* row = new QListWidgetItem(QStringLiteral("%1　%2　%3　最近 %4　進價 %5　共 %6")
                                            .arg(item.code, item.name, item.unit, item.lastDate,
                                                 files::floatToStr(item.lastCost), files::floatToStr(item.quantity)),
                                        m_list);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("加入"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 420);
}

QList<bool> HistoryDialog::checked() const
{
    QList<bool> out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->checkState() == Qt::Checked);
    return out;
}

}  // namespace tovra::demo
