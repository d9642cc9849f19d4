#pragma once
// The Ui port on real Qt widgets: modal boxes over the window that owns the logic.
#include <QList>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/os/ui_port.h"
#include "platform/widgets/scan_burst.h"

class QDialog;
class QProgressDialog;

namespace tovra {

// Turns an edit mask of the ERP's form ("!0000/99/99;1;_") into Qt's ("9999/00/00;_").
// The ERP's '0' is a required digit and '9' an optional one; Qt has them the other way round.
QString qtInputMask(const QString& erpMask);

class QtUi : public Ui {
public:
    // focusResolver finds a control by its component name; the default searches the owner's children.
    explicit QtUi(QWidget* owner, std::function<QWidget*(const QString&)> focusResolver = {});
    ~QtUi() override;

    void warning(const QString& text) override;
    void information(const QString& text) override;
    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    bool confirmGivingUp(const QString& text) override;
    std::optional<QString> prompt(const QString& caption, const QString& label, const QString& initial,
                                  const QString& mask = {}) override;
    std::optional<QString> passwordPrompt(const QString& caption, const QString& label) override;
    void setBusy(bool busy) override;
    void focus(const QString& controlName) override;
    void setClipboardText(const QString& text) override;
    void injectLeftArrow() override;
    // A modal QProgressDialog over the owner, made at the first step and gone at the last.
    bool progress(const QString& label, int done, int total) override;
    // The longest pause between two keys of a scanner's burst, which a question does not take
    // for an answer.
    void setScanGap(qint64 ms) { m_scanGapMs = ms; }

    // The owner goes while a box of it may be open (the host closes the window from inside a
    // box's loop): the open boxes end as by Escape (No, cancel), and from now on every box is
    // answered so at once without being shown, so that the command that asked unwinds without
    // waiting for anyone. What a box would have said is still written to the log.
    void answerNothingMore();
    bool answersNothing() const { return m_answersNothing; }

private:
    class OpenBox;

    QString title() const;
    // Shows box modally unless nothing is answered any more; its result, or Rejected.
    int exec(QDialog& box);
    void showBox(int icon, const char* kind, const QString& text);
    bool ask(const QString& text, int byEnter);

    QPointer<QWidget> m_owner;
    std::function<QWidget*(const QString&)> m_resolve;
    qint64 m_scanGapMs = ScanBurst::kDefaultMaxGapMs;
    int m_busyDepth = 0;
    // The progress box of the step running now; gone when it ends.
    std::unique_ptr<QProgressDialog> m_progress;
    qint64 m_progressShownAt = 0;
    // The boxes open now, innermost last.
    QList<QPointer<QDialog>> m_open;
    bool m_answersNothing = false;
};

}  // namespace tovra
