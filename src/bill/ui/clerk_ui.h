#pragma once
// The bill window's messages as the clerk reads them. The record sets and the sibling-module
// loader refuse in the platform's own English ("Dataset not in edit or insert mode" when F8 is
// pressed with nothing being edited); the window shows those refusals in the clerk's words and
// passes every other message, question and request through unchanged.
//
// A box that comes up while a long step shows its progress (an import row whose code asks
// whether to create a product) closes the progress box first: that box blocks the window it
// belongs to, and would block the question too. The next step opens it again; a cancel the
// clerk pressed before holds until the step ends.
#include <QString>

#include "platform/os/ui_port.h"

namespace tovra {

// The clerk's words for a message whose first line is one of the platform's refusals; any
// other text as it is.
QString clerkText(const QString& text);

class ClerkUi : public Ui {
public:
    // shown must outlive this object.
    explicit ClerkUi(Ui& shown) : m_shown(shown) { }

    void warning(const QString& text) override
    {
        closeProgress();
        m_shown.warning(clerkText(text));
    }
    void information(const QString& text) override
    {
        closeProgress();
        m_shown.information(clerkText(text));
    }
    void message(const QString& text) override
    {
        closeProgress();
        m_shown.message(clerkText(text));
    }
    bool confirm(const QString& text) override
    {
        closeProgress();
        return m_shown.confirm(text);
    }
    bool confirmGivingUp(const QString& text) override
    {
        closeProgress();
        return m_shown.confirmGivingUp(text);
    }
    std::optional<QString> prompt(const QString& caption, const QString& label, const QString& initial,
                                  const QString& mask = {}) override
    {
        closeProgress();
        return m_shown.prompt(caption, label, initial, mask);
    }
    std::optional<QString> passwordPrompt(const QString& caption, const QString& label) override
    {
        closeProgress();
        return m_shown.passwordPrompt(caption, label);
    }
    void setBusy(bool busy) override { m_shown.setBusy(busy); }
    void focus(const QString& controlName) override { m_shown.focus(controlName); }
    void setClipboardText(const QString& text) override { m_shown.setClipboardText(text); }
    void injectLeftArrow() override { m_shown.injectLeftArrow(); }
    bool progress(const QString& label, int done, int total) override;

private:
    void closeProgress();

    Ui& m_shown;
    // The progress box of the step under way: open, or closed for a box; its label and total.
    bool m_boxOpen = false;
    bool m_cancelled = false;
    QString m_label;
    int m_total = 0;
};

}  // namespace tovra
