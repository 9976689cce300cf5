#pragma once

// A text shared by the platform tests and their child: no stretch of it
// repeats at a short distance, so a piece of output written twice, left out
// or put in the wrong place changes what arrives.

#include <cstddef>
#include <string>

namespace vetkar::platform {

inline std::string streamTestText(size_t bytes) {
  std::string text(bytes, '\0');
  for (size_t i = 0; i < bytes; ++i)
    text[i] = static_cast<char>((i ^ (i >> 8) ^ (i >> 16)) & 0xff);
  return text;
}

}  // namespace vetkar::platform
