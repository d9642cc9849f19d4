#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "bill/ui/panels.h"

namespace tovra {

QWidget* buildVoucherPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* grid = new QGridLayout(page);
    const std::pair<const char*, const char*> boxes[4] = {{"ED_SourceID", "傳票編號"},
                                                          {"ED_SourceMark", "傳票摘要"},
                                                          {"ED_SourceDEPNO", "傳輸部門"},
                                                          {"ED_SourceDate", "傳輸日期"}};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(
            caption(QStringLiteral("bsSkinStdLabel%1").arg(24 + i), QString::fromUtf8(boxes[i].second), page), i, 0);
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(boxes[i].first));
        e->setMinimumWidth(chars(e, i == 1 ? 40 : 16));
        grid->addWidget(e, i, 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    return page;
}

}  // namespace tovra
