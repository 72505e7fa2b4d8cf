// SPDX-License-Identifier: MIT
#include "platform/instance_guard.h"

#include "support/win32_process.h"

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>

using vantrel::platform::GuardResult;
using vantrel::test::siblingProgram;
using vantrel::test::Win32Process;

namespace {

// A name of this test's own, so that test runs side by side do not meet.
std::string guardName() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(vantrel::platform::kInstanceGuardName) + "-test-" + test->name() + "-" +
           std::to_string(GetCurrentProcessId());
}

// Another instance of the program: a process of its own that takes the guard
// and, when it owns it, runs on (and so holds it) until it is killed.
class Instance {
public:
    explicit Instance(const std::string& name)
        : process_(std::make_unique<Win32Process>(
              siblingProgram(L"win32-test-helper.exe"),
              std::vector<std::wstring>{L"guard", std::wstring(name.begin(), name.end())})) {
        result_ = process_->readLine(std::chrono::seconds(30)).value_or("no answer");
    }

    const std::string& result() const { return result_; }
    // Ends it without any clean-up of its own, as a crash or a kill does.
    void kill() { process_->kill(); }

private:
    std::unique_ptr<Win32Process> process_;
    std::string result_;
};

TEST(InstanceGuard, OnlyOneLivingOwnerAtATime) {
    const std::string name = guardName();
    Instance first(name);
    ASSERT_EQ(first.result(), "Owned");
    EXPECT_EQ(Instance(name).result(), "HeldByOther");
    first.kill();
    EXPECT_EQ(Instance(name).result(), "Owned");
}

TEST(InstanceGuard, OwnerThatDiedWhileAnotherHeldTheMutexLeavesItAbandonedAndFree) {
    const std::string name = guardName();
    Instance first(name);
    ASSERT_EQ(first.result(), "Owned");
    // A handle kept open elsewhere, as by a second instance still showing its
    // box, keeps the mutex in being: the owner's death abandons it.
    const HANDLE elsewhere = CreateMutexA(nullptr, FALSE, name.c_str());
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    first.kill();

    Instance next(name);
    EXPECT_EQ(next.result(), "Owned");
    // The new instance owns it now, as the first one did.
    EXPECT_EQ(WaitForSingleObject(elsewhere, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(Instance(name).result(), "HeldByOther");
    CloseHandle(elsewhere);
}

TEST(InstanceGuard, OwnedByThisProcessUntilItEnds) {
    const std::string name = guardName();
    EXPECT_EQ(vantrel::platform::takeInstanceGuard(name), GuardResult::Owned);
    EXPECT_EQ(Instance(name).result(), "HeldByOther");
}

TEST(InstanceGuard, NameThatCannotBeAMutexLeavesStartUpUnguarded) {
    // A backslash names a namespace; no such namespace exists.
    EXPECT_EQ(vantrel::platform::takeInstanceGuard("NoSuchNamespace\\" + guardName()),
              GuardResult::Unavailable);
}

} // namespace
