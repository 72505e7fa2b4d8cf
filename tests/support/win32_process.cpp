// SPDX-License-Identifier: MIT
#include "support/win32_process.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>

namespace vantrel::test {

namespace {

// The command line the program's C runtime splits back into `arguments`.
std::wstring commandLine(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring& argument : arguments) {
        if (argument.find(L'"') != std::wstring::npos) {
            throw std::runtime_error("arguments with quotes are not supported");
        }
        // Backslashes stand for themselves, except those before the closing
        // quote, which are doubled.
        const std::size_t kept = argument.find_last_not_of(L'\\') + 1;
        line += L" \"" + argument + std::wstring(argument.size() - kept, L'\\') + L"\"";
    }
    return line;
}

} // namespace

Win32Process::Win32Process(const std::wstring& program, const std::vector<std::wstring>& arguments,
                           const std::wstring& desktop, bool pipeInput) {
    // Both ends of each pipe are made inheritable, and the test's own ends are then cleared so
    // that only the program's ends pass through the TRUE inherit flag of CreateProcessW.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        throw std::runtime_error("cannot make a pipe");
    }
    // Only the program's ends are inherited.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // Without pipeInput the program gets the test's own standard input handle, and input_ stays
    // null, so writeLine always fails.
    HANDLE inputRead = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE inputWrite = nullptr;
    if (pipeInput) {
        if (!CreatePipe(&inputRead, &inputWrite, &inheritable, 0)) {
            CloseHandle(readEnd);
            CloseHandle(writeEnd);
            throw std::runtime_error("cannot make a pipe");
        }
        SetHandleInformation(inputWrite, HANDLE_FLAG_INHERIT, 0);
    }

    std::wstring line = commandLine(program, arguments);
    std::wstring desktopName = desktop;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The three hStd handles count only with this flag.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inputRead;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (!desktopName.empty()) {
        // The copy exists because lpDesktop takes a writable pointer.
        startup.lpDesktop = desktopName.data();
    }
    PROCESS_INFORMATION started{};
    // The command line goes in as a writable buffer because CreateProcessW may change it in place.
    const bool ok = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &started) != FALSE;
    // The test's copies of the program's ends are closed whether or not the start worked. Once
    // only the program holds the write end, its exit breaks the pipe, which readLine reports as
    // the end of output.
    CloseHandle(writeEnd);
    if (pipeInput) {
        CloseHandle(inputRead);
    }
    // At this point writeEnd and inputRead are already closed, so only the test's ends are left to
    // release before the throw.
    if (!ok) {
        CloseHandle(readEnd);
        if (pipeInput) {
            CloseHandle(inputWrite);
        }
        throw std::runtime_error("cannot start the program");
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    output_ = readEnd;
    input_ = inputWrite;
}

Win32Process::~Win32Process() {
    kill();
    CloseHandle(static_cast<HANDLE>(process_));
    CloseHandle(static_cast<HANDLE>(output_));
    if (input_ != nullptr) {
        CloseHandle(static_cast<HANDLE>(input_));
    }
}

bool Win32Process::writeLine(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    return input_ != nullptr &&
           WriteFile(static_cast<HANDLE>(input_), text.data(), static_cast<DWORD>(text.size()),
                     &written, nullptr) &&
           written == text.size();
}

unsigned long Win32Process::id() const {
    return GetProcessId(static_cast<HANDLE>(process_));
}

std::optional<unsigned long> Win32Process::waitFor(std::chrono::milliseconds timeout) {
    const HANDLE process = static_cast<HANDLE>(process_);
    // Both a time-out and a failed wait return nothing.
    if (WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    return status;
}

std::optional<std::string> Win32Process::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // buffered_ keeps any bytes after the returned line for the next call.
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            // A trailing CR is dropped, so CRLF and LF line ends give the same text.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return line;
        }
        DWORD available = 0;
        // Peeking does not block, and it reads no more than is waiting, so the ReadFile below
        // cannot block either.
        if (!PeekNamedPipe(static_cast<HANDLE>(output_), nullptr, 0, nullptr, &available,
                           nullptr)) {
            return std::nullopt; // the program closed its output
        }
        if (available > 0) {
            std::string chunk(available, '\0');
            DWORD read = 0;
            if (!ReadFile(static_cast<HANDLE>(output_), chunk.data(), available, &read, nullptr)) {
                return std::nullopt;
            }
            buffered_.append(chunk, 0, read);
            continue;
        }
        // The deadline is checked only when nothing is waiting, and the pipe is polled every 10 ms
        // until then.
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        Sleep(10);
    }
}

void Win32Process::kill() {
    const HANDLE process = static_cast<HANDLE>(process_);
    // Only a program that is still running is terminated, with exit status 1. The infinite wait
    // then makes sure it has ended before the destructor closes the handle.
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process, 1);
    }
    WaitForSingleObject(process, INFINITE);
}

std::wstring siblingProgram(const std::wstring& name) {
    // The buffer starts at MAX_PATH and doubles while the name fills it, because a length equal to
    // the buffer size means the name was cut short.
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0) {
            throw std::runtime_error("cannot find the running program");
        }
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    // The path is cut after its last separator. With no separator, npos + 1 is 0 and the result is
    // just `name`.
    return self.substr(0, self.find_last_of(L"\\/") + 1) + name;
}

} // namespace vantrel::test
