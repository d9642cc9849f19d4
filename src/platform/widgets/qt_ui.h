#pragma once
// The Ui port on real Qt widgets: modal boxes over the window that owns the logic.
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/os/ui_port.h"
#include "platform/widgets/scan_burst.h"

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

private:
    QString title() const;

    QPointer<QWidget> m_owner;
    std::function<QWidget*(const QString&)> m_resolve;
    qint64 m_scanGapMs = ScanBurst::kDefaultMaxGapMs;
    int m_busyDepth = 0;
    // The progress box of the step running now; gone when it ends.
    std::unique_ptr<QProgressDialog> m_progress;
    qint64 m_progressShownAt = 0;
};

}  // namespace tovra
