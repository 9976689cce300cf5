#pragma once

// The one door to the operating system. Everything vetkar needs from it is
// declared here; posix.cpp and windows.cpp implement it (and only they
// include system headers). Every string, paths included, is UTF-8. Failures
// are raised as IoError with the path and the system's message.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vetkar {

// An operating-system failure (a file that cannot be read, written, listed
// or renamed). The message already names the path concerned. Printed like a
// VetkarError but without the warnings.
class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vetkar

namespace vetkar::platform {

// --- file system -----------------------------------------------------------

// The system's own separator: "/", or "\" on Windows, which takes "/" as
// well. A path with a drive ("C:\") is absolute only where it is "\".
extern const char kPathSeparator;

// Joins with "/" on every system, so that a path in a message reads the same
// everywhere.
std::string joinPath(std::string_view directory, std::string_view name);
// Everything before the last separator ("" when there is none).
std::string parentPath(std::string_view path);

bool isFile(const std::string& path);       // follows symlinks
bool isDirectory(const std::string& path);  // follows symlinks
bool pathExists(const std::string& path);   // anything, even a dangling link
// Whether both paths name one existing file: the same path, a hard link, or
// another spelling where names ignore case (Windows, most Macs).
bool sameFile(const std::string& first, const std::string& second);

// What a directory entry is, as the entry itself says: a symbolic link (or,
// on Windows, a junction or any other reparse point that stands for another
// name) is a link, whatever it points to.
enum class EntryKind { missing, regular, directory, link, other };
// The kind of the last name in the path, never following it when it is a
// link; the names before it are followed.
EntryKind entryKind(const std::string& path);

// Whether a data file at the path may be followed when it is a link. Inside
// the data directory never: a memory someone else prepared could point
// anywhere on the user's disk.
enum class FollowLinks { no, yes };

// Reads a regular file whole. Anything else at the path (a directory, a FIFO,
// a device, and unless `follow` says yes a link) raises IoError rather than
// follow, block or read without end; a link's message ends in
// "is a symbolic link".
std::string readFile(const std::string& path,
                     FollowLinks follow = FollowLinks::no);
// Reads the file like readFile, handing its bytes to `consume` a block at a
// time and in order, so that a large file is never held whole.
void readFileInBlocks(const std::string& path,
                      const std::function<void(std::string_view)>& consume);
// Writes a new file and flushes it to disk. A file, symlink or leftover at the
// path is removed first, so the write never follows a link.
void writeNewFileSynced(const std::string& path, std::string_view text);
// Appends bytes to a file being written.
using AppendBytes = std::function<void(std::string_view)>;
// writeNewFileSynced for a text made piece by piece: `produce` is called once
// with a function that appends to the file. When anything fails, `produce`
// included, the file is removed and the error raised.
void writeNewFileSyncedInPieces(
    const std::string& path,
    const std::function<void(const AppendBytes&)>& produce);
// Creates the directory and its missing ancestors; an existing one is fine.
void createDirectories(const std::string& path);

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::regular;  // never missing
};
// Every entry but "." and "..", in the system's order, each with its kind as
// entryKind would give it.
std::vector<DirEntry> listDirectory(const std::string& path);
// The entries of a directory handed out as the system gives them, so that
// work on the first can start while the rest are still being listed. The
// same entries, kinds and order as listDirectory.
class DirectoryListing {
 public:
  // Raises IoError when the path cannot be opened as a directory.
  explicit DirectoryListing(const std::string& path);
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // The next entry into `entry`, or false once every one was given; a failed
  // read raises IoError.
  bool next(DirEntry& entry);

 private:
  std::string path_;
  struct Opened;
  std::unique_ptr<Opened> handle_;
};
// Whether `name` can be the name of a file in the directory: not longer
// than the file system allows (bytes on POSIX, UTF-16 units on Windows).
bool fileNameFits(const std::string& directory, std::string_view name);

// A buffer that keeps its memory from one file to the next, so that reading
// thousands of small files allocates about once.
class ReadBuffer {
 public:
  std::string_view text() const { return {data_.get(), size_}; }
  // Room for at least `capacity` bytes; the bytes held are dropped.
  char* prepare(size_t capacity) {
    size_ = 0;
    if (capacity > capacity_) {
      data_.reset(new char[capacity]);
      capacity_ = capacity;
    }
    return data_.get();
  }
  // Room for at least `more` bytes after the first `kept`, which stay.
  char* grow(size_t kept, size_t more) {
    if (kept + more > capacity_) {
      size_t capacity = std::max(kept + more, 2 * capacity_);
      std::unique_ptr<char[]> bigger(new char[capacity]);
      if (kept > 0) std::memcpy(bigger.get(), data_.get(), kept);
      data_ = std::move(bigger);
      capacity_ = capacity;
    }
    return data_.get() + kept;
  }
  size_t capacity() const { return capacity_; }
  void setSize(size_t size) { size_ = size; }

 private:
  std::unique_ptr<char[]> data_;
  size_t capacity_ = 0;
  size_t size_ = 0;
};

// What tells one state of a file from another without reading it. Equal
// stamps mean, as far as the system can tell, an unchanged file.
struct FileStamp {
  std::string name;
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds since 1970
  int64_t changed = 0;   // status change (ctime; ChangeTime on Windows)
  uint64_t device = 0;
  uint64_t index = 0;  // inode, or the file index on Windows
  bool operator==(const FileStamp&) const = default;
};

// A regular file held open for reads at any offset, from several threads at
// once. Opened as readFileInBlocks opens a file: never through a link, and
// what is not a regular file raises IoError.
class RandomAccessFile {
 public:
  explicit RandomAccessFile(const std::string& path);
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  const std::string& path() const { return path_; }
  // The size when it was opened.
  uint64_t size() const { return size_; }
  // Reads up to `length` bytes from `offset` into `data`: fewer only at the
  // end of the file.
  size_t readAt(uint64_t offset, char* data, size_t length) const;
  // What the file is and when it last changed, as forEachStamp gives it but
  // without a name: a file whose stamp is still the same was not written
  // since.
  FileStamp stamp() const;

 private:
  std::string path_;
  struct Opened;
  std::unique_ptr<Opened> handle_;
  uint64_t size_ = 0;
};

// A directory held open, whose files are read by name relative to it: no
// path is built for a file unless a message must name it. Reading is safe
// from several threads at once, each with its own buffer.
class DirectoryFiles {
 public:
  // Raises IoError when the path cannot be opened as a directory.
  explicit DirectoryFiles(const std::string& path);
  ~DirectoryFiles();
  DirectoryFiles(const DirectoryFiles&) = delete;
  DirectoryFiles& operator=(const DirectoryFiles&) = delete;

  // listDirectory of the directory.
  std::vector<DirEntry> list() const;
  // Reads the entry `name`, which the listing called a regular file, whole
  // into `buffer`: open, one read and close where the file fits the buffer.
  // A link put there since the listing is not followed, and what is not a
  // regular file raises IoError, as readFile does, naming
  // joinPath(path, name); a FIFO never makes it wait. The file's access
  // time is left as it was where the system lets the process ask so.
  void readFile(std::string_view name, ReadBuffer& buffer) const;
  const std::string& path() const { return path_; }

 private:
  friend class FileBatch;
  std::string path_;
  struct Opened;
  std::unique_ptr<Opened> handle_;
};

// Reads a batch of small files of one directory in one call to the system
// where it takes the opens, reads and closes of many files at once (an
// io_uring on Linux), which spares two thirds of the calls a file costs
// through readFile. Only the easy case is taken: a file that fails to open
// or to read, or that may be longer than the room each file gets, is left
// for readFile, which then gives what it always gives, errors included.
// Where the system has no such call, every file is left. One for each
// thread; it holds its resources from its first batch to its end.
class FileBatch {
 public:
  static constexpr size_t kMostFiles = 64;

  FileBatch();
  ~FileBatch();
  FileBatch(FileBatch&&) noexcept;
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  // Reads the entries `names` (at most kMostFiles) of `directory`, which
  // the listing called regular files, with readFile's flags. Afterwards
  // text(i) is file i's whole text, valid until the next read, or nullopt
  // when the file is left for readFile.
  void read(const DirectoryFiles& directory,
            std::span<const std::string_view> names);
  std::optional<std::string_view> text(size_t i) const;

 private:
  struct Ring;
  std::unique_ptr<Ring> ring_;
};

// The stamp of every entry of the directory (not of the entries of its
// subdirectories) by name order, "." and ".." left out. A link has its own
// stamp, never its target's; an entry that cannot be examined has only its
// name. Raises IoError when the directory cannot be listed.
std::vector<FileStamp> directoryStamps(const std::string& path);

// The stamps of directoryStamps, one at a time in the order the system lists
// the entries, with no list built: for a caller that keeps them in a form of
// its own. The order is the same from one listing to the next of a
// directory nobody changed. The stamp given is reused for the next entry.
void forEachStamp(const std::string& path,
                  const std::function<void(const FileStamp&)>& visit);

// Nanoseconds since 1970 by the system clock, the one files are stamped by.
int64_t currentTimeNanoseconds();

// Replaces `to` atomically.
void renameFile(const std::string& from, const std::string& to);
// Gives the file a second name (a hard link). Raises IoError where the file
// system has none, or the name is taken.
void linkFile(const std::string& existing, const std::string& newName);
// The same, but a name already taken is no error: false, and nothing done.
bool linkFileUnlessTaken(const std::string& existing,
                         const std::string& newName);
// Deletes a file, clearing a read-only attribute first where the system has
// one. A file that is already gone is an error.
void removeFile(const std::string& path);
// Deletes the file if it is there; never raises.
void removeFileQuietly(const std::string& path) noexcept;
// Makes a rename inside the directory durable.
void syncDirectory(const std::string& path);

// --- locking ---------------------------------------------------------------

// An advisory lock on a directory, held until the object is destroyed. It
// leaves no file behind.
class DirectoryLock {
 public:
  virtual ~DirectoryLock() = default;
};
enum class LockMode { shared, exclusive };
// Waits up to `timeoutMilliseconds` for the lock; returns nullptr when it
// could not be had in that time. Raises IoError when the directory cannot be
// opened. Any number of shared holders, or one exclusive holder.
// A waiting exclusive holder is not starved by a stream of shared ones: once
// it waits, newcomers wait behind it. On POSIX that takes a gate, a second
// directory that already exists (`gate`, a folder inside `path`, never
// followed when it is a link); without one there, the lock works as before
// but without that preference. Windows keeps its gate among its own lock
// objects and ignores `gate`.
std::unique_ptr<DirectoryLock> lockDirectory(const std::string& path,
                                             const std::string& gate,
                                             LockMode mode,
                                             int timeoutMilliseconds);

// --- process ---------------------------------------------------------------

// The program's arguments after its name, in UTF-8. POSIX hands argv on as it
// is; Windows reads the UTF-16 command line instead, because its argv is in
// the ANSI code page and loses every character outside it.
std::vector<std::string> commandLineArguments(int argc, char** argv);
std::string currentDirectory();
// The variable's value; an unset variable gives std::nullopt.
std::optional<std::string> environmentVariable(const char* name);
// The computer's host name, or "" when it cannot be read.
std::string hostName();
long processId();
// The processors this process may run on (its affinity, where the system has
// one); at least 1.
unsigned processorCount();
// Asks the memory allocator to grow each thread's heap in large steps
// before a load makes millions of small allocations on many threads. Each
// step changes the address space, which stalls every other thread's page
// faults meanwhile; with the usual small steps a load makes tens of
// thousands of them. Untouched memory of a step costs nothing resident.
// Does nothing where the allocator needs no such hint.
void growHeapsInLargeSteps();
// Runs `release`, which frees much of what the process holds (a whole
// Store), then hands memory the allocator holds free, in every thread's
// heap, back to the system. A process that frees a whole Store and loads
// another would otherwise keep the first one's pages beside the second's:
// the threads that allocate a part in one load need not be those that
// allocated it in the one before, and each heap keeps what was freed in it.
// Where the allocator has no such call, only runs `release`. While `release`
// runs, no heap keeps freed memory at its end for the large steps above: what
// each thread's heap got back from a whole Store would otherwise stay resident
// there, and a load after it, whose threads need not allocate where the last
// one's did, would grow the process by it each time.
void freeAndReturnMemory(const std::function<void()>& release);
// Today's date in the local time zone, "yyyy-MM-dd".
std::string localDate();

struct ChildResult {
  bool started = false;  // false when the program could not be run at all
  int status = -1;       // exit status, or -1 when it did not exit normally
  std::string output;    // standard output, and standard error unless apart
  std::string errors;    // standard error when ChildOptions::separateErrors
};
struct ChildOptions {
  std::string workingDirectory;  // "" for this process's own
  // Variables set for the child on top of this process's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // Standard error goes to ChildResult::errors instead of into the output.
  bool separateErrors = false;
};
// Runs a program found through the executable search path, without a shell,
// and waits for it. Its standard input is empty, and it has no terminal to
// ask anything from: a prompt fails instead of waiting for an answer.
ChildResult runProgram(const std::vector<std::string>& arguments,
                       const ChildOptions& options);
// The same in `workingDirectory`, with this process's environment and both
// streams in the output.
ChildResult runProgram(const std::vector<std::string>& arguments,
                       const std::string& workingDirectory);

// The path of the running program's own executable file, or "" when the
// system cannot tell.
std::string executablePath();

// Reads what standard input has, up to `size` bytes, as raw bytes (no text
// mode anywhere); waits for at least one. Returns 0 at the end of the input
// (on Windows also when a pipe's writer has gone). A failed read is no end:
// it raises IoError naming "standard input", so that a closed or broken
// input never passes for an empty one.
size_t readStandardInput(char* buffer, size_t size);

// All of standard input, up to its end, as bytes (Windows: text typed into
// a console comes as UTF-8, up to a line that starts with Ctrl+Z); fails as
// readStandardInput does.
std::string readAllStandardInput();

void writeStandardOutput(std::string_view text);
void writeStandardError(std::string_view text);

// Names of the operating system and processor this build is for, as written
// into a new machine entity.
extern const char kOperatingSystemName[];
extern const char kArchitectureName[];

}  // namespace vetkar::platform
