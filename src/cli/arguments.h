#pragma once

// The argument rules of the command table: counts, joined free text, and the
// commands whose arguments need more than a count.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "query/list.h"

namespace vetkar {

// Raises "usage: vetkar " + usage: the one way a command's arguments are
// refused as a whole.
[[noreturn]] void failUsage(std::string_view usage);

// `arguments` includes the command word. Raises failUsage(usage) when it has
// fewer than needed + 1 elements; more are never an error.
void requireArgs(const std::vector<std::string>& arguments, size_t needed,
                 std::string_view usage);

// Arguments from position `first` on (0 is the command word) joined with
// single spaces; "" when there are none.
std::string joinArguments(const std::vector<std::string>& arguments,
                          size_t first);

struct RmArguments {
  std::string id;
  bool cascade = false;
};
// "--cascade" may stand anywhere and be repeated; exactly one other word,
// else failUsage(usage).
RmArguments parseRmArguments(const std::vector<std::string>& arguments,
                             std::string_view usage);

// An optional sign, then digits where an underscore may follow any digit;
// the whole text, within 64 bits. Anything else raises
// "maxdepth must be an integer: " followed by the text.
int64_t parseMaxDepth(const std::string& text);

// "--all" may stand anywhere and be repeated; at most one other word, the
// type, else failUsage(usage).
ListOptions parseListArguments(const std::vector<std::string>& arguments,
                               std::string_view usage);

struct LintArguments {
  bool clean = false;
  bool suggest = false;
};
// Only "--clean" and "--suggest", in any order, repeated or not; anything
// else raises failUsage(usage).
LintArguments parseLintArguments(const std::vector<std::string>& arguments,
                                 std::string_view usage);

// sync's message: the one argument after "--message", or "" without it.
// Anything else, an empty message included, is a usage error.
std::string parseSyncMessage(const std::vector<std::string>& arguments,
                             std::string_view usage);

}  // namespace vetkar
