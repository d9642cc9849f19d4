#pragma once
// Keeps the keyboard in a window whose keys are its commands (the function keys of a data-entry
// window are shortcuts that work only while the focus is inside it).
//
// Without this the keys are lost twice: a message box that closes leaves the focus wherever the
// window system puts it (with no window manager, nowhere in the application at all), and a
// window opened inside a host's MDI area holds no focus of its own until it is clicked.
#include <QWidget>

namespace tovra {

// Whenever window's top-level window becomes active while window is the active MDI child (or
// is the top-level itself), the focus goes back to the control inside it that had it last, or
// to the window itself. Calling it again on the same window changes nothing.
void holdKeyboardFocus(QWidget* window);

// Makes window's top-level the active window and puts the focus inside window, as after a
// click into it. The window system may activate later; the focus follows when it does.
void takeKeyboardFocus(QWidget* window);

}  // namespace tovra
