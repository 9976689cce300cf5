#pragma once

#include <stdexcept>
#include <string>

namespace vetkar {

// A user-facing failure: bad arguments, a refusal, a missing entity. The
// front end prints "vetkar: error: " + message after the warnings so far.
class VetkarError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises a VetkarError with the message.
[[noreturn]] void fail(const std::string& message);

}  // namespace vetkar
