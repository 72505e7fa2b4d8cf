// SPDX-License-Identifier: MIT
#include "support/scoped_env.h"

#include <cstdlib>

namespace vantrel::test {

namespace {

// A value overwrites any existing one; nothing removes the variable.
void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

} // namespace

// The old value is copied before setenv can invalidate getenv's pointer. If the variable was
// absent, old_ stays empty and the destructor removes it. Only the name pointer is kept, so the
// name must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        old_ = old;
    }
    set(name_, value);
}

ScopedEnv::~ScopedEnv() {
    set(name_, old_);
}

} // namespace vantrel::test
