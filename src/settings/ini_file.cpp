// SPDX-License-Identifier: MIT
#include "settings/ini_file.h"

#include "platform/file_system.h"
#include "settings/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <utility>

namespace vantrel::settings {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Compares byte by byte after std::tolower in the current C locale, so only the letters tolower
// maps match across case. The cast to unsigned char keeps bytes above 0x7F from reaching tolower
// as negative values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> sectionName(std::string_view line) {
    // Blanks may come before the bracket, and anything after the first ']' is ignored, so
    // "[Settings] ; x" names "Settings".
    line = trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const auto close = line.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // For "[ S ]" close is 4, so substr(1, 3) is " S " and the trim gives "S". "[]" gives an empty
    // name, which still counts as a section line.
    return trim(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nothing for any other line.
std::optional<std::string_view> keyName(std::string_view line) {
    // The first '=' splits the line, so a value may itself hold '='. The key is the trimmed text
    // before it and is empty for "=x".
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return trim(line.substr(0, eq));
}

std::string keyLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line.append(1, '=').append(value);
    return line;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool parseProfileInteger(std::string_view text, int& value) {
    std::string rewritten;
    // A leading "0x" or "0X" becomes "$" before blanks are skipped, so "0x1F" and "$1F" take the
    // same path. "0x" alone is too short to rewrite and fails below as a prefix with no digits.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        rewritten = "$";
        rewritten += text.substr(2);
        text = rewritten;
    }
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }

    std::size_t digits = 0;
    // `digits` holds the length of the prefix to skip: 1 for "$", "x" or "X", and 2 for a "0x"
    // that follows leading blanks.
    if (text[0] == '$' || text[0] == 'x' || text[0] == 'X') {
        digits = 1;
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits = 2;
    }
    if (digits > 0) {
        if (digits == text.size()) {
            return false;
        }
        std::uint64_t v = 0;
        for (char c : text.substr(digits)) {
            const int d = hexDigit(c);
            if (d < 0) {
                return false;
            }
            v = v * 16 + static_cast<std::uint64_t>(d);
            // Checked after each digit, so at most 32 bits pass: "$FFFFFFFF" is accepted and
            // "$100000000" fails on its ninth digit.
            if (v > 0xFFFFFFFFull) {
                return false;
            }
        }
        // The 32 bits are taken as signed, so "$FFFFFFFF" gives -1 and "$80000000" gives
        // -2147483648.
        value = static_cast<int>(static_cast<std::uint32_t>(v));
        return true;
    }

    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
        // The magnitude may reach 2147483648 so that "-2147483648" parses. The check after
        // negation then rejects "+2147483648".
        if (v > 2147483648LL) {
            return false;
        }
    }
    if (negative) {
        v = -v;
    }
    if (v > 2147483647LL) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

IniFile::IniFile(std::string_view content) {
    // `decoded` owns the UTF-8 text of a UTF-16 file while `content` views it. Lines are split in
    // that UTF-8 text, so line ends are found the same way for every encoding.
    std::string decoded;
    if (content.starts_with(kUtf8Mark)) {
        encoding_ = Encoding::Utf8WithMark;
        content.remove_prefix(kUtf8Mark.size());
    } else if (content.starts_with(kUtf16LittleEndianMark)) {
        encoding_ = Encoding::Utf16LittleEndian;
        decoded =
            utf16ToUtf8(content.substr(kUtf16LittleEndianMark.size()), ByteOrder::LittleEndian);
        content = decoded;
    } else if (content.starts_with(kUtf16BigEndianMark)) {
        encoding_ = Encoding::Utf16BigEndian;
        decoded = utf16ToUtf8(content.substr(kUtf16BigEndianMark.size()), ByteOrder::BigEndian);
        content = decoded;
    }
    // A final line ending pushes no empty line. "a\nb\n" gives two lines that each end in "\n",
    // while "a\nb" gives a second line with no end.
    while (!content.empty()) {
        const auto at = content.find_first_of("\r\n");
        if (at == std::string_view::npos) {
            lines_.push_back({std::string(content), {}});
            break;
        }
        // CR followed by LF is one "\r\n" ending, and a lone CR is an ending of its own. The views
        // point at string literals, so each Line's end stays valid after `content` is gone.
        const std::string_view end = content[at] == '\n'                        ? "\n"
                                     : content.substr(at + 1).starts_with('\n') ? "\r\n"
                                                                                : "\r";
        lines_.push_back({std::string(content.substr(0, at)), end});
        content.remove_prefix(at + end.size());
        // Only the file's last line can lack an ending, so the first line has
        // one whenever any line does.
        if (lines_.size() == 1) {
            addedEnd_ = end;
        }
    }
}

IniFile IniFile::load(const std::string& path) {
    std::vector<std::uint8_t> content;
    if (!platform::readFile(path, content)) {
        return {};
    }
    return IniFile(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

// Only the first section with a matching name is found. The span runs from its header up to the
// next line sectionName accepts, or to the end of the file.
bool IniFile::findSection(std::string_view section, Span& span) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = sectionName(lines_[i].text);
        if (!name || !sameName(*name, section)) {
            continue;
        }
        span.begin = i;
        span.end = i + 1;
        while (span.end < lines_.size() && !sectionName(lines_[span.end].text)) {
            ++span.end;
        }
        return true;
    }
    return false;
}

std::size_t IniFile::findKey(const Span& span, std::string_view key) const {
    // Starts after the header line. The lines_.size() returned when nothing matches is the "not
    // found" value that readString and writeString test.
    for (std::size_t i = span.begin + 1; i < span.end; ++i) {
        const auto name = keyName(lines_[i].text);
        if (name && sameName(*name, key)) {
            return i;
        }
    }
    return lines_.size();
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    Span span;
    std::size_t line = lines_.size();
    if (findSection(section, span)) {
        line = findKey(span, key);
    }
    std::string_view value = fallback;
    if (line < lines_.size()) {
        const std::string_view text = lines_[line].text;
        // findKey matched this line through keyName, so it holds '=', and the value is what
        // follows the first one.
        value = trim(text.substr(text.find('=') + 1));
        // One pair is dropped only when both ends hold the same quote. "\"a b\"" reads as a b,
        // while "\"a'" and a lone quote stay as they are.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
    }
    return std::string(value.substr(0, kMaxValueLength));
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    int value = 0;
    // An empty, non-numeric or out-of-range value gives `fallback`, not 0.
    return parseProfileInteger(readString(section, key), value) ? value : fallback;
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any nonzero integer reads as true, and text such as "yes" does not parse, so it gives the
    // fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    // A value is one line: what follows a line break (a folder name may hold one)
    // would read back as keys of its own.
    value = value.substr(0, value.find_first_of("\r\n"));
    Span span;
    if (!findSection(section, span)) {
        // A blank line goes between the file's last non-blank line and the new header. A file with
        // no lines gets none.
        if (!lines_.empty() && !trim(lines_.back().text).empty()) {
            lines_.push_back({{}, addedEnd_});
        }
        std::string header(1, '[');
        header.append(section).push_back(']');
        lines_.push_back({std::move(header), addedEnd_});
        // The new section holds only its header, so findKey finds nothing and the key goes in
        // right after it.
        span = {lines_.size() - 1, lines_.size()};
    }
    const std::size_t line = findKey(span, key);
    if (line < lines_.size()) {
        // Keep the key as it was spelt in the file, and its line's ending;
        // only the value changes.
        lines_[line].text = keyLine(*keyName(lines_[line].text), value);
        return;
    }
    std::size_t at = span.end;
    // Steps back over blank lines at the section's end, so the new key follows the last entry and
    // the blank line before the next header stays in place. With [S], a=1, a blank line and [T],
    // the span ends at 3, `at` becomes 2, and the key goes in before the blank line.
    while (at > span.begin + 1 && trim(lines_[at - 1].text).empty()) {
        --at;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at),
                  {keyLine(key, value), addedEnd_});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

std::string IniFile::text() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // A last line without an ending gets one once lines follow it.
        out += lines_[i].end.empty() && i + 1 < lines_.size() ? addedEnd_ : lines_[i].end;
    }
    // The lines are joined as UTF-8 and converted back, so a UTF-16 file is stored in its own byte
    // order with its mark. Bytes gets no mark.
    switch (encoding_) {
    case Encoding::Bytes:
        return out;
    case Encoding::Utf8WithMark:
        return std::string(kUtf8Mark) + out;
    case Encoding::Utf16LittleEndian:
        return std::string(kUtf16LittleEndianMark) + utf8ToUtf16(out, ByteOrder::LittleEndian);
    case Encoding::Utf16BigEndian:
        return std::string(kUtf16BigEndianMark) + utf8ToUtf16(out, ByteOrder::BigEndian);
    }
    return out;
}

} // namespace vantrel::settings
