// SPDX-License-Identifier: MIT
#include "platform/game_window.h"

#include <xcb/xcb.h>

#include <csignal>
#include <ctime>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace vantrel::platform {

namespace {

// The game's own window class, the WM_CLASS names its window gets when the
// Windows build runs under Wine ("ut2004.exe") or Proton (Steam's app id), and
// those of the native builds, whose SDL windows are named after their
// executables.
constexpr std::array<std::string_view, 6> kGameClasses = {"UT2004UnrealWWindowsViewportWindow",
                                                          "ut2004.exe",
                                                          "steam_app_13230",
                                                          "ut2004",
                                                          "ut2004-powerpc64le",
                                                          "ut2004-bin"};

// Upper bounds for one property read, in 32-bit units. WM_CLASS is two short
// names; a client list of this length is far beyond any real desktop.
constexpr std::uint32_t kClassUnits = 256;
constexpr std::uint32_t kClientListUnits = 65536;

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isGameName(std::string_view name) {
    return std::any_of(kGameClasses.begin(), kGameClasses.end(), [name](std::string_view game) {
        return name.size() == game.size() &&
               std::equal(name.begin(), name.end(), game.begin(),
                          [](char a, char b) { return foldCase(a) == foldCase(b); });
    });
}

// WM_CLASS holds "instance\0class\0". A part cut off by the read limit is not
// compared, as it cannot be known to be a whole name.
bool isGameClass(const xcb_get_property_reply_t& reply) {
    if (reply.format != 8) {
        return false;
    }
    std::string_view rest(static_cast<const char*>(xcb_get_property_value(&reply)),
                          static_cast<std::size_t>(xcb_get_property_value_length(&reply)));
    for (int part = 0; part < 2 && !rest.empty(); ++part) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos && reply.bytes_after != 0) {
            return false;
        }
        if (isGameName(rest.substr(0, end))) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        rest.remove_prefix(end + 1);
    }
    return false;
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Windows may vanish between the request and its reply; their errors are
// expected and simply dropped.
Reply<xcb_get_property_reply_t> propertyReply(xcb_connection_t* c,
                                              xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    return reply;
}

Reply<xcb_query_tree_reply_t> treeReply(xcb_connection_t* c, xcb_query_tree_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(c, cookie, &error));
    std::free(error);
    return reply;
}

// The windows a WINDOW property lists, into `windows`; none when the reply is
// missing or of another kind.
void windowsIn(const xcb_get_property_reply_t* reply, std::vector<xcb_window_t>& windows) {
    windows.clear();
    if (reply == nullptr || reply->type != XCB_ATOM_WINDOW || reply->format != 32) {
        return;
    }
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    windows.assign(first, first + xcb_get_property_value_length(reply) / 4);
}

xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, &error));
    std::free(error);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A write to an X server that has just ended raises SIGPIPE, which would end
// the whole program. The signal is held back while the finder talks to the
// server, and one that came meanwhile is dropped; the broken connection itself
// is noticed through xcb.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeHeld() {
        if (!alreadyPending_) {
            const timespec noWait{};
            while (sigtimedwait(&pipe_, nullptr, &noWait) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool alreadyPending_;
};

} // namespace

struct GameWindowFinder::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t clientListAtom = XCB_ATOM_NONE;
    xcb_atom_t wmCheckAtom = XCB_ATOM_NONE;

    ~Impl() { disconnect(); }

    bool connect() {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c) != 0) {
            xcb_disconnect(c);
            return false;
        }
        // Interned, not only looked up: a window manager started later uses
        // the same atoms.
        clientListAtom = internAtom(c, "_NET_CLIENT_LIST");
        wmCheckAtom = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
        if (clientListAtom == XCB_ATOM_NONE || wmCheckAtom == XCB_ATOM_NONE) {
            xcb_disconnect(c);
            return false;
        }
        connection = c;
        return true;
    }

    void disconnect() {
        if (connection != nullptr) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
    }

    bool scan() {
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
             it.rem > 0; xcb_screen_next(&it)) {
            if (scanScreen(it.data->root)) {
                return true;
            }
        }
        return false;
    }

    // The first level's requests go out together, the root's children among
    // them: without a window manager they are walked with no further round
    // trip, and with one the answer is simply dropped. A tick then costs two
    // round trips either way.
    bool scanScreen(xcb_window_t root) {
        const xcb_get_property_cookie_t listCookie = xcb_get_property(
            connection, 0, root, clientListAtom, XCB_ATOM_WINDOW, 0, kClientListUnits);
        const xcb_get_property_cookie_t checkCookie =
            xcb_get_property(connection, 0, root, wmCheckAtom, XCB_ATOM_WINDOW, 0, 1);
        const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(connection, root);
        const Reply<xcb_get_property_reply_t> list = propertyReply(connection, listCookie);
        windowsIn(propertyReply(connection, checkCookie).get(), wm_);
        if (list && list->type == XCB_ATOM_WINDOW && !wm_.empty()) {
            // A list is only trusted while its window manager runs: its check
            // window must still exist and point to itself. A manager that
            // went away leaves a stale list behind.
            const xcb_get_property_cookie_t selfCookie =
                xcb_get_property(connection, 0, wm_.front(), wmCheckAtom, XCB_ATOM_WINDOW, 0, 1);
            windowsIn(list.get(), clients_);
            requestClasses(clients_);
            windowsIn(propertyReply(connection, selfCookie).get(), self_);
            if (!self_.empty() && self_.front() == wm_.front()) {
                xcb_discard_reply(connection, treeCookie.sequence);
                return readClasses(clients_, nullptr);
            }
            discardClasses(0, classCookies_.size());
        }
        return walk(treeCookie);
    }

    // The root's children, and under those without WM_CLASS (frames of a
    // reparenting window manager) their children.
    bool walk(xcb_query_tree_cookie_t rootTree) {
        const Reply<xcb_query_tree_reply_t> tree = treeReply(connection, rootTree);
        if (!tree) {
            return false;
        }
        const xcb_window_t* first = xcb_query_tree_children(tree.get());
        topLevel_.assign(first, first + xcb_query_tree_children_length(tree.get()));
        frames_.clear();
        requestClasses(topLevel_);
        if (readClasses(topLevel_, &frames_)) {
            return true;
        }

        treeCookies_.clear();
        for (const xcb_window_t frame : frames_) {
            treeCookies_.push_back(xcb_query_tree(connection, frame));
        }
        framed_.clear();
        for (const xcb_query_tree_cookie_t cookie : treeCookies_) {
            if (const Reply<xcb_query_tree_reply_t> reply = treeReply(connection, cookie)) {
                const xcb_window_t* child = xcb_query_tree_children(reply.get());
                framed_.insert(framed_.end(), child,
                               child + xcb_query_tree_children_length(reply.get()));
            }
        }
        requestClasses(framed_);
        return readClasses(framed_, nullptr);
    }

    // All requests of a level go out before the first reply is awaited, so a
    // level costs one round trip however many windows it has.
    void requestClasses(const std::vector<xcb_window_t>& windows) {
        classCookies_.clear();
        for (const xcb_window_t window : windows) {
            classCookies_.push_back(xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS,
                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, kClassUnits));
        }
    }

    // True when one of the windows whose classes were requested last has the
    // game's class. Windows that have no WM_CLASS at all are added to
    // `unclassed` when it is given. The last reply is awaited first: once it
    // is in, so are all the others, and reading them needs no further wait for
    // the server.
    bool readClasses(const std::vector<xcb_window_t>& windows,
                     std::vector<xcb_window_t>* unclassed) {
        for (std::size_t i = classCookies_.size(); i-- > 0;) {
            const Reply<xcb_get_property_reply_t> reply =
                propertyReply(connection, classCookies_[i]);
            if (!reply) {
                continue;
            }
            if (reply->type == XCB_ATOM_NONE) {
                if (unclassed != nullptr) {
                    unclassed->push_back(windows[i]);
                }
            } else if (isGameClass(*reply)) {
                discardClasses(0, i);
                return true;
            }
        }
        return false;
    }

    // Replies that will not be read are dropped as they arrive.
    void discardClasses(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            xcb_discard_reply(connection, classCookies_[i].sequence);
        }
    }

    // Kept from tick to tick, so that a tick allocates only what xcb hands
    // out for the replies, and frees it again.
    std::vector<xcb_window_t> wm_;
    std::vector<xcb_window_t> self_;
    std::vector<xcb_window_t> clients_;
    std::vector<xcb_window_t> topLevel_;
    std::vector<xcb_window_t> frames_;
    std::vector<xcb_window_t> framed_;
    std::vector<xcb_query_tree_cookie_t> treeCookies_;
    std::vector<xcb_get_property_cookie_t> classCookies_;
};

GameWindowFinder::GameWindowFinder() : impl_(std::make_unique<Impl>()) {}

GameWindowFinder::~GameWindowFinder() = default;

bool GameWindowFinder::gameWindowExists() {
    const SigpipeHeld sigpipeHeld;
    // The connection is kept between calls. One that broke (the X server
    // ended or restarted) is replaced by a new one, and the question asked
    // again there; a new connection that fails means there is no display.
    for (;;) {
        const bool fresh = impl_->connection == nullptr;
        if (fresh && !impl_->connect()) {
            return false;
        }
        const bool found = impl_->scan();
        if (xcb_connection_has_error(impl_->connection) == 0) {
            return found;
        }
        impl_->disconnect();
        if (fresh) {
            return false;
        }
    }
}

} // namespace vantrel::platform
