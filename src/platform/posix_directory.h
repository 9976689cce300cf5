#pragma once

// What a DirectoryFiles holds on POSIX systems, shared by the files that
// read through it.

#include <atomic>

#include "platform/platform.h"

namespace vetkar::platform {

struct DirectoryFiles::Opened {
  int fd = -1;
  // Whether files are opened without touching their access time, until the
  // system refuses it once (it lets only a file's owner ask).
  mutable std::atomic<bool> keepAccessTime{true};
};

}  // namespace vetkar::platform
