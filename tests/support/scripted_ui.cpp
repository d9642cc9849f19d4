#include "support/scripted_ui.h"

namespace tovra {

ScriptedUi::Answer ScriptedUi::next(const QString& question)
{
    if (m_answers.empty())
        throw UnexpectedQuestion("unexpected question: " + question.toStdString());
    Answer a = std::move(m_answers.front());
    m_answers.pop_front();
    return a;
}

bool ScriptedUi::confirm(const QString& text)
{
    m_log.append({Kind::Confirm, text});
    Answer a = next(text);
    if (auto* yes = std::get_if<bool>(&a))
        return *yes;
    throw UnexpectedQuestion("a Yes/No question was answered with text: " + text.toStdString());
}

std::optional<QString> ScriptedUi::prompt(const QString& caption, const QString& label, const QString& initial,
                                          const QString&)
{
    m_log.append({Kind::Prompt, caption + QLatin1Char('|') + label + QLatin1Char('|') + initial});
    Answer a = next(caption + ": " + label);
    if (std::holds_alternative<Cancel>(a))
        return std::nullopt;
    if (auto* text = std::get_if<QString>(&a))
        return *text;
    throw UnexpectedQuestion("a prompt was answered with Yes/No: " + label.toStdString());
}

std::optional<QString> ScriptedUi::passwordPrompt(const QString& caption, const QString& label)
{
    m_log.append({Kind::PasswordPrompt, caption + QLatin1Char('|') + label});
    Answer a = next(caption + ": " + label);
    if (std::holds_alternative<Cancel>(a))
        return std::nullopt;
    if (auto* text = std::get_if<QString>(&a))
        return *text;
    throw UnexpectedQuestion("a password prompt was answered with Yes/No: " + label.toStdString());
}

QStringList ScriptedUi::texts() const
{
    QStringList out;
    for (const Entry& e : m_log)
        out.append(e.text);
    return out;
}

// ---- progress

bool ScriptedUi::progress(const QString& label, int done, int total)
{
    m_progressSteps.append({label, done, total});
    if (m_cancelProgressAt >= 0 && done >= m_cancelProgressAt && done < total)
        m_progressCancelled = true;
    const bool answer = !m_progressCancelled;
    if (done >= total)
        m_progressCancelled = false;  // the box is gone
    return answer;
}

}  // namespace tovra
