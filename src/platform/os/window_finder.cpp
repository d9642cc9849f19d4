#include "platform/os/window_finder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace tovra {

namespace {

// free() for replies, on every path.
template <typename T> struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) { }
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<xcb_window_t> children(xcb_connection_t* c, const QList<xcb_window_t>& parents)
{
    // All questions first, then the answers: one round trip for the lot.
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (xcb_window_t w : parents)
        cookies.push_back(xcb_query_tree(c, w));
    QList<xcb_window_t> out;
    for (auto cookie : cookies) {
        Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, cookie, nullptr));
        if (!r)
            continue;  // the window went away meanwhile
        const xcb_window_t* kids = xcb_query_tree_children(r.p);
        out.append(QList<xcb_window_t>(kids, kids + xcb_query_tree_children_length(r.p)));
    }
    return out;
}

QList<xcb_window_t> clientList(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t list = atom(c, "_NET_CLIENT_LIST");
    if (list == XCB_ATOM_NONE)
        return {};
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1u << 16), nullptr));
    if (!r || r->format != 32)
        return {};
    const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r.p));
    return QList<xcb_window_t>(w, w + xcb_get_property_value_length(r.p) / 4);
}

// The names a window answers to for the query, as texts.
QStringList names(const QByteArray& value, xcb_atom_t type, bool splitAtNul)
{
    const QList<QByteArray> parts = splitAtNul ? value.split('\0') : QList<QByteArray>{value};
    QStringList out;
    for (const QByteArray& p : parts) {
        if (p.isEmpty())
            continue;
        // STRING is Latin-1; UTF8_STRING (and, for the ASCII names asked for, COMPOUND_TEXT)
        // read as UTF-8.
        out << (type == XCB_ATOM_STRING ? QString::fromLatin1(p) : QString::fromUtf8(p));
    }
    return out;
}

}  // namespace

class X11WindowFinder::Connection {
public:
    explicit Connection(const QByteArray& display)
        : m_display(display)
        , m_c(xcb_connect(display.constData(), &m_screen))
    {
    }
    ~Connection() { xcb_disconnect(m_c); }  // also right for a failed connect
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return m_c && !xcb_connection_has_error(m_c); }
    xcb_connection_t* get() const { return m_c; }
    int screen() const { return m_screen; }
    QByteArray display() const { return m_display; }

private:
    QByteArray m_display;
    int m_screen = 0;
    xcb_connection_t* m_c;
};

X11WindowFinder::X11WindowFinder(QString display) : m_display(std::move(display)) { }

X11WindowFinder::~X11WindowFinder() = default;

namespace {

bool findIn(xcb_connection_t* c, int screen, const WindowQuery& query)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return false;
    const xcb_window_t root = it.data->root;

    // Top-level windows: the root's children, what lies directly inside them (a reparenting
    // window manager's frames hold the clients there) and the window manager's client list.
    QList<xcb_window_t> windows = children(c, {root});
    windows += children(c, windows);
    windows += clientList(c, root);

    QList<xcb_atom_t> properties;
    if (query.by == WindowQuery::By::Class)
        properties = {XCB_ATOM_WM_CLASS};
    else
        properties = {atom(c, "_NET_WM_NAME"), XCB_ATOM_WM_NAME};

    struct Ask {
        xcb_get_property_cookie_t cookie;
        bool wmClass;
    };
    std::vector<Ask> asks;
    asks.reserve(size_t(windows.size() * properties.size()));
    for (xcb_window_t w : windows)
        for (xcb_atom_t p : properties)
            if (p != XCB_ATOM_NONE)
                asks.push_back(
                    {xcb_get_property(c, 0, w, p, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), p == XCB_ATOM_WM_CLASS});

    bool found = false;
    for (const Ask& a : asks) {
        // Every reply is collected, also after a match, so none is left queued on the connection.
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, a.cookie, nullptr));
        if (found || !r || r->format != 8)
            continue;
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(r.p)),
                               xcb_get_property_value_length(r.p));
        for (const QString& n : names(value, r->type, a.wmClass))
            if (n.compare(query.name, Qt::CaseInsensitive) == 0)
                found = true;
    }
    return found;
}

}  // namespace

bool X11WindowFinder::exists(const WindowQuery& query)
{
    if (query.name.isEmpty())
        return false;
    const QByteArray display = m_display.isEmpty() ? qgetenv("DISPLAY") : m_display.toLocal8Bit();
    if (display.isEmpty())
        return false;  // no window system: xcb would otherwise guess one
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_connection || !m_connection->ok() || m_connection->display() != display)
            m_connection = std::make_unique<Connection>(display);
        if (!m_connection->ok())
            return false;
        const bool found = findIn(m_connection->get(), m_connection->screen(), query);
        if (m_connection->ok())
            return found;
        // The server broke the kept connection (it was restarted): ask once more on a new one.
    }
    return false;
}

std::unique_ptr<WindowFinder> systemWindowFinder()
{
    QString platform;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        platform = QGuiApplication::platformName();
    else
        platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    // "xcb:option=value" names the xcb platform too.
    if (platform.section(QLatin1Char(':'), 0, 0) != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return std::make_unique<NoWindowFinder>();
    return std::make_unique<X11WindowFinder>();
}

}  // namespace tovra
