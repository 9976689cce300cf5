#include "mcp/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vetkar::mcp {
namespace {

// Reads `input` through a LineReader that gets at most `step` bytes a read,
// so lines cross the reads' boundaries; "!" stands for a line too long.
std::vector<std::string> lines(const std::string& input, size_t limit,
                               size_t step) {
  size_t offset = 0;
  LineReader reader(
      [&](char* buffer, size_t size) {
        size_t n = std::min({size, step, input.size() - offset});
        input.copy(buffer, n, offset);
        offset += n;
        return n;
      },
      limit);
  std::vector<std::string> out;
  while (std::optional<InputLine> line = reader.next())
    out.push_back(line->tooLong ? "!" : line->text);
  return out;
}

TEST(LineReader, SplitsAndBoundsLines) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string input;
    size_t limit;
    Lines expected;
  } cases[] = {
      {"", 10, {}},
      {"a\nb\n", 10, {"a", "b"}},
      {"a\r\nb", 10, {"a", "b"}},  // CR-LF, and a last line without a break
      {"\n\n", 10, {"", ""}},
      {"12345\n123456\n1234\r\nx\n", 5, {"12345", "!", "1234", "x"}},
      {"12345\r\n", 5, {"12345"}},
      {"123456\r\n", 5, {"!"}},
      {std::string(100000, 'z') + "\nnext\n" + std::string(7, 'y'),
       6,
       {"!", "next", "!"}},
  };
  for (const Case& c : cases)
    for (size_t step : {1, 3, 70000})
      EXPECT_EQ(lines(c.input, c.limit, step), c.expected)
          << c.input.substr(0, 20) << " step " << step;
}

}  // namespace
}  // namespace vetkar::mcp
