// SPDX-License-Identifier: MIT
#include "platform/game_process.h"

#include "platform/file_system.h"
#include "platform/user_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vantrel::platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a process that appeared since the last look counts as new, and
// is looked at closely at every call: long enough for a launcher, Wine's
// loader and Proton to have started the game and named it. Every process is
// looked at again once in a while, for a long-lived one that starts the game
// itself (a shell's "exec").
constexpr auto kNewFor = std::chrono::seconds(10);
constexpr auto kLookAgainAfter = std::chrono::seconds(60);
// Enough of a command line for any path of the game.
constexpr std::size_t kCommandLineBytes = 16384;

struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileKey&) const = default;
};

bool keyOf(int folder, const char* path, FileKey& key) {
    struct stat st;
    if (::fstatat(folder, path, &st, 0) != 0) {
        return false;
    }
    key = {st.st_dev, st.st_ino};
    return true;
}

char foldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool endsWithFolded(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(),
                      [](char a, char b) { return foldCase(a) == foldCase(b); });
}

// The whole of a small file below /proc, or as much as `limit` allows.
std::string readProcFile(int proc, const std::string& path, std::size_t limit) {
    const int fd = ::openat(proc, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string content(limit, '\0');
    std::size_t used = 0;
    while (used < limit) {
        const ssize_t n = ::read(fd, content.data() + used, limit - used);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    content.resize(used);
    return content;
}

// The NUL-separated parts of a command line or an environment.
template <typename Each> void eachPart(std::string_view all, Each each) {
    while (!all.empty()) {
        const std::size_t end = all.find('\0');
        if (each(all.substr(0, end))) {
            return;
        }
        if (end == std::string_view::npos) {
            return;
        }
        all.remove_prefix(end + 1);
    }
}

// The Wine prefix a process runs in: its WINEPREFIX, else the user's ~/.wine.
std::string winePrefixOf(int proc, const std::string& pid) {
    std::string prefix;
    eachPart(readProcFile(proc, pid + "/environ", kCommandLineBytes), [&](std::string_view part) {
        constexpr std::string_view kName = "WINEPREFIX=";
        if (part.substr(0, kName.size()) == kName && part.size() > kName.size()) {
            prefix = part.substr(kName.size());
            return true;
        }
        return false;
    });
    if (prefix.empty()) {
        prefix = userHomeFolder() + "/.wine";
    }
    return prefix;
}

// A path of the game's Windows executable as a process's command line gives
// it, as a path of this system: a drive path through the prefix's drive links
// (Wine's "Z:" is the root, unless the prefix says otherwise), a relative one
// from the process's working folder. Letter case is matched as Windows does,
// without regard to it.
std::string hostPath(int proc, const std::string& pid, std::string_view given) {
    std::string path(given);
    std::string root;
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    if (drive) {
        const char letter = foldCase(path[0]);
        root = winePrefixOf(proc, pid) + "/dosdevices/" + letter + ":";
        struct stat st;
        if (::stat(root.c_str(), &st) != 0 && letter == 'z') {
            root.clear();
        }
        path.erase(0, 2);
    } else if (path.empty() || path[0] != '/') {
        root = "/proc/" + pid + "/cwd";
        path.insert(0, "/");
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    return resolveBelow(root, path);
}

// How long ago the process `pid` started, from its start time in clock ticks
// since boot; nothing when that cannot be read.
std::optional<Clock::duration> processAge(int proc, const std::string& pid) {
    const std::string stat = readProcFile(proc, pid + "/stat", 1024);
    // The name in brackets may hold spaces; the fields after it do not.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) {
        return std::nullopt;
    }
    // The start time is the 20th field after the name.
    for (int field = 0; field < 20 && at != std::string::npos; ++field) {
        at = stat.find(' ', at + 1);
    }
    timespec boot{};
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (at == std::string::npos || ticks <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0) {
        return std::nullopt;
    }
    const double started = std::strtod(stat.c_str() + at + 1, nullptr) / static_cast<double>(ticks);
    const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(std::max(0.0, now - started)));
}

} // namespace

bool nativeGameBuildsRunHere() {
    return true;
}

struct GameProcessFinder::Impl {
    struct Seen {
        bool game = false;
        Clock::time_point first;
        // The listing that last found the process running.
        std::uint64_t listing = 0;
    };

    std::vector<std::string> executables;
    std::vector<FileKey> keys;
    std::unordered_map<unsigned long, Seen> processes;
    std::uint64_t listings = 0;
    Clock::time_point lookedAgain;

    // Takes the executables given, and forgets what was seen when they are
    // other files than before.
    void lookFor(const std::vector<std::string>& given) {
        std::vector<FileKey> now;
        for (const std::string& executable : given) {
            FileKey key;
            if (keyOf(AT_FDCWD, executable.c_str(), key)) {
                now.push_back(key);
            }
        }
        if (given != executables || now != keys) {
            executables = given;
            keys = std::move(now);
            processes.clear();
        }
    }

    bool isGame(const FileKey& key) const {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    // Whether the process `pid` is the game: by its executable, or by the
    // Windows executable its command line names.
    bool lookAt(int proc, const std::string& pid) const {
        FileKey key;
        if (keyOf(proc, (pid + "/exe").c_str(), key) && isGame(key)) {
            return true;
        }
        bool game = false;
        eachPart(
            readProcFile(proc, pid + "/cmdline", kCommandLineBytes), [&](std::string_view part) {
                if (endsWithFolded(part, "ut2004.exe")) {
                    game = keyOf(AT_FDCWD, hostPath(proc, pid, part).c_str(), key) && isGame(key);
                }
                return game;
            });
        return game;
    }
};

GameProcessFinder::GameProcessFinder() : impl_(std::make_unique<Impl>()) {}

GameProcessFinder::~GameProcessFinder() = default;

bool GameProcessFinder::worksHere() {
    return true;
}

bool GameProcessFinder::gameProcessRuns(const std::vector<std::string>& executables) {
    Impl& impl = *impl_;
    impl.lookFor(executables);
    if (impl.keys.empty()) {
        return false;
    }
    DIR* listing = ::opendir("/proc");
    if (listing == nullptr) {
        return false;
    }
    const auto now = Clock::now();
    const bool again = impl.listings == 0 || now - impl.lookedAgain >= kLookAgainAfter;
    if (again) {
        impl.lookedAgain = now;
    }
    const std::uint64_t current = ++impl.listings;
    // Nothing known yet (the first look, or the first at other executables).
    const bool firstListing = impl.processes.empty();
    const int proc = ::dirfd(listing);
    bool found = false;
    while (const dirent* entry = ::readdir(listing)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9' || *end != '\0') {
            continue;
        }
        auto [place, isNew] = impl.processes.try_emplace(pid);
        Impl::Seen& seen = place->second;
        // A process the first listing finds counts as new for as long as it
        // is young; one that appears later, from then on.
        if (isNew) {
            seen.first = now;
            if (firstListing) {
                seen.first -= processAge(proc, entry->d_name).value_or(kNewFor);
            }
        }
        if (isNew || again || now - seen.first < kNewFor) {
            seen.game = impl.lookAt(proc, entry->d_name);
        }
        seen.listing = current;
        found = found || seen.game;
    }
    ::closedir(listing);
    std::erase_if(impl.processes,
                  [&](const auto& process) { return process.second.listing != current; });
    return found;
}

} // namespace vantrel::platform
