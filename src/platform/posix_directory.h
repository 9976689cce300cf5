#pragma once

// What a DirectoryFiles holds on POSIX systems, shared by the files that
// read through it.

#include <fcntl.h>

#include <atomic>

#include "platform/platform.h"

namespace vetkar::platform {

// How every entity file is opened, by readFile and by a FileBatch alike, so
// that a batch reads exactly what readFile would (O_CLOEXEC aside, which a
// batch's file table refuses and has no use for). O_NONBLOCK: a FIFO
// swapped in since the listing cannot make the open or the read wait for a
// writer.
constexpr int kEntityFileFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;

struct DirectoryFiles::Opened {
  int fd = -1;
  // Whether files are opened without touching their access time, until the
  // system refuses it once (it lets only a file's owner ask).
  mutable std::atomic<bool> keepAccessTime{true};
};

}  // namespace vetkar::platform
