#pragma once

// `vetkar sync`: shares what this machine learned through the git repository
// around the data directory, and takes in what the others shared.

#include <string>

#include "core/model.h"

namespace vetkar {

// How often a push that the remote refused because it moved on is tried
// again, after taking in what it moved on to.
constexpr int kSyncAttempts = 8;

// Commits the data directory's changes (its files only) with `message`,
// merges the branch's upstream (the merge drivers resolve what they can) and
// pushes to it, never forcing. When the merge leaves conflicts, it is
// aborted and the local commit kept: the directory is as before the merge,
// and the error names the files. Refuses, before committing, data files
// holding conflict markers, a merge in progress, a detached HEAD and a
// branch without an upstream. The caller holds the data directory's lock
// exclusively. Returns what was done, one line a step.
std::string sync(const Store& store, const std::string& message);

}  // namespace vetkar
