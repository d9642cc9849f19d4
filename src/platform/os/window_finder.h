#pragma once
// "A window of class X exists" / "a window titled X exists": the bill asks before starting a
// sibling program, so that a second copy is not started while one is open. Behind a small
// interface so that the logic's tests answer it themselves.
#include <QString>
#include <memory>

namespace tovra {

struct WindowQuery {
    enum class By { Class, Title };
    By by = By::Class;
    QString name;

    static WindowQuery byClass(const QString& name) { return {By::Class, name}; }
    static WindowQuery byTitle(const QString& name) { return {By::Title, name}; }
};

class WindowFinder {
public:
    virtual ~WindowFinder() = default;
    // True when a top-level window matching the query exists, shown or hidden.
    virtual bool exists(const WindowQuery& query) = 0;
};

// Where no window system answers: no window ever exists.
class NoWindowFinder : public WindowFinder {
public:
    bool exists(const WindowQuery&) override { return false; }
};

// Asks an X server. A class matches a top-level window's WM_CLASS instance or class name, a
// title its _NET_WM_NAME or WM_NAME; both without regard to case, as the programs of the
// ERP were found by name on their first platform (and Qt writes the instance name in lower
// case). Top-level means a child of the root, a client inside a window manager's frame (one
// level down), or a window the window manager lists in _NET_CLIENT_LIST. The connection is
// opened at the first question and kept: opening one costs tens of milliseconds (measured
// on Xvfb) against a few hundred microseconds for the question itself, and the companion
// check runs on every change of the bill header. A connection the server broke, or one to
// another display than DISPLAY now names, is opened anew; a server that cannot be reached
// answers "none".
class X11WindowFinder : public WindowFinder {
public:
    // display as in DISPLAY (":1"); empty: the DISPLAY of the environment, none when unset.
    explicit X11WindowFinder(QString display = QString());
    ~X11WindowFinder() override;
    X11WindowFinder(const X11WindowFinder&) = delete;
    X11WindowFinder& operator=(const X11WindowFinder&) = delete;
    bool exists(const WindowQuery& query) override;

private:
    class Connection;
    QString m_display;
    std::unique_ptr<Connection> m_connection;
};

// The finder for this process: X11 when the application's platform is xcb (or, without a
// GUI application, when QT_QPA_PLATFORM is unset or xcb and DISPLAY is set), else none
// (offscreen, Wayland, no display).
std::unique_ptr<WindowFinder> systemWindowFinder();

// The same, made at its first question: a window that may never ask opens no connection to
// the display for it.
class LazySystemWindowFinder : public WindowFinder {
public:
    bool exists(const WindowQuery& query) override
    {
        if (!m_finder)
            m_finder = systemWindowFinder();
        return m_finder->exists(query);
    }

private:
    std::unique_ptr<WindowFinder> m_finder;
};

}  // namespace tovra
