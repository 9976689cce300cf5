/*
 * Turns the raw words of a command line, whose first element is the command word itself, into
 * checked values for the handlers in the command table. Refusals go through failUsage, except in
 * parseMaxDepth, which quotes the offending text instead. The rm and list parsers share a helper
 * that takes their flag out from any position and leaves the other words in order, so each of them
 * then only has to count what remains.
 */
#include "cli/arguments.h"

#include <limits>

#include "core/error.h"
#include "core/text.h"

namespace vetkar {

void failUsage(std::string_view usage) {
  fail("usage: vetkar " + std::string(usage));
}

void requireArgs(const std::vector<std::string>& arguments, size_t needed,
                 std::string_view usage) {
  if (arguments.size() < needed + 1) failUsage(usage);
}

std::string joinArguments(const std::vector<std::string>& arguments,
                          size_t first) {
  return join(arguments, " ", first);
}

namespace {

// The arguments after the command word other than `flag`, in order; sets
// `present` when `flag` stands among them.
std::vector<std::string> wordsBesideFlag(
    const std::vector<std::string>& arguments, std::string_view flag,
    bool& present) {
  std::vector<std::string> words;
  for (size_t i = 1; i < arguments.size(); ++i) {
    // The flag is never set to false here, so the result counts on the caller's variable starting
    // out false.
    if (arguments[i] == flag)
      present = true;
    else
      words.push_back(arguments[i]);
  }
  return words;
}

}  // namespace

RmArguments parseRmArguments(const std::vector<std::string>& arguments,
                             std::string_view usage) {
  RmArguments parsed;
  std::vector<std::string> words =
      wordsBesideFlag(arguments, "--cascade", parsed.cascade);
  if (words.size() != 1) failUsage(usage);
  parsed.id = words[0];
  return parsed;
}

ListOptions parseListArguments(const std::vector<std::string>& arguments,
                               std::string_view usage) {
  ListOptions parsed;
  std::vector<std::string> words =
      wordsBesideFlag(arguments, "--all", parsed.all);
  if (words.size() > 1) failUsage(usage);
  if (!words.empty()) parsed.type = words[0];
  return parsed;
}

int64_t parseMaxDepth(const std::string& text) {
  auto refuse = [&]() { fail("maxdepth must be an integer: " + text); };
  size_t position = 0;
  bool negative = false;
  if (position < text.size() &&
      (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  // Accumulate towards the negative side so that INT64_MIN fits.
  int64_t value = 0;
  // Kept apart from lastWasDigit because "1_" ends on an underscore and is still a number, while
  // "+" has no digit at all.
  bool sawDigit = false;
  bool lastWasDigit = false;
  for (; position < text.size(); ++position) {
    char c = text[position];
    if (c == '_') {
      if (!lastWasDigit) refuse();
      lastWasDigit = false;
      continue;
    }
    if (c < '0' || c > '9') refuse();
    int digit = c - '0';
    // Tested before multiplying, since signed overflow is undefined. The division truncates
    // towards zero: for a last digit of 8 the bound is -922337203685477580, so that value passes
    // and becomes INT64_MIN, while for 9 the bound is -922337203685477579 and the same value is
    // refused.
    if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) refuse();
    value = value * 10 - digit;
    sawDigit = true;
    lastWasDigit = true;
  }
  if (!sawDigit) refuse();
  if (!negative) {
    // INT64_MIN has no positive counterpart, so "9223372036854775808" must be refused before the
    // negation.
    if (value == std::numeric_limits<int64_t>::min()) refuse();
    value = -value;
  }
  return value;
}

LintArguments parseLintArguments(const std::vector<std::string>& arguments,
                                 std::string_view usage) {
  LintArguments parsed;
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--clean")
      parsed.clean = true;
    else if (arguments[i] == "--suggest")
      parsed.suggest = true;
    else
      failUsage(usage);
  }
  return parsed;
}

std::string parseSyncMessage(const std::vector<std::string>& arguments,
                             std::string_view usage) {
  // An empty result can only mean that no message was given, because blank text is refused below.
  if (arguments.size() == 1) return "";
  if (arguments.size() != 3 || arguments[1] != "--message" ||
      trim(arguments[2]).empty())
    failUsage(usage);
  return arguments[2];
}

}  // namespace vetkar
