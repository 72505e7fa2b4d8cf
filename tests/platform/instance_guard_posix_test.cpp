// SPDX-License-Identifier: MIT
#include "platform/instance_guard.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vantrel::platform::GuardResult;
using vantrel::platform::takeInstanceGuard;
using vantrel::test::permissions;
using vantrel::test::ScopedEnv;
using vantrel::test::TempDir;
using vantrel::test::writeText;

namespace {

const std::string kName = vantrel::platform::kInstanceGuardName;

// A separate process that takes the guard and, when it owns it, keeps running
// (and so holding it) until it is killed. The guard is never given up, so
// every take happens in a process of its own.
class Holder {
public:
    // With `spawnHelper`, the holder also starts a long-running program, as
    // the application starts a browser; that program must not inherit the guard.
    explicit Holder(bool spawnHelper = false) {
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            const GuardResult result = takeInstanceGuard(kName);
            pid_t helper = -1;
            if (spawnHelper) {
                // Reported only once the program runs: until its exec it
                // still shares every descriptor of this process.
                int started[2];
                [[maybe_unused]] const int piped = ::pipe2(started, O_CLOEXEC);
                helper = ::fork();
                if (helper == 0) {
                    ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
                    ::_exit(127);
                }
                ::close(started[1]);
                char ignored;
                [[maybe_unused]] const ssize_t eof = ::read(started[0], &ignored, 1);
            }
            const int message[2] = {static_cast<int>(result), static_cast<int>(helper)};
            [[maybe_unused]] const ssize_t n = ::write(report[1], message, sizeof message);
            for (;;) {
                ::pause();
            }
        }
        ::close(report[1]);
        int message[2] = {-1, -1};
        const ssize_t n = ::read(report[0], message, sizeof message);
        ::close(report[0]);
        if (n != sizeof message) {
            throw std::runtime_error("holder did not report");
        }
        result_ = static_cast<GuardResult>(message[0]);
        helper_ = message[1];
    }
    ~Holder() {
        kill();
        if (helper_ > 0) {
            ::kill(helper_, SIGKILL);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    GuardResult result() const { return result_; }
    // Ends the holder the hard way: no clean-up of its own runs.
    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    pid_t helper_ = -1;
    GuardResult result_ = GuardResult::Unavailable;
};

// What a further instance, started now, gets.
GuardResult takeInAnotherProcess() {
    return Holder().result();
}

class InstanceGuard : public testing::Test {
protected:
    TempDir runtime_;
    ScopedEnv env_{"XDG_RUNTIME_DIR", runtime_.path()};
};

TEST_F(InstanceGuard, OnlyOneLivingOwnerAtATime) {
    Holder first;
    ASSERT_EQ(first.result(), GuardResult::Owned);
    EXPECT_EQ(takeInAnotherProcess(), GuardResult::HeldByOther);
    EXPECT_TRUE(fs::exists(runtime_ / kName));
    first.kill();
    EXPECT_EQ(takeInAnotherProcess(), GuardResult::Owned);
}

TEST_F(InstanceGuard, ProgramStartedByOwnerDoesNotKeepItAfterwards) {
    Holder first(true);
    ASSERT_EQ(first.result(), GuardResult::Owned);
    first.kill();
    EXPECT_EQ(takeInAnotherProcess(), GuardResult::Owned);
}

TEST_F(InstanceGuard, OtherSessionsHaveTheirOwnGuard) {
    Holder first;
    ASSERT_EQ(first.result(), GuardResult::Owned);
    ScopedEnv elsewhere("XDG_RUNTIME_DIR", runtime_ / "other");
    fs::create_directory(runtime_ / "other");
    EXPECT_EQ(takeInAnotherProcess(), GuardResult::Owned);
}

// Where there is no usable runtime folder, the guard lives in a folder of the
// user's own under the temporary directory.
struct FallbackCase {
    const char* name;
    std::optional<std::string> runtimeDir; // relative to the test folder when not absolute
    const char* tmpDir;                    // relative to the test folder
    void (*prepare)(const TempDir&, const std::string& userFolder);
    GuardResult expected;
};

void tmpIsRegularFile(const TempDir& dir, const std::string&) {
    writeText(dir / "afile", "");
}
void userFolderIsSymlink(const TempDir& dir, const std::string& userFolder) {
    fs::create_directory(dir / "tmp");
    fs::create_directory(dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere", userFolder);
}
void userFolderOpenToAll(const TempDir& dir, const std::string& userFolder) {
    fs::create_directory(dir / "tmp");
    fs::create_directory(userFolder);
    ::chmod(userFolder.c_str(), 0777);
}
void tmpExists(const TempDir& dir, const std::string&) {
    fs::create_directory(dir / "tmp");
}

class GuardFolder : public testing::TestWithParam<FallbackCase> {};

TEST_P(GuardFolder, IsPrivateToTheUser) {
    const FallbackCase& c = GetParam();
    TempDir dir;
    const std::string tmp = dir / c.tmpDir;
    const std::string userFolder = tmp + "/vantrel-" + std::to_string(::getuid());
    c.prepare(dir, userFolder);
    std::optional<std::string> runtime = c.runtimeDir;
    if (runtime && runtime->starts_with("./")) {
        runtime = dir / runtime->substr(2);
    }
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
    ScopedEnv tmpEnv("TMPDIR", tmp);

    Holder first;
    ASSERT_EQ(first.result(), c.expected);
    if (c.expected == GuardResult::Owned) {
        EXPECT_EQ(takeInAnotherProcess(), GuardResult::HeldByOther);
        EXPECT_EQ(permissions(userFolder), 0700u);
        EXPECT_TRUE(fs::exists(userFolder + "/" + kName));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardFolder,
    testing::Values(
        FallbackCase{"NoRuntimeFolder", std::nullopt, "tmp", tmpExists, GuardResult::Owned},
        FallbackCase{"RelativeRuntimeFolderIgnored", "relative", "tmp", tmpExists,
                     GuardResult::Owned},
        FallbackCase{"MissingRuntimeFolder", "./missing", "tmp", tmpExists, GuardResult::Owned},
        FallbackCase{"TempFolderIsRegularFile", std::nullopt, "afile", tmpIsRegularFile,
                     GuardResult::Unavailable},
        FallbackCase{"UserFolderPlantedAsSymlink", std::nullopt, "tmp", userFolderIsSymlink,
                     GuardResult::Unavailable},
        FallbackCase{"UserFolderWritableByOthers", std::nullopt, "tmp", userFolderOpenToAll,
                     GuardResult::Unavailable}),
    [](const testing::TestParamInfo<FallbackCase>& row) { return row.param.name; });

} // namespace
