/*
 * Ends the caller's work by throwing its message as a VetkarError.
 */
#include "core/error.h"

namespace vetkar {

void fail(const std::string& message) { throw VetkarError(message); }

}  // namespace vetkar
