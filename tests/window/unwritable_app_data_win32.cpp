// SPDX-License-Identifier: MIT
// %APPDATA%, where settings go that cannot be kept beside the executable,
// names a folder below a regular file, the test program itself: a save there
// fails, as on a system where the user's own folder cannot be written either.

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace {

class UnwritableAppData : public testing::Environment {
public:
    void SetUp() override {
        std::wstring self(MAX_PATH, L'\0');
        DWORD length = 0;
        while ((length = GetModuleFileNameW(nullptr, self.data(),
                                            static_cast<DWORD>(self.size()))) == self.size()) {
            self.resize(self.size() * 2);
        }
        ASSERT_NE(length, 0u);
        self.resize(length);
        ASSERT_TRUE(SetEnvironmentVariableW(L"APPDATA", (self + L"\\config").c_str()));
    }
};

[[maybe_unused]] testing::Environment* const unwritableAppData =
    testing::AddGlobalTestEnvironment(new UnwritableAppData);

} // namespace
