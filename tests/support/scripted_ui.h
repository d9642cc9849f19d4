#pragma once
// A Ui for tests and scripted runs: records every message and answers questions from a queue.
// A question with no answer queued is a fault of the scenario and throws UnexpectedQuestion,
// a failure of the port, which the command boundary lets through to the test.
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <variant>

#include "platform/os/ui_port.h"

namespace tovra {

class UnexpectedQuestion : public UiPortFailure {
public:
    using UiPortFailure::UiPortFailure;
};

class ScriptedUi : public Ui {
public:
    enum class Kind { Warning, Information, Message, Confirm, Prompt, PasswordPrompt };
    struct Entry {
        Kind kind;
        QString text;
        bool operator==(const Entry&) const = default;
    };
    // A prompt answered as cancelled.
    struct Cancel { };
    using Answer = std::variant<bool, QString, Cancel>;

    void warning(const QString& text) override { m_log.append({Kind::Warning, text}); }
    void information(const QString& text) override { m_log.append({Kind::Information, text}); }
    void message(const QString& text) override { m_log.append({Kind::Message, text}); }
    bool confirm(const QString& text) override;
    std::optional<QString> prompt(const QString& caption, const QString& label, const QString& initial,
                                  const QString& mask = {}) override;
    // Logged as "caption|label"; answered from the queue as a prompt is.
    std::optional<QString> passwordPrompt(const QString& caption, const QString& label) override;
    void setBusy(bool busy) override { m_busyDepth += busy ? 1 : -1; }
    void focus(const QString& controlName) override
    {
        m_focus = controlName;
        m_focusLog.append(controlName);
    }
    void setClipboardText(const QString& text) override { m_clipboard = text; }
    void injectLeftArrow() override { ++m_leftArrows; }
    // ---- progress ----
    // Every step is recorded; with cancelProgressAt(n) the clerk presses cancel once the box
    // shows n steps done.
    struct ProgressStep {
        QString label;
        int done;
        int total;
        bool operator==(const ProgressStep&) const = default;
    };
    bool progress(const QString& label, int done, int total) override;
    void cancelProgressAt(int done) { m_cancelProgressAt = done; }
    const QList<ProgressStep>& progressSteps() const { return m_progressSteps; }

    void answer(Answer a) { m_answers.push_back(std::move(a)); }
    bool answersLeft() const { return !m_answers.empty(); }

    const QList<Entry>& log() const { return m_log; }
    // Texts of every message shown so far, in order, whatever their kind.
    QStringList texts() const;
    // Texts of the Yes/No questions asked so far, in order.
    QStringList questions() const
    {
        QStringList out;
        for (const Entry& e : m_log)
            if (e.kind == Kind::Confirm)
                out.append(e.text);
        return out;
    }
    void clear() { m_log.clear(); }
    int busyDepth() const { return m_busyDepth; }
    const QString& focused() const { return m_focus; }
    const QStringList& focusLog() const { return m_focusLog; }
    // The last text put on the clipboard, and how many left-arrow presses were injected.
    const QString& clipboard() const { return m_clipboard; }
    int leftArrows() const { return m_leftArrows; }
    // The clerk presses the progress box's stop button once done rows are through.
    void stopProgressAt(int done) { cancelProgressAt(done); }
    // The last step reported; -1 before any.
    int progressDone() const { return m_progressSteps.isEmpty() ? -1 : m_progressSteps.last().done; }
    int progressTotal() const { return m_progressSteps.isEmpty() ? -1 : m_progressSteps.last().total; }

private:
    Answer next(const QString& question);

    QList<Entry> m_log;
    std::deque<Answer> m_answers;
    int m_busyDepth = 0;
    QString m_focus;
    QStringList m_focusLog;
    QString m_clipboard;
    int m_leftArrows = 0;
    QList<ProgressStep> m_progressSteps;
    int m_cancelProgressAt = -1;
    bool m_progressCancelled = false;
};

}  // namespace tovra
