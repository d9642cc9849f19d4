#include "bill/ui/form_tovra_bill.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace tovra {

TFormTovraBill::TFormTovraBill(const QString& hostFolder, QWidget* parent)
    : QWidget(parent)
    , m_hostFolder(hostFolder)
{
    setObjectName("FormTovraBill");
    setWindowTitle(QStringLiteral("寄賣進貨作業"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("寄賣進貨作業"), this));
    resize(1000, 640);
}

TFormTovraBill::~TFormTovraBill()
{
    FormDestroy();
}

void TFormTovraBill::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    emit closed();
}

void TFormTovraBill::FormClose()
{
}

void TFormTovraBill::FormDestroy()
{
    if (auto notify = std::exchange(m_destroyNotify, nullptr))
        notify(this);
}

}  // namespace tovra
