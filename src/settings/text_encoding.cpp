// SPDX-License-Identifier: MIT
#include "settings/text_encoding.h"

#include <cstdint>
#include <utility>

namespace vantrel::settings {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// Writes one code point as 1 to 4 bytes, chosen by its range. U+00E9 takes the second branch,
// giving 0xC0|0x03 and 0x80|0x29, that is C3 A9. A surrogate value is written as three bytes like
// any other value below 0x10000.
void appendUtf8(std::string& out, std::uint32_t code) {
    const auto byte = [](std::uint32_t value) { return static_cast<char>(value & 0xFF); };
    if (code < 0x80) {
        out += byte(code);
    } else if (code < 0x800) {
        out += byte(0xC0 | (code >> 6));
        out += byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += byte(0xE0 | (code >> 12));
        out += byte(0x80 | ((code >> 6) & 0x3F));
        out += byte(0x80 | (code & 0x3F));
    } else {
        out += byte(0xF0 | (code >> 18));
        out += byte(0x80 | ((code >> 12) & 0x3F));
        out += byte(0x80 | ((code >> 6) & 0x3F));
        out += byte(0x80 | (code & 0x3F));
    }
}

bool isHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

struct Sequence {
    std::size_t length;     // bytes, lead byte included
    std::uint32_t leadBits; // the value bits of the lead byte
    std::uint32_t least;    // the smallest value this length may carry
};

// What a lead byte starts; a length of 0 for a byte that starts nothing.
Sequence sequenceOf(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) {
        return {2, lead & 0x1Fu, 0x80};
    }
    if ((lead & 0xF0) == 0xE0) {
        return {3, lead & 0x0Fu, 0x800};
    }
    if ((lead & 0xF8) == 0xF0) {
        return {4, lead & 0x07u, 0x10000};
    }
    return {0, 0, 0};
}

// The code point of the UTF-8 sequence at the start of `text` and its length
// in bytes; U+FFFD and 1 for a byte that starts no valid sequence.
std::pair<std::uint32_t, std::size_t> nextCodePoint(std::string_view text) {
    // `text` must not be empty. utf8ToUtf16 calls this only while text remains.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    const Sequence sequence = sequenceOf(lead);
    // A sequence cut short by the end of the text gives one U+FFFD and moves on by one byte.
    if (sequence.length == 0 || text.size() < sequence.length) {
        return {kReplacement, 1};
    }
    std::uint32_t code = sequence.leadBits;
    for (std::size_t i = 1; i < sequence.length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return {kReplacement, 1};
        }
        code = code << 6 | (next & 0x3Fu);
    }
    // Rejects overlong forms and values above U+10FFFF. C0 80 decodes to 0, which is below 0x80,
    // so it gives U+FFFD, and the 80 that follows gives another.
    if (code < sequence.least || code > 0x10FFFF) {
        return {kReplacement, 1};
    }
    return {code, sequence.length};
}

} // namespace

std::string utf16ToUtf8(std::string_view bytes, ByteOrder order) {
    const auto unitAt = [&](std::size_t i) -> std::uint32_t {
        const std::uint32_t first = static_cast<unsigned char>(bytes[2 * i]);
        const std::uint32_t second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return order == ByteOrder::BigEndian ? (first << 8 | second) : (second << 8 | first);
    };
    // An odd last byte makes no unit and is not decoded.
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = unitAt(i);
        // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. An unpaired surrogate is passed on as a code point of its own.
        if (isHighSurrogate(code) && i + 1 < units && isLowSurrogate(unitAt(i + 1))) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        }
        appendUtf8(out, code);
    }
    return out;
}

std::string utf8ToUtf16(std::string_view text, ByteOrder order) {
    std::string out;
    out.reserve(2 * text.size());
    const auto appendUnit = [&](std::uint32_t unit) {
        const auto high = static_cast<char>((unit >> 8) & 0xFF);
        const auto low = static_cast<char>(unit & 0xFF);
        out += order == ByteOrder::BigEndian ? high : low;
        out += order == ByteOrder::BigEndian ? low : high;
    };
    while (!text.empty()) {
        const auto [code, length] = nextCodePoint(text);
        text.remove_prefix(length);
        // Splits code points above U+FFFF into a pair. For 0x1F600, subtracting 0x10000 leaves
        // 0xF600, whose top ten bits 0x3D give D83D and low ten bits 0x200 give DE00. A lone
        // surrogate written by utf16ToUtf8 decodes to its own value and comes back as one unit.
        if (code >= 0x10000) {
            appendUnit(0xD800 + ((code - 0x10000) >> 10));
            appendUnit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            appendUnit(code);
        }
    }
    return out;
}

} // namespace vantrel::settings
