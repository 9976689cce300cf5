#pragma once

// The argument rules of the command table: counts, joined free text, and the
// commands whose arguments need more than a count.

#include <cstdint>
#include <string>
#include <vector>

namespace vetkar {

// `arguments` includes the command word. Raises "usage: vetkar " + usage when
// it has fewer than needed + 1 elements; more are never an error.
void requireArgs(const std::vector<std::string>& arguments, size_t needed,
                 const std::string& usage);

// Arguments from position `first` on (0 is the command word) joined with
// single spaces; "" when there are none.
std::string joinArguments(const std::vector<std::string>& arguments,
                          size_t first);

struct RmArguments {
  std::string id;
  bool cascade = false;
};
// "--cascade" may stand anywhere and be repeated; exactly one other word.
RmArguments parseRmArguments(const std::vector<std::string>& arguments);

// An optional sign, then digits where an underscore may follow any digit;
// the whole text, within 64 bits. Anything else raises
// "maxdepth must be an integer: " followed by the text.
int64_t parseMaxDepth(const std::string& text);

struct LintArguments {
  bool clean = false;
  bool suggest = false;
};
// Only "--clean" and "--suggest", in any order, repeated or not.
LintArguments parseLintArguments(const std::vector<std::string>& arguments);

}  // namespace vetkar
