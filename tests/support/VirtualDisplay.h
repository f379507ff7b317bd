#pragma once
// A private X display for a test that needs real windows, as a person would see them:
// Xvfb on a free display number, chosen by the server itself. For the life of the object
// the programs a test starts show their windows there. The test finds a dialog by its
// title and closes it as a window manager's close button would.
#include "support/ProgramRun.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

class CVirtualDisplay {
public:
    // `output` receives the X server's own output (its display number first).
    explicit CVirtualDisplay(const std::filesystem::path& output)
    {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty())
            return;
        m_server = std::make_unique<CProgramRun>(
            std::vector<std::string>{xvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"},
            output);
        const std::string number = AwaitNumber(10000);
        if (number.empty())
            return;
        xcb_connection_t* connection = ::xcb_connect((":" + number).c_str(), nullptr);
        if (::xcb_connection_has_error(connection) != 0) {
            ::xcb_disconnect(connection);
            return;
        }
        m_connection = connection;
        Override("DISPLAY", ":" + number, 0);
        Override("QT_QPA_PLATFORM", "xcb", 1);
    }
    ~CVirtualDisplay()
    {
        for (int i = 0; i < 2; ++i) {
            if (m_hadOld[i])
                ::setenv(m_names[i].c_str(), m_old[i].c_str(), 1);
            else if (!m_names[i].empty())
                ::unsetenv(m_names[i].c_str());
        }
        if (m_connection != nullptr)
            ::xcb_disconnect(m_connection);
    }
    CVirtualDisplay(const CVirtualDisplay&) = delete;
    CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

    // False when no X server could be started here (no Xvfb installed, say).
    bool Ready() const { return m_connection != nullptr; }

    // A mapped dialog window titled `title` (UTF-8), waiting at most `waitMs`; 0 when none.
    xcb_window_t AwaitDialog(const std::string& title, int waitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            if (const xcb_window_t w = FindDialog(title); w != 0)
                return w;
            if (std::chrono::steady_clock::now() >= end)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Waits at most `waitMs` for `window` to be hidden or gone; false when it stays.
    bool AwaitGone(xcb_window_t window, int waitMs)
    {
        for (int waited = 0; IsViewable(window); waited += 20) {
            if (waited >= waitMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // From now on, every top-level window that is shown (mapped) is remembered, however
    // briefly it stays up.
    void WatchMaps()
    {
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        ::xcb_change_window_attributes(m_connection, Root(), XCB_CW_EVENT_MASK, &mask);
        ::xcb_flush(m_connection);
    }

    // The titles (UTF-8) of the windows shown since WatchMaps(), in order.
    std::vector<std::string> MappedTitles()
    {
        while (xcb_generic_event_t* event = ::xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                m_mapped.push_back(reinterpret_cast<xcb_map_notify_event_t*>(event)->window);
            std::free(event);
        }
        std::vector<std::string> titles;
        for (xcb_window_t window : m_mapped)
            titles.push_back(Property(window, "_NET_WM_NAME"));
        return titles;
    }

    // Asks the window to close, as the close button of its frame would.
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = Atom("WM_PROTOCOLS");
        event.data.data32[0] = Atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        ::xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        ::xcb_flush(m_connection);
    }

private:
    static std::string FindProgram(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        std::istringstream dirs(path != nullptr ? path : "/usr/bin");
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
                return dir + "/" + name;
        return "";
    }

    // The display number the server writes once it accepts clients.
    std::string AwaitNumber(int waitMs)
    {
        for (int waited = 0; waited <= waitMs; waited += 10) {
            std::istringstream lines(m_server->Output());
            for (std::string line; std::getline(lines, line);)
                if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos && !lines.eof())
                    return line;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }

    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = ::xcb_intern_atom_reply(
            m_connection, ::xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_window_t Root() { return ::xcb_setup_roots_iterator(::xcb_get_setup(m_connection)).data->root; }

    xcb_window_t FindDialog(const std::string& title)
    {
        const xcb_window_t root = Root();
        xcb_query_tree_reply_t* tree = ::xcb_query_tree_reply(m_connection, ::xcb_query_tree(m_connection, root), nullptr);
        if (tree == nullptr)
            return 0;
        const xcb_window_t* children = ::xcb_query_tree_children(tree);
        xcb_window_t found = 0;
        for (int i = 0; i < ::xcb_query_tree_children_length(tree) && found == 0; ++i)
            if (IsViewable(children[i]) && IsDialog(children[i]) && Property(children[i], "_NET_WM_NAME") == title)
                found = children[i];
        std::free(tree);
        return found;
    }

    bool IsViewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t* attributes = ::xcb_get_window_attributes_reply(
            m_connection, ::xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return viewable;
    }

    bool IsDialog(xcb_window_t window)
    {
        const std::string types = Property(window, "_NET_WM_WINDOW_TYPE");
        const xcb_atom_t dialog = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= types.size(); at += sizeof(xcb_atom_t))
            if (std::memcmp(types.data() + at, &dialog, sizeof(xcb_atom_t)) == 0)
                return true;
        return false;
    }

    // A window property's bytes, whatever its type ("" when the window has none).
    std::string Property(xcb_window_t window, const char* name)
    {
        xcb_get_property_reply_t* reply = ::xcb_get_property_reply(
            m_connection, ::xcb_get_property(m_connection, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        std::string value;
        if (reply != nullptr)
            value.assign(static_cast<const char*>(::xcb_get_property_value(reply)),
                         static_cast<std::size_t>(::xcb_get_property_value_length(reply)));
        std::free(reply);
        return value;
    }

    void Override(const char* name, const std::string& value, int slot)
    {
        m_names[slot] = name;
        const char* old = std::getenv(name);
        m_hadOld[slot] = old != nullptr;
        if (old != nullptr)
            m_old[slot] = old;
        ::setenv(name, value.c_str(), 1);
    }

    std::unique_ptr<CProgramRun> m_server;
    xcb_connection_t* m_connection = nullptr;
    std::vector<xcb_window_t> m_mapped;
    std::string m_names[2];
    std::string m_old[2];
    bool m_hadOld[2] = {};
};
