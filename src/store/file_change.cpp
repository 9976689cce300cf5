#include "store/file_change.h"

#include <algorithm>

#include "core/error.h"

namespace vetkar {

namespace {

std::string temporaryName(const std::string& path) { return path + ".tmp"; }
std::string oldName(const std::string& path) { return path + ".old"; }

// Links the file's old name to it. What a killed run left there is removed
// only when the name turns out to be taken: mostly it is free, and asking
// first would cost a call for each file, thousands in a clean-up.
void linkOldName(const std::string& path) {
  std::string old = oldName(path);
  if (platform::linkFileUnlessTaken(path, old)) return;
  platform::removeFileQuietly(old);
  platform::linkFile(path, old);
}

// A second name for the old text, so that a rename over it can be undone:
// a hard link where the file system has them, a synced copy elsewhere.
void keepOldText(const std::string& path) {
  std::string old = oldName(path);
  try {
    linkOldName(path);
  } catch (const IoError&) {
    platform::removeFileQuietly(old);
    platform::writeNewFileSyncedInPieces(
        old, [&](const platform::AppendBytes& append) {
          platform::readFileInBlocks(path, append);
        });
  }
}

// Renames the file to its old name. A failure names the file, since it is
// what could not be deleted.
void renameAway(const std::string& path) {
  std::string old = oldName(path);
  try {
    platform::renameFile(path, old);
  } catch (const IoError& error) {
    std::string_view message = error.what();
    if (message.rfind(old + ": ", 0) == 0) message.remove_prefix(old.size());
    throw IoError(path + std::string(message));
  }
}

}  // namespace

FileChange::~FileChange() {
  // A write still going on would make its temporary file after it was
  // removed below.
  waitForWrites();
  // A commit that went to its end removed the old texts itself; removing
  // them again would cost a call for each file, thousands in a clean-up.
  if (oldTextsRemoved_) return;
  for (const Step& step : steps_) {
    if (!committed_ && !step.removal && !step.done)
      platform::removeFileQuietly(temporaryName(step.path));
    // Where undoing failed, the old name holds the only old text. Anywhere
    // else, what is there is this change's, or a killed one's leftover.
    if (!step.stranded) platform::removeFileQuietly(oldName(step.path));
  }
}

void FileChange::write(const std::string& path, std::string_view text) {
  writeInPieces(path,
                [&](const platform::AppendBytes& append) { append(text); });
}

void FileChange::writeInPieces(
    const std::string& path,
    const std::function<void(const platform::AppendBytes&)>& produce) {
  std::string parent = platform::parentPath(path);
  if (!parent.empty()) platform::createDirectories(parent);
  // One fixed name per target is enough: every writer holds the data
  // directory's lock exclusively, so no two processes write the same target
  // at once. It also keeps what killed writers leave behind to at most one
  // file per target, which the next write of that target replaces, with no
  // need to list a directory of 100,000 entities to find leftovers.
  platform::writeNewFileSyncedInPieces(temporaryName(path), produce);
  Step step;
  step.path = path;
  steps_.push_back(std::move(step));
}

void FileChange::writeInPiecesMeanwhile(
    const std::string& path,
    std::function<void(const platform::AppendBytes&)> produce) {
  std::string parent = platform::parentPath(path);
  if (!parent.empty()) platform::createDirectories(parent);
  Step step;
  step.path = path;
  steps_.push_back(std::move(step));
  writing_.push_back(
      std::async(std::launch::async,
                 [target = temporaryName(path), produce = std::move(produce)] {
                   platform::writeNewFileSyncedInPieces(target, produce);
                 }));
}

std::exception_ptr FileChange::waitForWrites() noexcept {
  std::exception_ptr first;
  for (std::future<void>& written : writing_) {
    try {
      written.get();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  writing_.clear();
  return first;
}

void FileChange::finishWrites() {
  if (std::exception_ptr failure = waitForWrites())
    std::rethrow_exception(failure);
}

void FileChange::remove(const std::string& path,
                        const std::string& unlessSameAs) {
  Step step;
  step.path = path;
  step.removal = true;
  step.unlessSameAs = unlessSameAs;
  steps_.push_back(std::move(step));
}

void FileChange::commit() {
  // A change of one file is made by one rename or one deletion, which
  // cannot stop half-way: nothing to undo, nothing to keep.
  bool undoable = steps_.size() > 1;
  if (undoable) {
    for (Step& step : steps_) {
      if (step.removal) {
        // A second name made now, while a write may still be going on,
        // leaves the deletion itself one call once the writes are done,
        // where moving the file aside then would take a slower rename. A
        // file that may turn out to be a written one is left to its turn,
        // as is one the file system will not link.
        if (!step.unlessSameAs.empty()) continue;
        try {
          linkOldName(step.path);
          step.kept = true;
          step.linkedAhead = true;
        } catch (const IoError&) {
        }
        continue;
      }
      if (platform::entryKind(step.path) != platform::EntryKind::regular)
        continue;
      keepOldText(step.path);
      step.kept = true;
    }
  }
  try {
    // In the order given, after the writes made meanwhile are on disk: a
    // run killed half-way then leaves a prefix of the change, as it would
    // without them. Deleting ahead of a write still going on would let a
    // crash leave files gone that the old text of another still names.
    finishWrites();
    for (Step& step : steps_) take(step, undoable);
  } catch (...) {
    std::exception_ptr failure = std::current_exception();
    if (std::exception_ptr written = waitForWrites()) failure = written;
    undo();
    std::rethrow_exception(failure);
  }
  committed_ = true;
  std::vector<std::string> folders;
  for (const Step& step : steps_) {
    std::string parent = platform::parentPath(step.path);
    if (parent.empty()) parent = ".";
    if (std::find(folders.begin(), folders.end(), parent) == folders.end())
      folders.push_back(parent);
  }
  auto syncFolders = [&folders] {
    for (const std::string& folder : folders) platform::syncDirectory(folder);
  };
  // Every step has taken place, so nothing is undone any more: the old
  // texts are no longer needed, and what a killed run left at those names
  // goes with them. With many of them, they are removed while the folders
  // are synced, which mostly waits for the disk; a crash meanwhile leaves
  // the change whole either way.
  constexpr size_t kStepsWorthAThread = 16;
  std::future<void> synced;
  if (steps_.size() >= kStepsWorthAThread)
    synced = std::async(std::launch::async, syncFolders);
  else
    syncFolders();
  for (const Step& step : steps_)
    platform::removeFileQuietly(oldName(step.path));
  oldTextsRemoved_ = true;
  if (synced.valid()) synced.get();
}

void FileChange::take(Step& step, bool undoable) {
  if (!step.removal) {
    platform::renameFile(temporaryName(step.path), step.path);
  } else if (!step.unlessSameAs.empty() &&
             platform::sameFile(step.path, step.unlessSameAs)) {
    // Nothing to delete: the name is the written file's.
  } else if (step.linkedAhead) {
    // The old text has its second name already.
    platform::removeFile(step.path);
  } else if (undoable) {
    // Renamed away rather than deleted, so that it can come back.
    renameAway(step.path);
    step.kept = true;
  } else {
    platform::removeFile(step.path);
  }
  step.done = true;
}

void FileChange::undo() noexcept {
  for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
    if (!step->done) continue;
    try {
      if (step->kept)
        platform::renameFile(oldName(step->path), step->path);
      else if (!step->removal)  // a file that was not there before
        platform::removeFile(step->path);
      step->done = false;
    } catch (...) {
      step->stranded = true;
    }
  }
}

}  // namespace vetkar
