// kexora-journey-first-paint TITLE RRGGBB OUT.png SECONDS: watches the X display ($DISPLAY) for a
// top-level window with that title, and once it is viewable grabs it again and again until its
// top left pixel has the colour given (the window shows what its program drew) or the window
// goes. For windows that live too short for the journeys' look every few milliseconds: a splash
// shown while a program starts. It prints "watching" once it sees the display, so that the
// program can be started then; the last grab goes to OUT.png.
//
// Exit status: 0 the window showed the colour; 1 it went without showing it; 2 it never came
// within the seconds given, or the display cannot be used.
#include <QByteArray>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* p)
{
    return Reply<T>(p, &std::free);
}

xcb_atom_t atom(xcb_connection_t* pConnection, const char* pszName)
{
    auto found = reply(xcb_intern_atom_reply(
        pConnection,
        xcb_intern_atom(pConnection, 0, static_cast<uint16_t>(std::strlen(pszName)), pszName),
        nullptr));
    return found ? found->atom : xcb_atom_t(XCB_ATOM_NONE);
}

class Display
{
public:
    Display() : m_pConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_pConnection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_pConnection)).data->root;
        m_netWmName = atom(m_pConnection, "_NET_WM_NAME");
        m_utf8 = atom(m_pConnection, "UTF8_STRING");
        // The maps and reparentings below the root wake the watch: no look without a change.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_pConnection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_pConnection);
        m_bUsable = true;
    }
    ~Display() { xcb_disconnect(m_pConnection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool usable() const { return m_bUsable; }

    // A viewable window with the title: a child of the root, or the child of a window manager's
    // frame there; 0 when there is none.
    xcb_window_t find(const std::string& strTitle)
    {
        for (xcb_window_t top : children(m_root)) {
            // A window manager's frame maps its client inside: that wakes the watch too.
            const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_pConnection, top, XCB_CW_EVENT_MASK, &mask);
            if (matches(top, strTitle))
                return top;
            for (xcb_window_t inner : children(top)) {
                if (matches(inner, strTitle))
                    return inner;
            }
        }
        return 0;
    }

    // Blocks until something changes below the root or a frame, or the display goes (false).
    bool waitForChange()
    {
        xcb_flush(m_pConnection);
        xcb_generic_event_t* pEvent = xcb_wait_for_event(m_pConnection);
        if (!pEvent)
            return false;
        std::free(pEvent);
        return true;
    }

    // The window's pixels, or a null image once it is no longer viewable.
    QImage grab(xcb_window_t window)
    {
        auto geometry = reply(xcb_get_geometry_reply(
            m_pConnection, xcb_get_geometry(m_pConnection, window), nullptr));
        if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
            return {};
        auto image = reply(
            xcb_get_image_reply(m_pConnection,
                                xcb_get_image(m_pConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                              0, geometry->width, geometry->height, ~0u),
                                nullptr));
        if (!image)
            return {};
        const int nBytes = xcb_get_image_data_length(image.get());
        if (nBytes < geometry->width * geometry->height * 4)
            return {};
        QImage picture(xcb_get_image_data(image.get()), geometry->width, geometry->height,
                       geometry->width * 4, QImage::Format_RGB32);
        return picture.copy();
    }

private:
    std::vector<xcb_window_t> children(xcb_window_t window)
    {
        auto tree = reply(
            xcb_query_tree_reply(m_pConnection, xcb_query_tree(m_pConnection, window), nullptr));
        if (!tree)
            return {};
        const xcb_window_t* pChildren = xcb_query_tree_children(tree.get());
        return std::vector<xcb_window_t>(pChildren,
                                         pChildren + xcb_query_tree_children_length(tree.get()));
    }

    bool matches(xcb_window_t window, const std::string& strTitle)
    {
        auto attributes = reply(xcb_get_window_attributes_reply(
            m_pConnection, xcb_get_window_attributes(m_pConnection, window), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            return false;
        for (const auto& [name, type] :
             {std::pair{m_netWmName, m_utf8},
              std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
            auto property = reply(xcb_get_property_reply(
                m_pConnection, xcb_get_property(m_pConnection, 0, window, name, type, 0, 256),
                nullptr));
            if (property && xcb_get_property_value_length(property.get()) > 0)
                return std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                                   static_cast<size_t>(
                                       xcb_get_property_value_length(property.get()))) == strTitle;
        }
        return false;
    }

    xcb_connection_t* m_pConnection;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    bool m_bUsable = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s TITLE RRGGBB OUT.png SECONDS\n", argv[0]);
        return 2;
    }
    const std::string strTitle = argv[1];
    const QRgb colour = 0xff000000u | static_cast<QRgb>(std::strtoul(argv[2], nullptr, 16));
    const QString strOut = QString::fromLocal8Bit(argv[3]);
    const auto deadline = Clock::now() + std::chrono::seconds(std::atoi(argv[4]));

    Display display;
    if (!display.usable()) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    std::printf("watching\n");
    std::fflush(stdout);

    xcb_window_t window = 0;
    while (!(window = display.find(strTitle))) {
        if (Clock::now() >= deadline || !display.waitForChange()) {
            std::fprintf(stderr, "no window titled '%s'\n", strTitle.c_str());
            return 2;
        }
    }
    // It lives a moment only: looked at again and again, each look a round trip to the server.
    QImage last;
    while (Clock::now() < deadline) {
        QImage picture = display.grab(window);
        if (picture.isNull())
            break;
        last = std::move(picture);
        if (last.pixel(0, 0) == colour) {
            last.save(strOut);
            std::printf("painted %dx%d\n", last.width(), last.height());
            return 0;
        }
    }
    if (!last.isNull())
        last.save(strOut);
    std::fprintf(stderr, "'%s' went without showing #%06x (last grab: top left #%06x)\n",
                 strTitle.c_str(), colour & 0xffffffu,
                 last.isNull() ? 0u : last.pixel(0, 0) & 0xffffffu);
    return 1;
}
