// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace vantrel::test {

// Sets an environment variable (UTF-8 text), or removes it when given nothing,
// until the object goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace vantrel::test
