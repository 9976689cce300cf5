/*
 * Cuts the bytes from read_ into lines: each pass appends the part of pending_ before a line
 * break, and refills pending_ once it is used up.
 */
#include "mcp/line_reader.h"

namespace vetkar::mcp {

namespace {

constexpr size_t kChunkBytes = 64 * 1024;

}  // namespace

std::optional<InputLine> LineReader::next() {
  InputLine line;
  bool sawAnything = false;
  while (true) {
    size_t end = pending_.find('\n', start_);
    size_t stop = end == std::string::npos ? pending_.size() : end;
    sawAnything = sawAnything || stop > start_ || end != std::string::npos;
    if (!line.tooLong) {
      line.text.append(pending_, start_, stop - start_);
      // One byte of slack for the "\r" of a "\r\n" ending.
      if (line.text.size() > limit_ + 1) {
        line.tooLong = true;
        line.text = std::string();
      }
    }
    if (end != std::string::npos) {
      start_ = end + 1;
      break;
    }
    pending_.clear();
    start_ = 0;
    if (ended_) {
      // Nothing came after the last line break, so "a\n" gives one line and not an empty second
      // one.
      if (!sawAnything) return std::nullopt;
      break;
    }
    pending_.resize(kChunkBytes);
    size_t got = read_(pending_.data(), pending_.size());
    pending_.resize(got);
    if (got == 0) ended_ = true;
  }
  if (!line.tooLong && !line.text.empty() && line.text.back() == '\r')
    line.text.pop_back();
  // With a limit of 5, "123456" passes the slack check at 6 bytes and is refused here, while
  // "12345\r" has shrunk to 5.
  if (line.text.size() > limit_) {
    line.tooLong = true;
    line.text = std::string();
  }
  return line;
}

}  // namespace vetkar::mcp
