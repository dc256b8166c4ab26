#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// "\x95\x5C" is a Shift-JIS character whose trail byte is a backslash.
const char kSjisWithBackslashTrail[] =
    "a\x95\x5C"
    "b";

class CodePageTest : public ::testing::Test {
protected:
    void TearDown() override { platform::SetCodePage(platform::kCodePage932); }
};

TEST_F(CodePageTest, ByteTypesSeeTrailBackslash) {
    EXPECT_EQ(platform::GetByteType(kSjisWithBackslashTrail, 0), platform::MBTYPE_SINGLE);
    EXPECT_EQ(platform::GetByteType(kSjisWithBackslashTrail, 1), platform::MBTYPE_LEAD);
    EXPECT_EQ(platform::GetByteType(kSjisWithBackslashTrail, 2), platform::MBTYPE_TRAIL);
    EXPECT_EQ(platform::GetByteType(kSjisWithBackslashTrail, 3), platform::MBTYPE_SINGLE);
    // A lead byte right before the terminator stands alone.
    EXPECT_EQ(platform::GetByteType("a\x95", 1), platform::MBTYPE_SINGLE);
}

TEST_F(CodePageTest, LeadBytesPerEdition) {
    EXPECT_TRUE(platform::IsLeadByte(0x81));
    EXPECT_FALSE(platform::IsLeadByte(0xA0));  // half-width katakana in Shift-JIS
    EXPECT_TRUE(platform::IsLeadByte(0xFC));
    EXPECT_FALSE(platform::IsLeadByte(0xFD));
    platform::SetCodePage(platform::kCodePage936);
    EXPECT_TRUE(platform::IsLeadByte(0xA0));
    EXPECT_TRUE(platform::IsLeadByte(0xFE));
    EXPECT_FALSE(platform::IsLeadByte(0xFF));
    EXPECT_FALSE(platform::IsLeadByte(0x80));
}

TEST_F(CodePageTest, CopyTextCutsOnACharacterBoundary) {
    struct Case {
        const char* src;
        size_t field;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc"},
        {"ab\x82\xA0", 4, "ab"},  // the double-byte character would not fit whole
        {"ab\x82\xA0", 5, "ab\x82\xA0"},
        {"", 4, ""},
        {"abc", 1, ""},
    };
    for (const Case& c : cases) {
        char field[16];
        std::memset(field, 'X', sizeof field);
        platform::CopyText(field, c.field, c.src);
        EXPECT_STREQ(field, c.expected) << c.src << " / " << c.field;
    }
    char untouched = 'X';
    EXPECT_EQ(platform::CopyText(&untouched, 0, "abc"), 0u);
    EXPECT_EQ(untouched, 'X');
}

TEST_F(CodePageTest, AFieldFromAFileIsTerminatedInPlaceWithoutHalfACharacter) {
    // Fields as a file fills them: every byte used, no terminator. Each lives in a block of exactly its
    // size, so that a read past the field is seen by the address sanitizer.
    struct Case {
        std::string bytes;
        std::string expected;
    };
    std::string caption;  // 256 bytes of one double-byte character
    for (int i = 0; i < 128; ++i)
        caption += "\x82\xA0";
    const Case cases[] = {
        {caption, caption.substr(0, 254)},
        {"abc\x82", "abc"},    // a lead byte in the last byte
        {"ab\x82\xA0", "ab"},  // a whole character that would take the terminator's place
        {"a\x82\xA0"
         "b",
         "a\x82\xA0"},
        {"abcd", "abc"},
        {"a", ""},
    };
    for (const Case& c : cases) {
        std::unique_ptr<char[]> field(new char[c.bytes.size()]);
        std::memcpy(field.get(), c.bytes.data(), c.bytes.size());
        platform::CopyText(field.get(), c.bytes.size(), field.get());
        EXPECT_EQ(std::string(field.get()), c.expected) << c.bytes.size();
    }
}

TEST_F(CodePageTest, ConvertsBothWays) {
    // "あ" in Shift-JIS is 82 A0; in UTF-8 E3 81 82.
    EXPECT_EQ(platform::ToUtf8("\x82\xA0"
                               "x"),
              "\xE3\x81\x82x");
    EXPECT_EQ(platform::FromUtf8("\xE3\x81\x82x"), "\x82\xA0x");
    std::u32string wide = platform::ToUtf32(
        "\x82\xA0"
        "A");
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0], U'\u3042');
    EXPECT_EQ(wide[1], U'A');
    std::string out;
    EXPECT_FALSE(platform::ToUtf8Exact("\x82", out));  // truncated character
    EXPECT_EQ(platform::ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    platform::SetCodePage(platform::kCodePage936);
    // "中" in GB2312 is D6 D0.
    EXPECT_EQ(platform::ToUtf8("\xD6\xD0"), "\xE4\xB8\xAD");
}

}  // namespace
