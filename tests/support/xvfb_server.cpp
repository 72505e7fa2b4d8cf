// SPDX-License-Identifier: MIT
#include "support/xvfb_server.h"

#include "support/child_process.h"
#include "support/x_wait.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vantrel::test {

namespace {

using Clock = std::chrono::steady_clock;

// Display numbers handed out. Xvfb -displayfd and most desktops take the
// lowest free numbers, far below this range.
constexpr int kFirstDisplay = 100;
constexpr int kDisplayCount = 800;

// One byte of this file per display number, locked while an XvfbServer owns
// that number, including between stop() and start().
constexpr const char* kReservationFile = "/tmp/.vantrel-xvfb.lock";

constexpr auto kStartTimeout = std::chrono::seconds(30);

bool lockByte(int fd, int number) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = number;
    lock.l_len = 1;
    // Open-file-description locks, so two servers of one process conflict too.
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Reads the line Xvfb writes to its -displayfd once it accepts connections.
// False when Xvfb closed the pipe without one (it ended) or the time ran out.
bool readReadyLine(int fd) {
    const auto deadline = Clock::now() + kStartTimeout;
    std::string text;
    for (;;) {
        const int left = millisecondsLeft(deadline);
        if (left == 0) {
            return false;
        }
        pollfd pfd{fd, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, left);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char chunk[64];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.find('\n') != std::string::npos) {
            return true;
        }
    }
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The windows in a WINDOW property, or nothing when it is not set.
std::optional<std::vector<xcb_window_t>> windowProperty(xcb_connection_t* c, xcb_window_t window,
                                                        xcb_atom_t property) {
    std::unique_ptr<xcb_get_property_reply_t, FreeDeleter> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1024), nullptr));
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) {
        return std::nullopt;
    }
    const auto* first = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_window_t>(first, first + xcb_get_property_value_length(reply.get()) / 4);
}

// True once a window manager runs on the display: the root names its check
// window, that window names itself, and the client list is there.
bool windowManagerReady(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t checkAtom = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t listAtom = atom(c, "_NET_CLIENT_LIST");
    const auto check = windowProperty(c, root, checkAtom);
    if (!check || check->empty()) {
        return false;
    }
    const auto self = windowProperty(c, check->front(), checkAtom);
    return self && !self->empty() && self->front() == check->front() &&
           windowProperty(c, root, listAtom).has_value();
}

bool clientListEmpty(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto list = windowProperty(c, root, atom(c, "_NET_CLIENT_LIST"));
    return list && list->empty();
}

} // namespace

XvfbServer::XvfbServer(std::string screen) : screen_(std::move(screen)) {
    reservation_ = ::open(kReservationFile, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (reservation_ < 0) {
        throw std::runtime_error(std::string("XvfbServer: ") + kReservationFile + ": " +
                                 std::strerror(errno));
    }
    // Other users' test runs share the file.
    ::fchmod(reservation_, 0666);
    const int offset = static_cast<int>(::getpid() % kDisplayCount);
    for (int i = 0; i < kDisplayCount; ++i) {
        const int number = kFirstDisplay + (offset + i) % kDisplayCount;
        if (!lockByte(reservation_, number)) {
            continue;
        }
        number_ = number;
        display_ = std::string(":").append(std::to_string(number));
        if (launch()) {
            return;
        }
        // Something outside these tests already serves that display.
        struct flock unlock {};
        unlock.l_type = F_UNLCK;
        unlock.l_whence = SEEK_SET;
        unlock.l_start = number;
        unlock.l_len = 1;
        ::fcntl(reservation_, F_OFD_SETLK, &unlock);
    }
    ::close(reservation_);
    throw std::runtime_error("XvfbServer: no free display number");
}

XvfbServer::~XvfbServer() {
    stop();
    // Closing the file gives the display number back.
    ::close(reservation_);
}

bool XvfbServer::launch() {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("XvfbServer: pipe: ") + std::strerror(errno));
    }
    ChildOptions options;
    options.passFd = pipe[1];
    try {
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", display_, "-displayfd", "3", "-nolisten", "tcp",
                                     "-noreset", "-screen", "0", screen_},
            options);
    } catch (...) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        throw;
    }
    ::close(pipe[1]);
    const bool ready = readReadyLine(pipe[0]);
    ::close(pipe[0]);
    if (ready) {
        return true;
    }
    if (!server_->waitFor(std::chrono::seconds(5))) {
        server_.reset();
        throw std::runtime_error("XvfbServer: Xvfb on " + display_ + " did not become ready");
    }
    server_.reset();
    return false;
}

void XvfbServer::stop() {
    windowManager_.reset();
    server_.reset();
}

void XvfbServer::start() {
    if (running()) {
        return;
    }
    if (!launch()) {
        throw std::runtime_error("XvfbServer: display " + display_ + " was taken meanwhile");
    }
}

bool XvfbServer::running() const {
    return server_ != nullptr;
}

void XvfbServer::startWindowManager() {
    if (!running()) {
        throw std::runtime_error("XvfbServer: no server for a window manager");
    }
    ChildOptions options;
    options.environment = {{"DISPLAY", display_}};
    windowManager_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable"}, options);

    xcb_connection_t* c = xcb_connect(display_.c_str(), nullptr);
    const auto deadline = Clock::now() + kStartTimeout;
    const auto goingOn = [&] {
        return xcb_connection_has_error(c) == 0 && Clock::now() < deadline &&
               !windowManager_->waitFor(std::chrono::milliseconds(0));
    };
    bool ready = false;
    while (!ready && goingOn()) {
        ready = windowManagerReady(c);
        if (!ready) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (ready) {
        // openbox announces itself before it handles requests, and a map
        // request that comes in between can be lost. A probe window that it
        // maps shows it is at work; the probe is mapped again until then.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_window_t probe = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        ready = false;
        while (!ready && goingOn()) {
            xcb_map_window(c, probe);
            xcb_flush(c);
            ready = waitMapped(c, probe, Clock::now() + std::chrono::milliseconds(500));
        }
        xcb_destroy_window(c, probe);
        // Tests that look at the client list find it empty at first.
        bool listEmpty = false;
        while (ready && !listEmpty && goingOn()) {
            listEmpty = clientListEmpty(c);
            if (!listEmpty) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ready = listEmpty;
    }
    xcb_disconnect(c);
    if (!ready) {
        windowManager_.reset();
        throw std::runtime_error("XvfbServer: openbox did not start on " + display_);
    }
}

} // namespace vantrel::test
