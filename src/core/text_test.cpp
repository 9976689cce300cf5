#include "core/text.h"

#include <gtest/gtest.h>

namespace vetkar {
namespace {

TEST(Text, TrimRemovesTheSixWhitespaceBytesOnly) {
  EXPECT_EQ(trim(" \t\n\r\v\fa b\f\v\r\n\t "), "a b");
  EXPECT_EQ(trim("\xc2\xa0x"), "\xc2\xa0x");  // no-break space is not trimmed
  EXPECT_EQ(trim("   "), "");
}

TEST(Text, LowerAsciiLeavesOtherBytes) {
  EXPECT_EQ(lowerAscii("ÄbC-Z@["), "Äbc-z@[");
}

TEST(Text, SplitLinesCountsEachBreakKindOnce) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(splitLines("\r\r\n"), (Lines{"", "", ""}));
  EXPECT_EQ(splitLines(""), (Lines{""}));
}

TEST(Text, ByteOrderIsUnsignedWithPrefixFirst) {
  EXPECT_LT(std::string("a"), std::string("a-b"));
  EXPECT_LT(std::string("a-b.md"), std::string("a.md"));
  EXPECT_LT(std::string("z"), std::string("\xc3\xa9"));  // 0xc3 sorts after 'z'
}

TEST(Text, SingleLineFlattensBreaksAndTrims) {
  EXPECT_EQ(singleLine("  a\tb\r\nc  d \n"), "a b  c  d");
  EXPECT_EQ(singleLine("\n\t"), "");
}

}  // namespace
}  // namespace vetkar
