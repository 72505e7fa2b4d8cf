// SPDX-License-Identifier: MIT
#pragma once

#include "platform/file_system.h"

#include <functional>
#include <string>
#include <utility>

namespace vantrel::test {

// Runs `action` at every step of the platform's file writes while it lives, on
// the thread that writes. One at a time.
class ScopedWriteStepHook {
public:
    using Action = std::function<void(platform::WriteStep, const std::string& path)>;

    explicit ScopedWriteStepHook(Action action) {
        current() = std::move(action);
        platform::setWriteStepHook(&call);
    }
    ~ScopedWriteStepHook() {
        platform::setWriteStepHook(nullptr);
        current() = nullptr;
    }
    ScopedWriteStepHook(const ScopedWriteStepHook&) = delete;
    ScopedWriteStepHook& operator=(const ScopedWriteStepHook&) = delete;

private:
    static Action& current() {
        static Action action;
        return action;
    }
    static void call(platform::WriteStep step, const std::string& path) { current()(step, path); }
};

} // namespace vantrel::test
