// SPDX-License-Identifier: MIT
#include "settings/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

using vantrel::settings::ByteOrder;
using vantrel::settings::utf16ToUtf8;
using vantrel::settings::utf8ToUtf16;

namespace {

std::string units(std::u16string_view text, ByteOrder order) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += order == ByteOrder::BigEndian ? high : low;
        bytes += order == ByteOrder::BigEndian ? low : high;
    }
    return bytes;
}

TEST(TextEncoding, EveryUnitSurvivesTheWayThereAndBack) {
    // Latin, Cyrillic, a pair for U+1F600, and surrogates without partners.
    const std::u16string text = u"A\u00e9\u0418\U0001F600\xDC00x\xD800\xD83D";
    for (const ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
        const std::string utf8 = utf16ToUtf8(units(text, order), order);
        EXPECT_EQ(utf8.substr(0, 9), "A\xC3\xA9\xD0\x98\xF0\x9F\x98\x80");
        EXPECT_EQ(utf8ToUtf16(utf8, order), units(text, order));
    }
}

TEST(TextEncoding, BytesThatStartNoCharacterBecomeReplacements) {
    // A stray continuation byte, a cut sequence, an overlong form, a value
    // beyond U+10FFFF and a byte that never starts one.
    EXPECT_EQ(utf8ToUtf16("a\x80"
                          "b\xE2\x82"
                          "c\xC0\xAF"
                          "d\xF4\x90\x80\x80"
                          "e\xFF",
                          ByteOrder::LittleEndian),
              units(u"a\uFFFDb\uFFFD\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFD\uFFFDe\uFFFD",
                    ByteOrder::LittleEndian));
}

TEST(TextEncoding, AnOddLastByteIsDropped) {
    EXPECT_EQ(utf16ToUtf8(std::string("a\0b\0c", 5), ByteOrder::LittleEndian), "ab");
}

} // namespace
