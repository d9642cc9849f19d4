/*
 * Translates known platform refusals for the clerk and keeps a progress box out of the way of
 * other boxes. progress() records the label and total of the running step, so that closeProgress()
 * can end the box with them before a message or question is shown.
 */
#include "bill/ui/clerk_ui.h"

#include <QHash>

namespace tovra {

QString clerkText(const QString& text)
{
    // The platform's refusals that reach the clerk, and what they mean at this window.
    static const QHash<QString, QString> words{
        {QStringLiteral("Dataset not in edit or insert mode"),
         QStringLiteral("目前沒有修改或新增中的單據，無須存檔。")},
        {QStringLiteral("Cannot perform this operation on an empty dataset"),
         QStringLiteral("沒有資料，無法執行此項作業。")},
        {QStringLiteral("Must apply updates before refreshing data"),
         QStringLiteral("本月的單據在此視窗中已有存檔或刪除，請重新選擇年月以更新資料。")},
        {QStringLiteral("Unable to Load DLL"), QStringLiteral("無法載入模組。")},
    };
    // Only the first line is looked up; whatever follows, line break included, is appended
    // untranslated.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QString first = end < 0 ? text : text.left(end);
    const auto it = words.constFind(first);
    if (it == words.constEnd())
        return text;
    return end < 0 ? *it : *it + text.mid(end);
}

bool ClerkUi::progress(const QString& label, int done, int total)
{
    if (done >= total) {
        // A box already closed for a message is not reported as finished a second time.
        const bool went = m_boxOpen ? m_shown.progress(label, done, total) : true;
        const bool ok = went && !m_cancelled;
        m_boxOpen = m_cancelled = false;
        return ok;
    }
    // A remembered cancel answers here without reopening the box, until the final call clears it.
    if (m_cancelled)
        return false;
    m_boxOpen = true;
    m_label = label;
    m_total = total;
    return m_shown.progress(label, done, total);
}

void ClerkUi::closeProgress()
{
    if (!m_boxOpen)
        return;
    m_boxOpen = false;
    // Reporting the step as complete closes the box; a false answer means a cancel, which later
    // progress() calls must still return.
    if (!m_shown.progress(m_label, m_total, m_total))
        m_cancelled = true;
}

}  // namespace tovra
