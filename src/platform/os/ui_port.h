#pragma once
// The screen as the logic sees it. Logic never includes a widget: it asks this port to show a
// message, ask a question or move the focus, and tests answer through a scripted port.
#include <QString>
#include <optional>
#include <stdexcept>

namespace tovra {

// A failure of the port itself rather than of the command it served, such as a scripted port
// asked a question it holds no answer for. The command boundary lets it through instead of
// showing it as a warning, so that the run that asked fails where it asked.
class UiPortFailure : public std::logic_error {
public:
    using std::logic_error::logic_error;
    ~UiPortFailure() override;
};

class Ui {
public:
    virtual ~Ui();

    virtual void warning(const QString& text) = 0;  // warning box with OK
    virtual void information(const QString& text) = 0;  // information box with OK
    virtual void message(const QString& text) = 0;  // plain message box
    // Yes/No confirmation: anything but Yes (No, Escape, closing the box) is No.
    virtual bool confirm(const QString& text) = 0;
    // The same for a question whose Yes must not come from a reflex (it gives something up, or
    // starts something a stray Enter of a scanner should not): Enter answers No. A port without
    // default buttons asks it as confirm().
    virtual bool confirmGivingUp(const QString& text) { return confirm(text); }
    // Text prompt; nullopt when the clerk closes the box without confirming. A mask such as
    // "!0000/99/99;1;_" restricts what can be typed.
    virtual std::optional<QString> prompt(const QString& caption, const QString& label, const QString& initial,
                                          const QString& mask = {}) = 0;
    // A prompt whose typing is hidden, for a password: nothing typed is shown, and the initial
    // text is always empty. nullopt when cancelled. A port that cannot hide the typing asks
    // nothing and answers as cancelled, which no password check lets through.
    virtual std::optional<QString> passwordPrompt(const QString& caption, const QString& label);
    virtual void setBusy(bool busy) = 0;
    // Moves the keyboard focus to the control of that component name.
    virtual void focus(const QString& controlName) = 0;
    // Puts plain text on the system clipboard, for the next program the clerk pastes into (the
    // product module prefills the code of a product being created from it).
    virtual void setClipboardText(const QString& text) = 0;
    // Queues a left-arrow key press for the control that has the focus; it is handled after the
    // key being handled now, as if the clerk had pressed it (the code cell of the line grid
    // moves back onto the code just entered).
    virtual void injectLeftArrow() = 0;

    // ---- progress of a long step ----
    // Shows (or moves on) a progress box with a cancel button: done of total steps so far. The
    // box goes away once done reaches total. Answers false when the clerk cancelled, from then
    // until the box is gone. A port that shows nothing lets the step run to its end.
    virtual bool progress(const QString& label, int done, int total);
};

// Busy cursor for the length of a scope, restored however the scope ends.
class BusyCursor {
public:
    explicit BusyCursor(Ui& ui) : m_ui(ui) { m_ui.setBusy(true); }
    ~BusyCursor() { m_ui.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    Ui& m_ui;
};

}  // namespace tovra
