/*
 * Shows the entry form for one product and stores it on Save. The constructor builds the fields;
 * save() hands their text to checkNewProduct and then insertNewProduct, and puts a refusal or a
 * database error in the label below them. After a successful insert it records the code and
 * accepts, so the caller reads createdId() once exec() returns. The connection is held by
 * reference and must outlive the dialog.
 */
#include "demo/product/product_dialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "demo/product/new_product.h"
#include "platform/db/db_error.h"

namespace tovra::demo {

ProductDialog::ProductDialog(db::Connection& conn, const QString& code, QWidget* parent) : QDialog(parent), m_conn(conn)
{
    setWindowTitle(QStringLiteral("新增商品"));
    setObjectName(QStringLiteral("TFormMirelo"));
    auto* form = new QFormLayout;
    // The widgets are made without a parent; the dialog takes ownership through the layouts they
    // are added to.
    m_id = new QLineEdit(code);
    m_name = new QLineEdit;
    // This unit and the zero cost below pass the check as they stand, so a scanned code needs just
    // a name.
    m_unit = new QLineEdit(QStringLiteral("個"));
    m_cost = new QLineEdit(QStringLiteral("0"));
    m_id->setObjectName(QStringLiteral("PROD_ID"));
    m_name->setObjectName(QStringLiteral("PROD_NAME"));
    m_unit->setObjectName(QStringLiteral("UNITNAME"));
    m_cost->setObjectName(QStringLiteral("STD_COST"));
    form->addRow(QStringLiteral("商品編號"), m_id);
    form->addRow(QStringLiteral("商品名稱"), m_name);
    form->addRow(QStringLiteral("單位"), m_unit);
    form->addRow(QStringLiteral("標準進價"), m_cost);
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00020"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("儲存"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    // Save goes to save() and not straight to accept(), which would close the form before anything
    // was checked.
    connect(buttons, &QDialogButtonBox::accepted, this, &ProductDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // The code came from the scan; the name is what the clerk types first.
    (code.isEmpty() ? m_id : m_name)->setFocus();
}

void ProductDialog::save()
{
    const NewProduct p{m_id->text(), m_name->text(), m_unit->text(), m_cost->text()};
    try {
        const QString problem = checkNewProduct(m_conn, p);
        if (!problem.isEmpty()) {
            m_problem->setText(problem);
            return;
        }
        insertNewProduct(m_conn, p, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    } catch (const db::DbError& e) {
        m_problem->setText(QStringLiteral("商品未存檔：%1").arg(e.message()));
        return;
    }
    // The check has refused a padded code, so this is exactly the stored PROD_ID. It must be set
    // before accept() ends exec().
    m_created = p.id;
    accept();
}

}  // namespace tovra::demo
