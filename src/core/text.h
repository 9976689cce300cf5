#pragma once

// The byte-string rules every part of vetkar shares. Text is bytes (UTF-8 in
// practice); comparisons are by unsigned byte with a proper prefix first, which
// is what std::string's operator< already does, and nothing here depends on the
// locale.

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

// Changes A to Z into a to z; every other byte stays.
std::string lowerAscii(std::string_view text);
// The same for one byte.
inline char lowerAsciiByte(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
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

// Splits at every occurrence of `separator`, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char separator);

std::string join(const std::vector<std::string>& parts, std::string_view glue);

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
  std::string needle_;  // lower-cased
  // Knuth-Morris-Pratt: the length of the longest proper border of each
  // prefix of the needle, so that a mismatch never re-reads the text.
  std::vector<size_t> border_;
};

}  // namespace vetkar
