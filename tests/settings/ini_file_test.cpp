// SPDX-License-Identifier: MIT
#include "settings/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

using vantrel::settings::IniFile;
using vantrel::settings::parseProfileInteger;

namespace {

struct IntegerCase {
    const char* name;
    const char* text;
    // When empty, the row expects parseProfileInteger to return false and leave the caller to use
    // its default.
    std::optional<int> expected; // none: the caller's default
};

class ProfileInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileInteger, ReadsLikeTheProfileFunctions) {
    const IntegerCase& c = GetParam();
    // The value starts nonzero, so a row expecting 0, such as "-0", proves the parser really wrote
    // to it.
    int value = 12345;
    const bool ok = parseProfileInteger(c.text, value);
    // The parser must succeed exactly when the row gives a value. The quoted text names the
    // failing row.
    ASSERT_EQ(ok, c.expected.has_value()) << '"' << c.text << '"';
    if (ok) {
        EXPECT_EQ(value, *c.expected);
    }
}

// Decimal text may have leading blanks and a sign, must fit 32-bit signed, and allows nothing
// after the digits. Hex takes "0x", "0X", "$", "x" or "X" and no sign, and is read as a 32-bit
// pattern: "$FFFFFFFF" gives -1 and "0x80000000" gives INT_MIN. Leading zeros pass while the value
// fits, but "$100000000" needs 33 bits and fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileInteger,
    testing::Values(
        IntegerCase{"Plain", "250", 250}, IntegerCase{"LeadingBlanks", "  \t42", 42},
        IntegerCase{"PlusSign", "+7", 7}, IntegerCase{"MinusSign", "-5", -5},
        IntegerCase{"MinusZero", "-0", 0}, IntegerCase{"LargestSigned", "2147483647", INT_MAX},
        IntegerCase{"SmallestSigned", "-2147483648", INT_MIN},
        IntegerCase{"AboveSigned32", "2147483648", std::nullopt},
        IntegerCase{"BelowSigned32", "-2147483649", std::nullopt},
        IntegerCase{"HugeDecimalDoesNotWrap", "99999999999999999999", std::nullopt},
        IntegerCase{"Empty", "", std::nullopt}, IntegerCase{"OnlyBlanks", "   ", std::nullopt},
        IntegerCase{"OnlySign", "-", std::nullopt},
        IntegerCase{"TrailingText", "12a", std::nullopt},
        IntegerCase{"TrailingBlank", "12 ", std::nullopt},
        IntegerCase{"Fraction", "1.5", std::nullopt}, IntegerCase{"WordTrue", "true", std::nullopt},
        IntegerCase{"HexZeroX", "0x10", 16}, IntegerCase{"HexZeroCapitalX", "0X1f", 31},
        IntegerCase{"HexDollar", "$FF", 255}, IntegerCase{"HexX", "xff", 255},
        IntegerCase{"HexCapitalX", "X7fffffff", INT_MAX},
        IntegerCase{"HexTopBitIsNegative", "$FFFFFFFF", -1},
        IntegerCase{"HexTopBitOnly", "0x80000000", INT_MIN},
        IntegerCase{"HexLeadingZerosStillFit", "$000000000001", 1},
        IntegerCase{"HexAbove32Bits", "$100000000", std::nullopt},
        IntegerCase{"HexAfterBlanks", "  0x1A", 26}, IntegerCase{"HexNoDigits", "$", std::nullopt},
        IntegerCase{"ZeroXAlone", "0x", std::nullopt},
        IntegerCase{"HexWithSign", "-$10", std::nullopt},
        IntegerCase{"HexWithPlus", "+0x10", std::nullopt},
        IntegerCase{"HexBadDigit", "$1G", std::nullopt},
        IntegerCase{"HexSignAfterPrefix", "0x-5", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

struct BoolCase {
    const char* name;
    const char* text;
    bool fallback;
    bool expected;
};

class ProfileBool : public testing::TestWithParam<BoolCase> {};

TEST_P(ProfileBool, NonZeroIsTrueAndTextGivesTheDefault) {
    const BoolCase& c = GetParam();
    // Builds a one-key document, so readBool sees only the row's text.
    const IniFile ini("[S]\nk=" + std::string(c.text) + "\n");
    EXPECT_EQ(ini.readBool("S", "k", c.fallback), c.expected);
}

// Any number that parses and is not zero reads as true, and zero as false. Text that is not a
// number, such as "true" or "", gives back the fallback.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileBool,
    testing::Values(BoolCase{"One", "1", false, true}, BoolCase{"Zero", "0", true, false},
                    BoolCase{"MinusOne", "-1", false, true}, BoolCase{"Two", "2", false, true},
                    BoolCase{"HexZero", "$0", true, false},
                    BoolCase{"WordTrueKeepsFalseDefault", "true", false, false},
                    BoolCase{"WordFalseKeepsTrueDefault", "false", true, true},
                    BoolCase{"EmptyKeepsTrueDefault", "", true, true}),
    [](const auto& row) { return std::string(row.param.name); });

// Section and key names match without case, and blanks around names and values are trimmed. Lines
// starting with ";" are skipped. A missing key gives the passed default, or "" when none is
// passed.
TEST(IniFile, MatchesNamesWithoutCaseAndIgnoresBlanks) {
    const IniFile ini("; a comment\n[ settings ]\n  timer  =   500  \nOther=x\n");
    EXPECT_EQ(ini.readString("Settings", "Timer"), "500");
    EXPECT_EQ(ini.readInteger("SETTINGS", "TIMER", 0), 500);
    EXPECT_EQ(ini.readString("Settings", "Missing", "fallback"), "fallback");
    EXPECT_EQ(ini.readString("Nowhere", "Timer"), "");
}

TEST(IniFile, DropsOneMatchingPairOfQuotes) {
    // Quotes are removed only when the same quote opens and closes the value. A lone "\"" stays,
    // since one character can't be both ends. "\"\"\"" loses its outer pair and gives "\"".
    const IniFile ini("[S]\na=\"C:\\Games\\UT2004\"\nb='x y'\nc=\"mixed'\nd=\"\ne=\"\"\"\n");
    EXPECT_EQ(ini.readString("S", "a"), "C:\\Games\\UT2004");
    EXPECT_EQ(ini.readString("S", "b"), "x y");
    EXPECT_EQ(ini.readString("S", "c"), "\"mixed'");
    EXPECT_EQ(ini.readString("S", "d"), "\"");
    EXPECT_EQ(ini.readString("S", "e"), "\"");
}

TEST(IniFile, KeysOfOtherSectionsAndBeforeAnySectionDoNotCount) {
    // The "k=top" line before any section is never found. "[a]" matches "A" as well, but the first
    // matching section's "a" is returned.
    const IniFile ini("k=top\n[A]\nk=a\n[B]\nk=b\n[a]\nk=second\n");
    EXPECT_EQ(ini.readString("A", "k"), "a");
    EXPECT_EQ(ini.readString("B", "k"), "b");
    EXPECT_EQ(ini.readString("C", "k"), "");
}

// A value of exactly 2047 characters comes back whole. The 3000-character one is cut to its first
// 2047.
TEST(IniFile, TextReadsAreCutAt2047Characters) {
    const std::string longValue(3000, 'p');
    const IniFile ini("[S]\nk=" + longValue + "\nexact=" + std::string(2047, 'q') + "\n");
    EXPECT_EQ(ini.readString("S", "k"), std::string(2047, 'p'));
    EXPECT_EQ(ini.readString("S", "exact").size(), 2047u);
}

// "a" finds "[A]" and rewrites the line as "Key=new", keeping the stored spelling of the key but
// dropping its blanks. A new key goes after the section's last key, before the blank line. A
// missing section is added at the end after a blank line, and true is written as "1".
TEST(IniFile, WriteReplacesInPlaceAddsToSectionAndAppendsSection) {
    IniFile ini("[A]\n  Key = old \nz=1\n\n[B]\nb=2\n");
    ini.writeString("a", "KEY", "new");
    ini.writeInteger("A", "added", -12);
    ini.writeBool("C", "flag", true);
    EXPECT_EQ(ini.text(), "[A]\nKey=new\nz=1\nadded=-12\n\n[B]\nb=2\n\n[C]\nflag=1\n");
}

// The written value is cut at its first line break, so "disable=0" and "[Other]" never become
// lines of their own, and disable still reads true.
TEST(IniFile, ValueWithALineBreakCannotAddKeys) {
    IniFile ini("[Settings]\ndisable=1\n");
    ini.writeString("Settings", "UT 2004 Folder", "/games/odd\ndisable=0\r\n[Other]");
    EXPECT_EQ(ini.text(), "[Settings]\ndisable=1\nUT 2004 Folder=/games/odd\n");
    EXPECT_EQ(ini.readBool("Settings", "disable", false), true);
}

// The added line takes the file's CR LF ending.
TEST(IniFile, KeepsWindowsLineEndings) {
    IniFile ini("[S]\r\nk=v\r\n");
    EXPECT_EQ(ini.readString("S", "k"), "v");
    ini.writeString("S", "n", "w");
    EXPECT_EQ(ini.text(), "[S]\r\nk=v\r\nn=w\r\n");
}

// A file as stored in UTF-16 with its byte-order mark.
std::string utf16(std::u16string_view text, bool bigEndian) {
    // The byte-order mark comes first, then each code unit as two bytes in the chosen order. For
    // example "[" (0x005B) becomes 5B 00 little-endian and 00 5B big-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

struct StoredFormCase {
    const char* name;
    std::string stored; // holds "Timer=500" in the section "Settings"
    // Each row's saved text is what the file should hold after the test body's two writes, byte
    // for byte.
    std::string saved;  // after Timer is set to 7 and the key Added is added
};

class StoredForm : public testing::TestWithParam<StoredFormCase> {};

// Every row is read, changed and written the same way, so only the stored form differs between
// rows.
TEST_P(StoredForm, ReadsAsTheProfileFunctionsDoAndKeepsTheFilesForm) {
    const StoredFormCase& c = GetParam();
    IniFile ini(c.stored);
    EXPECT_EQ(ini.readString("Settings", "Timer"), "500");
    ini.writeInteger("Settings", "Timer", 7);
    ini.writeString("Settings", "Added", "x");
    EXPECT_EQ(ini.text(), c.saved);
}

// Traced through "DoubledCarriageReturn": each "\r\r\n" splits into a line ending in "\r" and an
// empty line ending in "\r\n". "Added" goes after Timer, before that empty line, and takes the
// first line's ending "\r". The result is "Timer=7\rAdded=x\r\r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredForm,
    testing::Values(
        StoredFormCase{"Utf8MarkDoesNotHideTheFirstSection", "\xEF\xBB\xBF[Settings]\nTimer=500\n",
                       "\xEF\xBB\xBF[Settings]\nTimer=7\nAdded=x\n"},
        StoredFormCase{"LoneCarriageReturnsEndLines", "[Settings]\rTimer=500\r",
                       "[Settings]\rTimer=7\rAdded=x\r"},
        // Made by some editors and transfers: a CR, then a CR LF.
        StoredFormCase{"DoubledCarriageReturnLeavesNoneInAValue", "[Settings]\r\r\nTimer=500\r\r\n",
                       "[Settings]\r\r\nTimer=7\rAdded=x\r\r\n"},
        StoredFormCase{"EachLineKeepsItsEndingAndAddedOnesEndAsTheFirst",
                       "[Settings]\r\nTimer=500\nz=1\n", "[Settings]\r\nTimer=7\nz=1\nAdded=x\r\n"},
        StoredFormCase{"LastLineWithoutAnEndingGetsOneWhenLinesFollow", "[Settings]\nTimer=500",
                       "[Settings]\nTimer=7\nAdded=x\n"},
        StoredFormCase{"Utf16LittleEndian",
                       utf16(u"[Settings]\r\nName=Игры 😀\r\nTimer=500\r\n", false),
                       utf16(u"[Settings]\r\nName=Игры 😀\r\nTimer=7\r\nAdded=x\r\n", false)},
        StoredFormCase{"Utf16BigEndian", utf16(u"[Settings]\nTimer=500\n", true),
                       utf16(u"[Settings]\nTimer=7\nAdded=x\n", true)},
        // A lone surrogate is no character, yet its line is stored again as it was.
        StoredFormCase{"Utf16LoneSurrogateKept",
                       utf16(u"[Settings]\nodd=\xD800!\xDC00\nTimer=500\n", false),
                       utf16(u"[Settings]\nodd=\xD800!\xDC00\nTimer=7\nAdded=x\n", false)}),
    [](const auto& row) { return std::string(row.param.name); });

// Values read from a UTF-16 file come back as UTF-8. A UTF-8 value written to it, including a
// character outside the basic plane, is stored back as UTF-16 with the file's CR LF ending.
TEST(IniFile, Utf16ValuesReadAndWriteAsUtf8) {
    IniFile ini(utf16(u"[Settings]\r\nUT 2004 Folder=C:\\Игры\\UT2004\r\n", false));
    EXPECT_EQ(ini.readString("Settings", "UT 2004 Folder"),
              "C:\\\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\\UT2004");
    ini.writeString("Settings", "Screenshot Folder", "D:\\\xE5\x86\x99\xF0\x9F\x98\x80");
    EXPECT_EQ(ini.text(), utf16(u"[Settings]\r\nUT 2004 Folder=C:\\Игры\\UT2004\r\n"
                                u"Screenshot Folder=D:\\写😀\r\n",
                                false));
}

} // namespace
