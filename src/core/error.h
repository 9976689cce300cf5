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

// An operating-system failure (a file that cannot be read, written, listed
// or renamed). The message already names the path concerned. Printed like a
// VetkarError but without the warnings.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises a VetkarError with the message.
[[noreturn]] void fail(const std::string& message);

}  // namespace vetkar
