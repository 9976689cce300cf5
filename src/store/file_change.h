#pragma once

// A change of several files in the data directory that is made whole or not
// at all. Every new text is written beside its target and synced first;
// only when all are written do they take their places, and should one of
// those renames fail, the ones made are undone. A full disk, an I/O error
// or a name the file system refuses therefore leaves the directory as it
// was. What remains is a crash between two renames: the files then hold
// some changes and not others, and the old texts stay beside them as
// <name>.old.

#include <exception>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace vetkar {

class FileChange {
 public:
  FileChange() = default;
  FileChange(const FileChange&) = delete;
  FileChange& operator=(const FileChange&) = delete;
  // Removes whatever a change that was not committed left: the new texts,
  // and the old ones kept for undoing it.
  ~FileChange();

  // Writes the text that is to replace the file (or to become it) to
  // path + ".tmp" now, creating missing parent directories. The caller
  // holds the data directory's lock exclusively.
  void write(const std::string& path, std::string_view text);
  void writeInPieces(
      const std::string& path,
      const std::function<void(const platform::AppendBytes&)>& produce);
  // The same on a thread of its own, while the caller goes on: the text
  // must stay as `produce` reads it until the change is committed or given
  // up. A failure of the write is raised by finishWrites() or commit().
  void writeInPiecesMeanwhile(
      const std::string& path,
      std::function<void(const platform::AppendBytes&)> produce);
  // Waits for the writes made meanwhile and raises the first one's failure,
  // if any; nothing has taken its place yet.
  void finishWrites();
  // Marks an existing file for deletion on commit. With `unlessSameAs`, the
  // file stays when, by then, its name leads to that file: where names
  // ignore case, Laptop.md may be the laptop.md just written.
  void remove(const std::string& path, const std::string& unlessSameAs = "");

  // Puts every written text in place and deletes the marked files, in the
  // order they were given, or raises with nothing changed. A text still
  // being written is waited for first, and its failure is raised before any
  // other.
  void commit();

 private:
  struct Step {
    std::string path;
    bool removal = false;
    std::string unlessSameAs;
    bool kept = false;         // the old text has a second name, path + ".old"
    bool linkedAhead = false;  // a removal whose second name came first
    bool done = false;
    bool stranded = false;  // undoing failed: the old text is left at .old
  };
  void undo() noexcept;
  // Waits for every write made meanwhile; the first failure, or none.
  std::exception_ptr waitForWrites() noexcept;
  // Makes one step of the commit.
  void take(Step& step, bool undoable);

  std::vector<Step> steps_;
  std::vector<std::future<void>> writing_;
  bool committed_ = false;
  bool oldTextsRemoved_ = false;
};

}  // namespace vetkar
