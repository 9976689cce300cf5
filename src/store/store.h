#pragma once

// The data directory as a whole: loading it into a Store, resolving ids
// through merge redirects, the one safe way to replace a file, and init.

#include <functional>
#include <string>
#include <string_view>

#include "core/model.h"
#include "platform/platform.h"

namespace vetkar {

// Reads schema.md, every entities/*.md in file-name order and relations.tsv.
// Bad lines and files are recorded in the Store; only a missing directory or
// schema.md (and operating-system errors) fail.
// Uses loadingThreads() threads.
Store loadStore(const std::string& dir);

struct LoadSettings {
  // How many threads read the entity files and parse relations.tsv; the
  // Store is the same for any number. The size of sharedPool() loads on
  // that pool; another number on a pool of its own.
  unsigned threads = 1;
  // relations.tsv is shared out among the threads in pieces of about this
  // many bytes, never held whole; 0 lets the size of the file choose.
  size_t relationsPieceBytes = 0;
};
Store loadStore(const std::string& dir, const LoadSettings& settings);

// Raises the error loadStore gives for a directory that is not a data
// directory (missing, or without a schema.md); does nothing otherwise.
void requireDataDir(const std::string& dir);

// The live entity an id stands for, following at most 10 redirects. Raises
// "entity not found: " + the id reached, or "redirect loop starting at " + id.
std::string resolveId(const Store& store, std::string_view id);

// Replaces the file's whole content or leaves it as it was: the text goes to
// path + ".tmp" (a leftover there, even a symlink, is removed first, never
// followed), which is synced and renamed over the target; the directory is
// synced after. Missing parent directories are created. On failure the
// temporary file is removed and IoError raised. The caller must hold the
// data directory's lock exclusively.
void writeFileAtomic(const std::string& path, std::string_view text);
// The same for a text made piece by piece, which is never held whole:
// `produce` is called once with a function that appends to the file.
void writeFileAtomicInPieces(
    const std::string& path,
    const std::function<void(const platform::AppendBytes&)>& produce);

// The init command: creates dir, dir/entities, the default schema.md and an
// empty relations.tsv (an existing relations.tsv is kept as it is). The
// caller holds the lock on dir.
std::string initStore(const std::string& dir);

}  // namespace vetkar
