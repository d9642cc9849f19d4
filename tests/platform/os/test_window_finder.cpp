// Finding a sibling program's window, against a real X server (Xvfb) started for each test
// and stopped by its process id.
#include "platform/os/window_finder.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

using namespace tovra;

namespace {

// An Xvfb on a display number it picks itself among the free ones (-displayfd).
class Xvfb {
public:
    Xvfb()
    {
        m_process.setProgram(QStringLiteral("Xvfb"));
        m_process.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("320x240x24")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) {
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(line);
    }
    ~Xvfb()
    {
        m_process.terminate();  // SIGTERM to its pid
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString display() const { return m_display; }
    QString error() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QString m_display;
};

// A client that makes windows the way a program's toolkit would.
class Client {
public:
    explicit Client(const QString& display) : m_c(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_c))
            m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    ~Client() { xcb_disconnect(m_c); }
    bool ok() const { return m_screen != nullptr; }

    xcb_window_t window(xcb_window_t parent = 0, bool mapped = true)
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent ? parent : m_screen->root, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        if (mapped)
            xcb_map_window(m_c, w);
        return w;
    }
    void property(xcb_window_t w, const char* name, const char* type, const QByteArray& value)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, atom(name), atom(type), 8, uint32_t(value.size()),
                            value.constData());
    }
    void destroy(xcb_window_t w) { xcb_destroy_window(m_c, w); }
    // Makes sure the server has done all of the above before the finder asks.
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    xcb_connection_t* m_c;
    xcb_screen_t* m_screen = nullptr;
};

QByteArray wmClass(const char* instance, const char* cls)
{
    return QByteArray(instance) + '\0' + QByteArray(cls) + '\0';
}

class WindowFinderX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start: " << qPrintable(m_server.error());
        m_client = std::make_unique<Client>(m_server.display());
        ASSERT_TRUE(m_client->ok());
    }
    Xvfb m_server;
    std::unique_ptr<Client> m_client;
};

TEST_F(WindowFinderX11, FindsTopLevelWindowsByClassOrTitle)
{
    Client& c = *m_client;
    const xcb_window_t report = c.window();
    c.property(report, "WM_CLASS", "STRING", wmClass("pelmar", "TFormPelmar"));
    c.property(report, "_NET_WM_NAME", "UTF8_STRING", QByteArray("TFormKanto"));
    c.property(report, "WM_NAME", "STRING", QByteArray("old name"));
    const xcb_window_t hidden = c.window(0, false);  // never mapped: still exists
    c.property(hidden, "WM_CLASS", "STRING", wmClass("helvin", "TFormHelvin"));
    c.property(hidden, "WM_NAME", "STRING", QByteArray("Label printer"));
    const xcb_window_t frame = c.window();  // a window manager's frame around a client
    const xcb_window_t client = c.window(frame);
    c.property(client, "WM_CLASS", "STRING", wmClass("valmont", "TFormValmont"));
    c.property(client, "_NET_WM_NAME", "UTF8_STRING", QByteArray("回傳確認"));
    const xcb_window_t inner = c.window(c.window(client));  // a control deep inside a window
    c.property(inner, "WM_CLASS", "STRING", wmClass("deep", "TFormDeep"));
    c.sync();

    struct Case {
        WindowQuery query;
        bool exists;
    };
    const Case cases[] = {
        {WindowQuery::byClass(QStringLiteral("TFormPelmar")), true},
        {WindowQuery::byClass(QStringLiteral("pelmar")), true},  // the instance name
        {WindowQuery::byClass(QStringLiteral("tformPELMAR")), true},  // case does not matter
        {WindowQuery::byClass(QStringLiteral("TFormPel")), false},  // no prefix match
        {WindowQuery::byClass(QStringLiteral("TFormKanto")), false},  // a title is not a class
        {WindowQuery::byTitle(QStringLiteral("TFormKanto")), true},
        {WindowQuery::byTitle(QStringLiteral("old name")), true},
        {WindowQuery::byTitle(QStringLiteral("TFormPelmar")), false},  // a class is not a title
        {WindowQuery::byClass(QStringLiteral("TFormHelvin")), true},
        {WindowQuery::byTitle(QStringLiteral("Label printer")), true},
        {WindowQuery::byClass(QStringLiteral("TFormValmont")), true},
        {WindowQuery::byTitle(QStringLiteral("回傳確認")), true},
        {WindowQuery::byClass(QStringLiteral("TFormDeep")), false},  // not a top-level window
        {WindowQuery::byClass(QStringLiteral("TFormBrisca")), false},
        {WindowQuery::byClass(QString()), false},
        {WindowQuery::byTitle(QString()), false},
    };
    X11WindowFinder finder(m_server.display());
    for (const Case& k : cases)
        EXPECT_EQ(finder.exists(k.query), k.exists)
            << (k.query.by == WindowQuery::By::Class ? "class " : "title ") << qPrintable(k.query.name);

    // Each question asks the server anew: a closed window is gone at once.
    c.destroy(report);
    c.sync();
    EXPECT_FALSE(finder.exists(WindowQuery::byClass(QStringLiteral("TFormPelmar"))));
    EXPECT_TRUE(finder.exists(WindowQuery::byClass(QStringLiteral("TFormHelvin"))));
}

TEST_F(WindowFinderX11, WithoutAWindowSystemNoWindowExists)
{
    const xcb_window_t w = m_client->window();
    m_client->property(w, "WM_CLASS", "STRING", wmClass("brisca", "TFormBrisca"));
    m_client->sync();
    const WindowQuery query = WindowQuery::byClass(QStringLiteral("TFormBrisca"));
    qputenv("DISPLAY", m_server.display().toLatin1());
    ASSERT_TRUE(X11WindowFinder().exists(query));  // the environment's display

    // A display nobody serves, and no display at all.
    EXPECT_FALSE(X11WindowFinder(QStringLiteral(":4711")).exists(query));
    qunsetenv("DISPLAY");
    EXPECT_FALSE(X11WindowFinder().exists(query));
    EXPECT_FALSE(systemWindowFinder()->exists(query));

    // The process's platform decides: offscreen has no windows, even with a live DISPLAY.
    qputenv("DISPLAY", m_server.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EXPECT_FALSE(systemWindowFinder()->exists(query));
    qputenv("QT_QPA_PLATFORM", "xcb");
    EXPECT_TRUE(systemWindowFinder()->exists(query));
}

TEST_F(WindowFinderX11, AServerThatWentAwayAnswersNoneAndIsAskedAgainWhenBack)
{
    const WindowQuery query = WindowQuery::byClass(QStringLiteral("TFormBrisca"));
    auto other = std::make_unique<Xvfb>();
    ASSERT_FALSE(other->display().isEmpty());
    auto client = std::make_unique<Client>(other->display());
    ASSERT_TRUE(client->ok());
    const xcb_window_t w = client->window();
    client->property(w, "WM_CLASS", "STRING", wmClass("brisca", "TFormBrisca"));
    client->sync();
    // One finder follows DISPLAY as it changes; its connection is kept between questions.
    X11WindowFinder finder;
    qputenv("DISPLAY", other->display().toLatin1());
    ASSERT_TRUE(finder.exists(query));
    other.reset();  // the server is gone under the kept connection, the window's client still there
    EXPECT_FALSE(finder.exists(query));
    EXPECT_FALSE(finder.exists(query));
    client.reset();

    const xcb_window_t back = m_client->window();
    m_client->property(back, "WM_CLASS", "STRING", wmClass("brisca", "TFormBrisca"));
    m_client->sync();
    qputenv("DISPLAY", m_server.display().toLatin1());
    EXPECT_TRUE(finder.exists(query));
}

}  // namespace
