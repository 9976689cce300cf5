#include "core/text.h"

namespace vetkar {

std::string_view trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string lowerAscii(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = lowerAsciiByte(c);
  return lowered;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAsciiByte(a[i]) != lowerAsciiByte(b[i])) return false;
  return true;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.substr(text.size() - suffix.size()) == suffix;
}

bool LineReader::next(std::string_view& line) {
  if (done_) return false;
  size_t pos = findLineBreak(rest_, 0);
  if (pos == std::string_view::npos) {
    line = rest_;
    done_ = true;
    return true;
  }
  line = rest_.substr(0, pos);
  size_t breakLength =
      (rest_[pos] == '\r' && pos + 1 < rest_.size() && rest_[pos + 1] == '\n')
          ? 2
          : 1;
  rest_.remove_prefix(pos + breakLength);
  return true;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  LineReader reader(text);
  std::string_view line;
  while (reader.next(line)) lines.push_back(line);
  return lines;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    size_t pos = text.find(separator, start);
    if (pos == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

std::string singleLine(std::string_view text) {
  std::string flat(text);
  for (char& c : flat) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return std::string(trim(flat));
}

CaselessFinder::CaselessFinder(std::string_view needle)
    : needle_(lowerAscii(needle)), border_(needle_.size(), 0) {
  size_t length = 0;
  for (size_t i = 1; i < needle_.size(); ++i) {
    while (length > 0 && needle_[i] != needle_[length])
      length = border_[length - 1];
    if (needle_[i] == needle_[length]) ++length;
    border_[i] = length;
  }
}

namespace {

// The position of the first byte at or after `from` that lowers to `first`
// (a lower-case letter or any other byte), or text.size(). Blocks of bytes
// are tested whole, a loop the compiler turns into vector instructions,
// since most blocks of a body hold no candidate at all.
size_t nextCandidate(std::string_view text, size_t from, char first) {
  const bool letter = first >= 'a' && first <= 'z';
  if (!letter) {
    size_t at = text.find(first, from);
    return at == std::string_view::npos ? text.size() : at;
  }
  constexpr size_t kBlock = 32;
  const unsigned char* bytes =
      reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char wanted = static_cast<unsigned char>(first);
  size_t at = from;
  // Only an upper-case letter turns into its lower-case self under | 0x20.
  for (; at + kBlock <= text.size(); at += kBlock) {
    unsigned char hits = 0;
    for (size_t i = 0; i < kBlock; ++i)
      hits |= static_cast<unsigned char>((bytes[at + i] | 0x20) == wanted);
    if (hits != 0) break;
  }
  for (; at < text.size(); ++at) {
    if ((bytes[at] | 0x20) == wanted) return at;
  }
  return text.size();
}

// A test of one byte against a lowered needle byte: (byte | fold) == wanted
// holds exactly for the bytes that lower to it, since | 0x20 turns only an
// upper-case letter into a lower-case one and other needle bytes are
// compared as they are.
struct ByteTest {
  unsigned char fold, wanted;
  explicit ByteTest(char lowered)
      : fold(lowered >= 'a' && lowered <= 'z' ? 0x20 : 0),
        wanted(static_cast<unsigned char>(lowered)) {}
  bool operator()(unsigned char byte) const { return (byte | fold) == wanted; }
};

}  // namespace

bool CaselessFinder::foundIn(std::string_view text) const {
  if (needle_.empty()) return true;
  const size_t length = needle_.size();
  if (text.size() < length) return false;
  const size_t last = text.size() - length;
  // Candidates are checked one by one, fast on real text; when checking them
  // has cost more than a few passes over the text (a needle like "aaab" in a
  // long run of "a"), the search that never re-reads a byte takes over, so
  // the worst case stays linear.
  size_t budget = 4 * text.size() + 64;
  auto matchesAt = [&](size_t at, size_t& same) {
    same = 1;
    while (same < length && lowerAsciiByte(text[at + same]) == needle_[same])
      ++same;
    return same == length;
  };
  if (length == 1) return nextCandidate(text, 0, needle_[0]) <= last;
  // A start is a candidate only when the needle's last byte is in place
  // too: one letter of a word is on every other block of a body, the two
  // together seldom are, so most blocks are passed over in a few vector
  // instructions.
  const unsigned char* bytes =
      reinterpret_cast<const unsigned char*>(text.data());
  const ByteTest first(needle_[0]), final(needle_[length - 1]);
  const size_t finalOffset = length - 1;
  constexpr size_t kBlock = 32;
  size_t at = 0;
  for (; at + kBlock <= last + 1; at += kBlock) {
    unsigned char hits = 0;
    for (size_t i = 0; i < kBlock; ++i)
      hits |= static_cast<unsigned char>(first(bytes[at + i]) &
                                         final(bytes[at + i + finalOffset]));
    if (hits == 0) continue;
    for (size_t i = 0; i < kBlock; ++i) {
      if (!first(bytes[at + i]) || !final(bytes[at + i + finalOffset]))
        continue;
      size_t same;
      if (matchesAt(at + i, same)) return true;
      if (same >= budget) return foundByBorders(text);
      budget -= same;
    }
  }
  for (; at <= last; ++at) {
    if (!first(bytes[at]) || !final(bytes[at + finalOffset])) continue;
    size_t same;
    if (matchesAt(at, same)) return true;
    if (same >= budget) return foundByBorders(text);
    budget -= same;
  }
  return false;
}

bool CaselessFinder::foundByBorders(std::string_view text) const {
  size_t matched = 0;
  for (char c : text) {
    char lowered = lowerAsciiByte(c);
    while (matched > 0 && lowered != needle_[matched])
      matched = border_[matched - 1];
    if (lowered == needle_[matched]) ++matched;
    if (matched == needle_.size()) return true;
  }
  return false;
}

}  // namespace vetkar
