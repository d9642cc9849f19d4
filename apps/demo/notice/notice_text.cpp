/*
 * Words the demo programs' notices from their positional arguments, leaving the caller to show or
 * print them.
 */
#include "demo/notice/notice_text.h"

namespace tovra::demo {

QString recomputationNotice(const QStringList& arguments)
{
    // A blank first argument counts as no bill; further arguments are ignored.
    if (arguments.isEmpty() || arguments.first().trimmed().isEmpty())
        return QStringLiteral("沒有指定單據，平均成本未重新計算。");
    return QStringLiteral("重新計算單據 %1 各商品的平均成本…").arg(arguments.first());
}

QString sendCheckNotice(const QStringList& arguments)
{
    QString text = QStringLiteral("回傳確認：檢查待回傳的單據…");
    if (!arguments.isEmpty())
        text += QStringLiteral("\n（未使用的參數：%1）").arg(arguments.join(QLatin1Char(' ')));
    return text;
}

}  // namespace tovra::demo
