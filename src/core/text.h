#pragma once

// The byte-string rules every part of vetkar shares. Text is bytes (UTF-8 in
// practice); comparisons are by unsigned byte with a proper prefix first
// (compareBytes, with which std::string's operator< agrees), and nothing here
// depends on the locale.

#include <string>
#include <string_view>
#include <vector>

namespace vetkar {

// Space, tab, line feed, carriage return, vertical tab and form feed.
inline bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

std::string_view trim(std::string_view text);

// The position of the first "\r" or "\n" at or after `from`, or npos. A
// plain scan: find_first_of searches its set of two once for every byte.
inline size_t findLineBreak(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i)
    if (text[i] == '\n' || text[i] == '\r') return i;
  return std::string_view::npos;
}

// Changes A to Z into a to z; every other byte stays.
std::string lowerAscii(std::string_view text);
// The same for one byte.
inline char lowerAsciiByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
// Whether the two are equal once both are lowerAscii'd.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// <0, 0 or >0 as `a` sorts before, with or after `b`: by unsigned byte, a
// proper prefix first.
inline int compareBytes(std::string_view a, std::string_view b) {
  return a.compare(b);
}

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

// Splits at "\r\n", a lone "\r" or "\n". A text that ends with a break yields
// a last empty line; an empty text yields one empty line.
std::vector<std::string_view> splitLines(std::string_view text);

// Walks the same lines as splitLines without building a list, for files with
// a million lines.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : rest_(text) {}
  // Stores the next line in `line` and returns true, or returns false after
  // the last one.
  bool next(std::string_view& line);

 private:
  std::string_view rest_;
  bool done_ = false;
};

// The lines of a text that arrives in blocks, split exactly as LineReader
// splits the whole text: a "\r\n" cut between two blocks is still one break.
// A line cut between blocks is put together in a buffer; every other line is
// handed on as a view into its block, valid only during the call.
class BlockLineReader {
 public:
  // Calls onLine(std::string_view) for each line that the block completes.
  template <typename OnLine>
  void feed(std::string_view block, OnLine&& onLine);
  // Calls onLine for the last line, the text after the last break (empty
  // when the text ends with a break or is empty).
  template <typename OnLine>
  void finish(OnLine&& onLine) {
    onLine(std::string_view(partial_));
    partial_.clear();
  }

 private:
  std::string partial_;  // the start of a line cut by the end of a block
  // The last block ended with "\r": a "\n" opening the next one is the rest
  // of that break.
  bool afterCarriageReturn_ = false;
};

template <typename OnLine>
void BlockLineReader::feed(std::string_view block, OnLine&& onLine) {
  if (block.empty()) return;
  size_t start = 0;
  if (afterCarriageReturn_ && block.front() == '\n') start = 1;
  afterCarriageReturn_ = false;
  while (true) {
    size_t pos = findLineBreak(block, start);
    if (pos == std::string_view::npos) {
      partial_.append(block.substr(start));
      return;
    }
    std::string_view piece = block.substr(start, pos - start);
    if (partial_.empty()) {
      onLine(piece);
    } else {
      partial_.append(piece);
      onLine(std::string_view(partial_));
      partial_.clear();
    }
    start = pos + 1;
    if (block[pos] == '\r') {
      if (start == block.size())
        afterCarriageReturn_ = true;
      else if (block[start] == '\n')
        ++start;
    }
  }
}

// Splits at every occurrence of `separator`, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char separator);

// The parts from position `first` on with `glue` between them; "" when
// there are none.
template <typename Part>
std::string join(const std::vector<Part>& parts, std::string_view glue,
                 size_t first = 0) {
  std::string joined;
  for (size_t i = first; i < parts.size(); ++i) {
    if (i > first) joined += glue;
    joined += parts[i];
  }
  return joined;
}

// The bytes a text would hold, counted by appending to this as to the
// string: a long output is measured first and then made once at its size.
struct TextSize {
  size_t bytes = 0;
  TextSize& operator+=(std::string_view text) {
    bytes += text.size();
    return *this;
  }
  TextSize& operator+=(char) {
    ++bytes;
    return *this;
  }
};

// The text `write(out)` appends, made once at its size: `write` runs twice,
// first on a TextSize. A long text grown by doubling would, for a moment,
// be held up to three times over.
template <typename Write>
std::string textMadeAtItsSize(const Write& write) {
  TextSize size;
  write(size);
  std::string text;
  text.reserve(size.bytes);
  write(text);
  return text;
}

// Text from the command line made into one line: tabs and line breaks become
// spaces, then the ends are trimmed. Inner runs of spaces stay.
std::string singleLine(std::string_view text);

// Searches texts for one needle with the case of the ASCII letters ignored
// (as if both were lowerAscii'd), in time linear in each text and without
// copying it. Holds its own copy of the needle.
class CaselessFinder {
 public:
  explicit CaselessFinder(std::string_view needle);
  // Whether `text` contains the needle; an empty needle is in every text.
  bool foundIn(std::string_view text) const;

 private:
  bool foundByBorders(std::string_view text) const;

  std::string needle_;  // lower-cased
  // Knuth-Morris-Pratt: the length of the longest proper border of each
  // prefix of the needle, so that a mismatch never re-reads the text.
  std::vector<size_t> border_;
};

}  // namespace vetkar
