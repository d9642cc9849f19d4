/*
 * Shows the entry form for one provider and stores it on Save. The constructor fills the combos
 * from the shared name lists; save() gathers the fields, has checkNewProvider judge them and calls
 * insertNewProvider when nothing is refused. Refusals and database errors appear in the label
 * below the fields and leave the form open. The clerk's id is copied, but the connection is held
 * by reference and must outlive the dialog.
 */
#include "demo/provider/provider_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "demo/provider/new_provider.h"
#include "platform/db/db_error.h"

namespace tovra::demo {

ProviderDialog::ProviderDialog(db::Connection& conn, const QString& user, QWidget* parent)
    : QDialog(parent)
    , m_conn(conn)
    , m_user(user)
{
    setWindowTitle(QStringLiteral("新增廠商"));
    setObjectName(QStringLiteral("TFormQuenda"));
    auto* form = new QFormLayout;
    // The widgets get no parent here; adding them to the layouts below hands them to the dialog,
    // which deletes them.
    m_id = new QLineEdit;
    m_name = new QLineEdit;
    m_taxKind = new QComboBox;
    // Items must keep the list's order, because save() stores the selected index. A filled combo
    // starts on its first item, so a new form already has a valid choice.
    m_taxKind->addItems(taxKindNames());
    m_priceFlag = new QComboBox;
    m_priceFlag->addItems(priceFlagNames());
    m_closeDay = new QLineEdit(QStringLiteral("31"));
    m_id->setObjectName(QStringLiteral("PROVIDER_ID"));
    m_name->setObjectName(QStringLiteral("PROVIDER_NAME"));
    m_taxKind->setObjectName(QStringLiteral("Tax_Kind"));
    m_priceFlag->setObjectName(QStringLiteral("PRICE_FLAG"));
    m_closeDay->setObjectName(QStringLiteral("close_accdate"));
    form->addRow(QStringLiteral("廠商編號"), m_id);
    form->addRow(QStringLiteral("廠商名稱"), m_name);
    form->addRow(QStringLiteral("稅別"), m_taxKind);
    form->addRow(QStringLiteral("價格取用"), m_priceFlag);
    form->addRow(QStringLiteral("結帳日"), m_closeDay);
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00020"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("儲存"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Accepting is left to save(); wired directly to accept(), the button would close the form
    // with nothing stored.
    connect(buttons, &QDialogButtonBox::accepted, this, &ProviderDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    m_id->setFocus();
}

void ProviderDialog::save()
{
    // The combo index becomes the stored text: the second tax kind, index 1, is saved as "1".
    const NewProvider p{m_id->text(), m_name->text(), QString::number(m_taxKind->currentIndex()),
                        QString::number(m_priceFlag->currentIndex()), m_closeDay->text()};
    try {
        const QString problem = checkNewProvider(m_conn, p);
        if (!problem.isEmpty()) {
            m_problem->setText(problem);
            return;
        }
        insertNewProvider(m_conn, p, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")), m_user);
    } catch (const db::DbError& e) {
        // This covers a failure in the lookup as well as in the insert.
        m_problem->setText(QStringLiteral("廠商未存檔：%1").arg(e.message()));
        return;
    }
    // Set before accept(), since the caller reads it as soon as exec() returns.
    m_created = p.id;
    accept();
}

}  // namespace tovra::demo
