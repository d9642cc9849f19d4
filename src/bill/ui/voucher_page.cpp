// The voucher page "傳票資料": the bill's voucher, as the header display looks it up. Most starts
// of the window never turn to it, so its boxes are made the first time it is shown: a start
// neither builds nor polishes them. Made then, it is the same page, filled from the form as the
// other boxes of the display are.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "bill/bill_form.h"
#include "bill/ui/panels.h"

namespace tovra {

namespace {

struct VoucherBox {
    const char* name;
    const char* caption;
    QString bill::FormControls::*value;
};

// In screen order; the captions are bsSkinStdLabel24 … bsSkinStdLabel27.
const VoucherBox kBoxes[4] = {{"ED_SourceID", "傳票編號", &bill::FormControls::ED_SourceID},
                              {"ED_SourceMark", "傳票摘要", &bill::FormControls::ED_SourceMark},
                              {"ED_SourceDEPNO", "傳輸部門", &bill::FormControls::ED_SourceDEPNO},
                              {"ED_SourceDate", "傳輸日期", &bill::FormControls::ED_SourceDate}};

class VoucherPage : public QWidget {
public:
    explicit VoucherPage(bill::BillForm& form) : m_form(form) { setObjectName(QStringLiteral("TabSheet3")); }

    void setVisible(bool visible) override
    {
        // Made before the page shows, so that they are laid out and shown with it.
        if (visible && !m_boxes[0])
            build();
        QWidget::setVisible(visible);
    }

private:
    void build()
    {
        auto* grid = new QGridLayout(this);
        for (int i = 0; i < 4; ++i) {
            grid->addWidget(
                caption(QStringLiteral("bsSkinStdLabel%1").arg(24 + i), QString::fromUtf8(kBoxes[i].caption), this), i,
                0);
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(kBoxes[i].name));
            e->setMinimumWidth(chars(e, i == 1 ? 40 : 16));
            grid->addWidget(e, i, 1, Qt::AlignLeft);
            m_boxes[i] = e;
        }
        grid->setColumnStretch(2, 1);
        grid->setRowStretch(4, 1);
        connect(&m_form, &bill::BillForm::modelChanged, this, &VoucherPage::showModel);
        showModel();
    }

    void showModel()
    {
        const bill::FormControls& m = m_form.model();
        for (int i = 0; i < 4; ++i)
            if (const QString& text = m.*kBoxes[i].value; m_boxes[i]->text() != text)
                m_boxes[i]->setText(text);
    }

    bill::BillForm& m_form;
    QLineEdit* m_boxes[4] = {};
};

}  // namespace

QWidget* buildVoucherPage(bill::BillForm& form) { return new VoucherPage(form); }

}  // namespace tovra
