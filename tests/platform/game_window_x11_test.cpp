// SPDX-License-Identifier: MIT
#include "platform/game_window.h"

#include "support/scoped_env.h"
#include "support/test_window.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using vantrel::platform::GameWindowFinder;
using vantrel::test::ScopedEnv;
using vantrel::test::TestWindow;
using vantrel::test::TestWindowOptions;
using vantrel::test::XvfbServer;

namespace {

// Waits for what other processes (a window manager) do in their own time.
template <typename Condition> bool eventually(Condition condition) {
    // Polls every 20 ms for up to 20 seconds, then asks once more, so a condition that turns true
    // right at the deadline still passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return condition();
}

// Options for a window placed inside a frame window; frameClass, empty by default, gives the frame
// a class, and the cases below expect the game to count only inside an unclassed frame.
TestWindowOptions framed(const std::string& frameClass = {}) {
    TestWindowOptions options;
    options.framed = true;
    options.frameClass = frameClass;
    return options;
}

TestWindowOptions titled(const std::string& title) {
    TestWindowOptions options;
    options.title = title;
    return options;
}

// The HiddenGameWindow case uses this to show that whether the window is mapped does not matter to
// the finder.
TestWindowOptions unmapped() {
    TestWindowOptions options;
    options.mapped = false;
    return options;
}

// Deleter for xcb replies, which xcb hands to the caller to release with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The test's own connection, to build window trees and set properties the way
// a window manager would.
class XConnection {
public:
    // xcb_connect returns a connection object even when it fails, so the error is checked and the
    // object disconnected before throwing; root_ is the root window of the first screen.
    explicit XConnection(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(c_) != 0) {
            xcb_disconnect(c_);
            throw std::runtime_error("cannot connect to " + display);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~XConnection() { xcb_disconnect(c_); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_window_t root() const { return root_; }

    // Interns the atom, creating it if absent since only_if_exists is 0, and blocks for the reply,
    // which is freed on return.
    xcb_atom_t atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply->atom;
    }

    // An unmapped window; the finder does not care whether it is shown.
    xcb_window_t createWindow(xcb_window_t parent) {
        // The id is made locally; the window is 10 by 10 with no border, inherits depth and visual
        // from its parent, and stays unmapped.
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }

    // WM_CLASS holds the instance and class names as two NUL-terminated strings back to back, so
    // callers pass both NULs, as in the 22-byte "ut2004.exe\0ut2004.exe\0".
    void setClass(xcb_window_t window, std::string_view instanceAndClass) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                            8, static_cast<std::uint32_t>(instanceAndClass.size()),
                            instanceAndClass.data());
    }

    // Replaces the named property with a list of 32-bit window ids, the form _NET_CLIENT_LIST and
    // _NET_SUPPORTING_WM_CHECK take.
    void setWindows(xcb_window_t window, const char* property,
                    const std::vector<xcb_window_t>& windows) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_WINDOW, 32,
                            static_cast<std::uint32_t>(windows.size()), windows.data());
    }

    void destroy(xcb_window_t window) { xcb_destroy_window(c_, window); }

    // Reads up to 1024 32-bit units of the property; a failed request or a value of another type
    // gives an empty list. The value length is in bytes, so dividing by 4 gives the count of ids.
    std::vector<xcb_window_t> windows(xcb_window_t window, const char* property) {
        std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(property), XCB_ATOM_WINDOW, 0, 1024),
            nullptr));
        if (!reply || reply->type != XCB_ATOM_WINDOW) {
            return {};
        }
        const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        return {first, first + xcb_get_property_value_length(reply.get()) / 4};
    }

    // Returns once the server has carried out everything sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    xcb_connection_t* c_;
    xcb_window_t root_;
};

// Each test has its own X server and points $DISPLAY at it.
class OnOwnDisplay {
protected:
    // server_ is declared before display_, so the server is up before DISPLAY is set to its name,
    // and DISPLAY is restored before the server is torn down.
    XvfbServer server_;
    ScopedEnv display_{"DISPLAY", server_.display()};
};

// Bases are built in the order listed, so the server and DISPLAY are in place before any test body
// makes a finder.
class Finder : public OnOwnDisplay, public testing::Test {};

TEST_F(Finder, NoWindowsNoGame) {
    EXPECT_FALSE(GameWindowFinder().gameWindowExists());
}

// The same finder is asked before and after the close, so whatever it keeps between calls must not
// carry over the earlier answer.
TEST_F(Finder, WindowThatWentAwayIsNoLongerFound) {
    GameWindowFinder finder;
    TestWindow game(server_.display(), "ut2004.exe", "ut2004.exe");
    ASSERT_TRUE(finder.gameWindowExists());
    game.close();
    EXPECT_FALSE(finder.gameWindowExists());
}

TEST_F(Finder, GameAmongOtherWindowsIsFound) {
    TestWindow editor(server_.display(), "gedit", "Gedit");
    TestWindow game(server_.display(), "ut2004.exe", "ut2004.exe", framed());
    TestWindow terminal(server_.display(), "xterm", "XTerm");
    EXPECT_TRUE(GameWindowFinder().gameWindowExists());
}

struct ClassCase {
    const char* name;
    const char* instance;
    const char* windowClass;
    TestWindowOptions options;
    bool isGame;
};

class WindowClass : public OnOwnDisplay, public testing::TestWithParam<ClassCase> {};

// Only one window exists, made with the case's instance, class and options, so the answer rests on
// that window alone.
TEST_P(WindowClass, AloneDecidesWhetherItIsTheGame) {
    const ClassCase& c = GetParam();
    TestWindow window(server_.display(), c.instance, c.windowClass, c.options);
    EXPECT_EQ(GameWindowFinder().gameWindowExists(), c.isGame);
}

// Names count only when whole and matched without regard to letter case: the game's window class,
// Wine's executable name, Proton's steam_app_13230 and native names. Longer names, the title, and
// a game inside a classed frame do not count, while an unmapped game does.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowClass,
    testing::Values(
        ClassCase{"GameClassAsInstance", "UT2004UnrealWWindowsViewportWindow", "Unreal", {}, true},
        ClassCase{
            "GameClassInOtherCase", "viewport", "ut2004unrealwwindowsviewportwindow", {}, true},
        ClassCase{"WineExecutableName", "ut2004.exe", "ut2004.exe", {}, true},
        ClassCase{"WineExecutableNameInCapitals", "UT2004.EXE", "Wine", {}, true},
        ClassCase{"ProtonAppId", "steam_app_13230", "steam_app_13230", {}, true},
        ClassCase{"ProtonAppIdAsClassInOtherCase", "game", "Steam_App_13230", {}, true},
        ClassCase{"UnrelatedApplication", "xterm", "XTerm", {}, false},
        ClassCase{"NativeGameNamedAfterItsExecutable", "UT2004", "UT2004", {}, true},
        ClassCase{"NativeGameOnPpc64le", "UT2004-powerpc64le", "UT2004-powerpc64le", {}, true},
        ClassCase{"NativePortOf2004", "ut2004-bin", "ut2004-bin", {}, true},
        ClassCase{"NameThatOnlyStartsLikeTheGame", "ut2004.exe.old", "ut2004-editor", {}, false},
        ClassCase{"OtherSteamApp", "steam_app_132300", "steam_app_1323", {}, false},
        ClassCase{"GameNameOnlyInTitle", "notes", "Notes",
                  titled("UT2004UnrealWWindowsViewportWindow"), false},
        ClassCase{"GameInsideUnclassedFrame", "ut2004.exe", "ut2004.exe", framed(), true},
        ClassCase{"UnrelatedWindowInsideUnclassedFrame", "xterm", "XTerm", framed(), false},
        ClassCase{"GameChildOfClassedWindowIsNotTopLevel", "ut2004.exe", "ut2004.exe",
                  framed("Browser"), false},
        ClassCase{"HiddenGameWindow", "ut2004.exe", "ut2004.exe", unmapped(), true}),
    [](const testing::TestParamInfo<ClassCase>& row) { return row.param.name; });

// The client list of a window manager, set by hand: the game window sits three
// levels down, where only the list can lead to it.
struct ClientListCase {
    const char* name;
    bool managerAlive;     // its check window exists
    bool checkNamesItself; // and names itself, as a running manager's does
    bool isGame;
};

class ClientList : public OnOwnDisplay, public testing::TestWithParam<ClientListCase> {};

// The game window sits under root, outer and inner, and root points _NET_SUPPORTING_WM_CHECK at
// check; the expected results say the client list counts only when check still exists and names
// itself.
TEST_P(ClientList, IsTrustedOnlyWhileItsManagerRuns) {
    const ClientListCase& c = GetParam();
    XConnection x(server_.display());
    const xcb_window_t outer = x.createWindow(x.root());
    const xcb_window_t inner = x.createWindow(outer);
    const xcb_window_t game = x.createWindow(inner);
    // Instance then class, each NUL-terminated: 10 + 1 + 10 + 1 = 22 bytes.
    x.setClass(game, std::string_view("ut2004.exe\0ut2004.exe\0", 22));
    const xcb_window_t check = x.createWindow(x.root());
    if (c.checkNamesItself) {
        x.setWindows(check, "_NET_SUPPORTING_WM_CHECK", {check});
    }
    x.setWindows(x.root(), "_NET_SUPPORTING_WM_CHECK", {check});
    x.setWindows(x.root(), "_NET_CLIENT_LIST", {game});
    if (!c.managerAlive) {
        // Destroyed only after root's property is set, so root still names a window that no longer
        // exists, as a departed manager would leave it.
        x.destroy(check);
    }
    // Without this the requests could still sit in the test's buffer when the finder looks on its
    // own connection.
    x.sync();
    EXPECT_EQ(GameWindowFinder().gameWindowExists(), c.isGame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientList,
    testing::Values(ClientListCase{"RunningManagerListIsUsed", true, true, true},
                    ClientListCase{"ListLeftByDepartedManagerIsIgnored", false, true, false},
                    ClientListCase{"CheckWindowNotNamingItselfIsNoManager", true, false, false}),
    [](const testing::TestParamInfo<ClientListCase>& row) { return row.param.name; });

// Each test starts a window manager on its own server and keeps a second connection to read the
// manager's client list.
class UnderWindowManager : public OnOwnDisplay, public testing::Test {
protected:
    void SetUp() override { server_.startWindowManager(); }

    // True once the manager has put any window in _NET_CLIENT_LIST on root.
    bool listed() { return !x_.windows(x_.root(), "_NET_CLIENT_LIST").empty(); }

    // Members are built after the bases, so the server exists when this connects to it.
    XConnection x_{server_.display()};
};

TEST_F(UnderWindowManager, ManagedGameWindowIsFoundUntilItCloses) {
    GameWindowFinder finder;
    TestWindow game(server_.display(), "ut2004.exe", "ut2004.exe");
    // The finder is asked only after the manager has listed the window, and is then polled, since
    // the manager acts in its own time.
    ASSERT_TRUE(eventually([&] { return listed(); }));
    EXPECT_TRUE(eventually([&] { return finder.gameWindowExists(); }));
    // The manager may list the window a little longer; the finder must cope.
    game.close();
    // Asked at once, with no waiting, while the manager's list may still name the closed window.
    EXPECT_FALSE(finder.gameWindowExists());
}

TEST_F(UnderWindowManager, ManagedUnrelatedWindowIsNotTheGame) {
    TestWindow terminal(server_.display(), "xterm", "XTerm");
    ASSERT_TRUE(eventually([&] { return listed(); }));
    // The manager's list is filled before asking, so a finder taking any listed window as the game
    // would fail here.
    EXPECT_FALSE(GameWindowFinder().gameWindowExists());
}

struct NoDisplayCase {
    const char* name;
    std::optional<std::string> display;
};

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

// Asked twice, so a call after a failed attempt to connect must also answer false rather than
// fail.
TEST_P(NoDisplay, MeansNoGameWindow) {
    ScopedEnv display("DISPLAY", GetParam().display);
    GameWindowFinder finder;
    EXPECT_FALSE(finder.gameWindowExists());
    EXPECT_FALSE(finder.gameWindowExists());
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDisplay,
                         testing::Values(NoDisplayCase{"Unset", std::nullopt},
                                         NoDisplayCase{"Empty", ""},
                                         NoDisplayCase{"Malformed", "no display here"}),
                         [](const testing::TestParamInfo<NoDisplayCase>& row) {
                             return row.param.name;
                         });

// Once the server stops the finder's connection is broken; both later calls must report no game,
// the second after the finder has already met the broken connection.
TEST_F(Finder, ServerThatWentAwayHasNoGame) {
    GameWindowFinder finder;
    TestWindow game(server_.display(), "ut2004.exe", "ut2004.exe");
    ASSERT_TRUE(finder.gameWindowExists());
    server_.stop();
    EXPECT_FALSE(finder.gameWindowExists());
    EXPECT_FALSE(finder.gameWindowExists());
}

TEST_F(Finder, ServerThatCameBackIsAskedAtOnce) {
    GameWindowFinder finder;
    {
        TestWindow game(server_.display(), "ut2004.exe", "ut2004.exe");
        ASSERT_TRUE(finder.gameWindowExists());
        server_.stop();
    }
    server_.start();
    // The finder learns only now that its connection broke; it must answer
    // for the new server in this same call.
    TestWindow game(server_.display(), "steam_app_13230", "steam_app_13230");
    // One call must both notice the broken connection and answer for the restarted server, finding
    // the Proton window there.
    EXPECT_TRUE(finder.gameWindowExists());
    game.close();
    EXPECT_FALSE(finder.gameWindowExists());
}

} // namespace
