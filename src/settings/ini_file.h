// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::settings {

// Reads an integer the way the profile functions' callers do: leading blanks,
// then a signed decimal number inside 32 bits, or a hexadecimal one after "$",
// "x", "X", "0x" or "0X" (no sign, top bit gives a negative value), and nothing
// after it. False for anything else, the empty text included.
bool parseProfileInteger(std::string_view text, int& value);

// An INI file held as its lines, so that a save keeps every line it does not
// change exactly as it was. Section and key names match without regard to case.
class IniFile {
public:
    IniFile() = default;
    // `content` is the file as stored, read as the platform's profile
    // functions read it: 8-bit text, UTF-8 after a byte-order mark, or UTF-16
    // of either byte order after its mark; a line ends at CR LF, LF or a lone
    // CR.
    explicit IniFile(std::string_view content);

    // A missing or unreadable file gives an empty one.
    static IniFile load(const std::string& path);

    // At most kMaxValueLength characters; blanks around the value and one
    // matching pair of enclosing quotes are dropped. Missing gives `fallback`.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback = {}) const;
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Replaces the value where the key stands, or adds the key at the end of its
    // section, and the section at the end of the file. A value ends at its first
    // line break.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    // The file as it is to be stored: in the encoding it was read in, with
    // its byte-order mark, and every line with the ending it had. Added lines
    // end as the file's first line does (LF in a file without line ends).
    std::string text() const;

    static constexpr std::size_t kMaxValueLength = 2047;

private:
    struct Span {
        std::size_t begin = 0; // index of the section line
        std::size_t end = 0;   // one past the section's last line
    };
    bool findSection(std::string_view section, Span& span) const;
    std::size_t findKey(const Span& span, std::string_view key) const;

    enum class Encoding { Bytes, Utf8WithMark, Utf16LittleEndian, Utf16BigEndian };
    struct Line {
        std::string text;
        std::string_view end; // "\r\n", "\n", "\r", or none at the end of the file
    };

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Bytes;
    std::string_view addedEnd_ = "\n";
};

} // namespace vantrel::settings
