#include "core/text.h"

#include <gtest/gtest.h>

#include <random>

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

TEST(Text, EqualIgnoringAsciiCaseFoldsAsciiLettersOnly) {
  EXPECT_TRUE(equalIgnoringAsciiCase("Acme/Tool", "aCME/tOOL"));
  EXPECT_TRUE(equalIgnoringAsciiCase("", ""));
  EXPECT_FALSE(equalIgnoringAsciiCase("a", "ab"));
  EXPECT_FALSE(equalIgnoringAsciiCase("@", "`"));  // one below A, one below a
  EXPECT_FALSE(equalIgnoringAsciiCase("\xc3\x84", "\xc3\xa4"));  // Ä, ä
}

TEST(Text, SplitLinesCountsEachBreakKindOnce) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(splitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(splitLines("\r\r\n"), (Lines{"", "", ""}));
  EXPECT_EQ(splitLines(""), (Lines{""}));
}

// Every way of cutting a text into two or three blocks, and into single
// bytes, gives the lines of the whole text.
TEST(Text, BlockLineReaderSplitsLikeTheWholeText) {
  auto linesOf = [](const std::vector<std::string_view>& blocks) {
    std::vector<std::string> lines;
    BlockLineReader reader;
    auto keep = [&](std::string_view line) { lines.emplace_back(line); };
    for (std::string_view block : blocks) reader.feed(block, keep);
    reader.finish(keep);
    return lines;
  };
  for (std::string_view text :
       {"a\r\nb\rc\nd", "ab\r\n\r\ncd\r", "\r\r\n\n\r", "x", "", "\n"}) {
    std::vector<std::string> whole;
    for (std::string_view line : splitLines(text)) whole.emplace_back(line);
    for (size_t i = 0; i <= text.size(); ++i) {
      for (size_t j = i; j <= text.size(); ++j) {
        EXPECT_EQ(
            linesOf({text.substr(0, i), text.substr(i, j - i), text.substr(j)}),
            whole)
            << "cut at " << i << " and " << j << " of " << text;
      }
    }
    std::vector<std::string_view> bytes;
    for (size_t i = 0; i < text.size(); ++i) bytes.push_back(text.substr(i, 1));
    EXPECT_EQ(linesOf(bytes), whole) << text;
  }
}

TEST(Text, ByteOrderIsUnsignedWithPrefixFirst) {
  struct Case {
    std::string_view before, after;
  } cases[] = {
      {"", "a"},          {"a", "a-b"},
      {"a-b.md", "a.md"}, {"z", "\xc3\xa9"},  // 0xc3 sorts after 'z'
      {"\x7f", "\x80"},   {std::string_view("a\0", 2), "a\x01"},
  };
  for (const Case& c : cases) {
    EXPECT_LT(compareBytes(c.before, c.after), 0) << c.before;
    EXPECT_GT(compareBytes(c.after, c.before), 0) << c.before;
    EXPECT_EQ(compareBytes(c.after, std::string(c.after)), 0) << c.after;
  }
}

TEST(Text, JoinPutsTheGlueBetweenPartsFromTheFirstOn) {
  std::vector<std::string> words{"a", "", "b c"};
  EXPECT_EQ(join(words, " "), "a  b c");
  EXPECT_EQ(join(words, " | ", 1), " | b c");
  EXPECT_EQ(join(words, " ", 2), "b c");
  EXPECT_EQ(join(words, " ", 3), "");
  EXPECT_EQ(join(words, " ", 4), "");
  EXPECT_EQ(join(std::vector<std::string_view>{"x", "y"}, ", "), "x, y");
}

TEST(Text, TextSizeCountsWhatTheStringWouldHold) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"a"},
      {"entity ", "x-y", "\n", "", "  matched body: z"},
      {std::string(1000, 'q'), "\n", std::string(3, '\0')}};
  for (const std::vector<std::string>& parts : cases) {
    auto write = [&](auto& out) {
      for (const std::string& part : parts) {
        if (part.size() == 1)
          out += part[0];
        else
          out += part;
      }
    };
    std::string text;
    TextSize size;
    write(text);
    write(size);
    EXPECT_EQ(size.bytes, text.size()) << join(parts, "|");
    EXPECT_EQ(textMadeAtItsSize(write), text) << join(parts, "|");
  }
}

TEST(Text, SingleLineFlattensBreaksAndTrims) {
  EXPECT_EQ(singleLine("  a\tb\r\nc  d \n"), "a b  c  d");
  EXPECT_EQ(singleLine("\n\t"), "");
}

TEST(Text, CaselessFinderFoldsAsciiLettersOnly) {
  struct Case {
    const char* needle;
    const char* text;
    bool found;
  } cases[] = {
      {"Dark", "a DARK room", true},
      {"dark mode", "dark  mode", false},
      {"\xc3\x84", "\xc3\xa4", false},  // Ä and ä differ beyond ASCII
      {"\xc3\x84z", "x\xc3\x84Z", true},
      {"aab", "aaab", true},  // a mismatch must fall back, not restart
      {"abab", "abaabab", true},
      {"x", "", false},
      {"", "", true},
      {"[", "{", false},  // '[' and '{' are not a case pair
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaselessFinder(c.needle).foundIn(c.text), c.found)
        << c.needle << " in " << c.text;
}

TEST(Text, CaselessFinderAgreesWithLowerAsciiAndFind) {
  std::mt19937 random(7);
  const std::string alphabet = "aAbB\xc3";
  auto word = [&](size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string needle = word(4), text = word(12);
    bool expected =
        lowerAscii(text).find(lowerAscii(needle)) != std::string::npos;
    ASSERT_EQ(CaselessFinder(needle).foundIn(text), expected)
        << needle << " in " << text;
  }
}

// Long texts go through the block scan for a first letter and, on runs of
// near-misses, the border search that takes over; both must agree with the
// plain definition wherever the match lies.
TEST(Text, CaselessFinderAgreesOnLongTextsAndRepetitiveOnes) {
  std::mt19937 random(11);
  const std::string alphabet = "aAbB[{\xc3 ";
  for (int round = 0; round < 3000; ++round) {
    std::string needle(1 + random() % 6, ' '), text(random() % 300, ' ');
    for (char& c : needle) c = alphabet[random() % alphabet.size()];
    for (char& c : text) c = alphabet[random() % 3];  // mostly a, A and b
    bool expected =
        lowerAscii(text).find(lowerAscii(needle)) != std::string::npos;
    ASSERT_EQ(CaselessFinder(needle).foundIn(text), expected)
        << needle << " in " << text;
  }
  const std::string needle = std::string(40, 'a') + "B";
  for (size_t at : {size_t{0}, size_t{1}, size_t{31}, size_t{32}, size_t{999},
                    size_t{5000}}) {
    std::string text(6000, 'A');
    EXPECT_FALSE(CaselessFinder(needle).foundIn(text));
    if (at + needle.size() > text.size()) continue;
    text[at + needle.size() - 1] = 'b';
    EXPECT_TRUE(CaselessFinder(needle).foundIn(text)) << at;
    EXPECT_FALSE(CaselessFinder(needle + "a")
                     .foundIn(text.substr(0, at + needle.size())));
  }
}

// A start counts only when the needle's first and last bytes are both in
// place, tested a block at a time: a needle must be found wherever it ends,
// inside a block, across two or in the last bytes, and a text that holds
// only its first or only its last byte in place must not match. Bytes that
// differ from a needle byte by 0x20 alone are no case pair unless letters.
TEST(Text, CaselessFinderFindsNeedlesAtEveryPlaceInLongTexts) {
  struct Case {
    std::string needle, planted;  // the needle, and the text put in for it
    bool found;
  } cases[] = {
      {"memory", "MeMoRy", true},
      {"memory", "memorx", false},
      {"memory", "nemory", false},
      {"mx", "MX", true},
      {"m", "M", true},
      {"@a`", "@A`", true},
      {"@a`", "`a@", false},
      {"[x{", "{x[", false},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9", true},
      {"\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\x89", false},
      {std::string(40, 'q') + "Z", std::string(40, 'Q') + "z", true},
  };
  std::mt19937 random(23);
  // Text made of bytes that are in no needle above, so only the planted
  // bytes can match.
  const std::string filler = "bcdefghijklnoprstuvw -.,\n";
  for (const Case& c : cases) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{15}, size_t{31},
                          size_t{32}, size_t{33}, size_t{64}, size_t{100}}) {
      for (size_t at = 0; at <= length; ++at) {
        std::string text(length, ' ');
        for (char& byte : text) byte = filler[random() % filler.size()];
        text.insert(at, c.planted);
        ASSERT_EQ(CaselessFinder(c.needle).foundIn(text), c.found)
            << c.needle << " planted at " << at << " of " << text.size();
        // Without the planted text's last byte, nothing matches.
        text.erase(at + c.planted.size() - 1, 1);
        ASSERT_FALSE(CaselessFinder(c.needle).foundIn(text))
            << c.needle << " cut at " << at << " of " << text.size();
      }
    }
  }
}

}  // namespace
}  // namespace vetkar
