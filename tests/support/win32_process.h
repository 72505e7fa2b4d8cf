// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::test {

// A program started by a test, its standard output read through a pipe. It is
// ended with the object. Failures to start throw std::runtime_error.
class Win32Process {
public:
    // `desktop` ("<station>\<desktop>"): where the program's windows go; the
    // test's own when empty. With `pipeInput` the test writes the program's
    // standard input (otherwise it is the test's own).
    Win32Process(const std::wstring& program, const std::vector<std::wstring>& arguments,
                 const std::wstring& desktop = {}, bool pipeInput = false);
    ~Win32Process();
    Win32Process(const Win32Process&) = delete;
    Win32Process& operator=(const Win32Process&) = delete;

    // The next line of standard output without its line end; nothing when the
    // program closed its output or `timeout` passed first.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);

    // Writes `line` and a line end to the program's piped standard input.
    bool writeLine(const std::string& line);

    // The program's exit status once it has ended; nothing if it runs on
    // after `timeout`.
    std::optional<unsigned long> waitFor(std::chrono::milliseconds timeout);

    // The program's process identifier, as windows name their owner.
    unsigned long id() const;

    // Ends the program the hard way (TerminateProcess): no clean-up of its own
    // runs. Returns once it has ended.
    void kill();

private:
    void* process_ = nullptr;
    void* output_ = nullptr;
    void* input_ = nullptr;
    std::string buffered_;
};

// The full name of a program in the same folder as the running one.
std::wstring siblingProgram(const std::wstring& name);

} // namespace vantrel::test
