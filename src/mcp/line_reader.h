#pragma once

// Splits the server's input into message lines without ever holding more
// than one bounded line: a client (or a stray `cat`) can send any number of
// bytes without a line break.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace vetkar::mcp {

struct InputLine {
  std::string text;  // without the "\n" or "\r\n"; empty when tooLong
  bool tooLong = false;
};

class LineReader {
 public:
  // Fills the buffer with up to `size` bytes and returns how many, 0 at the
  // end of the input.
  using Read = std::function<size_t(char* buffer, size_t size)>;

  // Lines longer than `limit` bytes are read to their end and dropped.
  LineReader(Read read, size_t limit) : read_(std::move(read)), limit_(limit) {}

  // The next line; a last line without a line break counts. Nothing once the
  // input has ended.
  std::optional<InputLine> next();

 private:
  Read read_;
  size_t limit_;
  std::string pending_;  // bytes read but not yet handed out, from start_
  size_t start_ = 0;
  bool ended_ = false;
};

}  // namespace vetkar::mcp
