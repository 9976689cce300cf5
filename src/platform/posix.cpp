// The POSIX implementation of the platform layer.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/platform.h"
#include "platform/posix_directory.h"

extern char** environ;

namespace vetkar::platform {

const char kPathSeparator = '/';

#if defined(__x86_64__)
const char kArchitectureName[] = "amd64";
#elif defined(__aarch64__)
const char kArchitectureName[] = "arm64";
#else
const char kArchitectureName[] = "unknown";
#endif

#if defined(__linux__)
const char kOperatingSystemName[] = "linux";
#elif defined(__APPLE__)
const char kOperatingSystemName[] = "darwin";
#else
const char kOperatingSystemName[] = "unix";
#endif

namespace {

[[noreturn]] void raise(const std::string& path, int error) {
  throw IoError(path + ": " + std::strerror(error));
}

[[noreturn]] void raise(const std::string& path, const char* problem) {
  throw IoError(path + ": " + problem);
}

// A file-size limit (ulimit -f) should end a write with an error that names
// the file, not kill the process half-way through with SIGXFSZ.
void reportFileSizeLimitAsError() {
  static const bool ignored = [] {
    ::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

// Closes the descriptor when it goes out of scope.
struct FileDescriptor {
  int fd = -1;
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

void writeAll(int fd, std::string_view text, const std::string& path) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      raise(path, errno);
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

// A command's output can be tens of megabytes. Handed to a file in one
// write, such a text cost a third of a second more than in pieces of this
// size, as long as the search that made it.
constexpr size_t kStreamPiece = size_t{1} << 18;

void writeToStream(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written =
        ::write(fd, text.data(), std::min(text.size(), kStreamPiece));
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report it
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string parentPath(std::string_view path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

bool isFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool pathExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool sameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

EntryKind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::regular;
  if (S_ISDIR(mode)) return EntryKind::directory;
  if (S_ISLNK(mode)) return EntryKind::link;
  return EntryKind::other;
}

// ELOOP from an open with O_NOFOLLOW says the last name is a link, or that
// the names before it loop; only the first is worth a message of its own.
[[noreturn]] void raiseOpenFailure(const std::string& path, int error) {
  if (error == ELOOP && entryKind(path) == EntryKind::link)
    raise(path, "is a symbolic link");
  raise(path, error);
}

void readOpenedFile(const std::string& path, FollowLinks follow,
                    const std::function<void(std::string_view)>& consume) {
  // O_NONBLOCK so that a FIFO put where a data file belongs cannot make the
  // open wait for a writer; it changes nothing for a regular file.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (follow == FollowLinks::no) flags |= O_NOFOLLOW;
  FileDescriptor file(::open(path.c_str(), flags));
  if (file.fd < 0) raiseOpenFailure(path, errno);
  struct stat info;
  if (::fstat(file.fd, &info) != 0) raise(path, errno);
  if (S_ISDIR(info.st_mode)) raise(path, EISDIR);
  // A device or FIFO could be endless or never answer.
  if (!S_ISREG(info.st_mode)) raise(path, "not a regular file");
  char buffer[65536];
  while (true) {
    ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      raise(path, errno);
    }
    if (got == 0) break;
    consume(std::string_view(buffer, static_cast<size_t>(got)));
  }
}

}  // namespace

EntryKind entryKind(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return EntryKind::missing;
  return kindOfMode(info.st_mode);
}

std::string readFile(const std::string& path, FollowLinks follow) {
  std::string text;
  readOpenedFile(path, follow,
                 [&](std::string_view block) { text.append(block); });
  return text;
}

void readFileInBlocks(const std::string& path,
                      const std::function<void(std::string_view)>& consume) {
  readOpenedFile(path, FollowLinks::no, consume);
}

void writeNewFileSynced(const std::string& path, std::string_view text) {
  writeNewFileSyncedInPieces(path,
                             [&](const AppendBytes& append) { append(text); });
}

void writeNewFileSyncedInPieces(
    const std::string& path,
    const std::function<void(const AppendBytes&)>& produce) {
  reportFileSizeLimitAsError();
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) raise(path, errno);
  FileDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
             0666));
  if (file.fd < 0) raise(path, errno);
  try {
    // A large file is handed to the disk while the rest of it is still
    // being made, so the flush at the end waits for its last part alone.
    constexpr off_t kWritebackStep = off_t{4} << 20;
    off_t written = 0, handedOn = 0;
    produce([&](std::string_view piece) {
      writeAll(file.fd, piece, path);
      written += static_cast<off_t>(piece.size());
#ifdef __linux__
      if (written - handedOn >= kWritebackStep) {
        // Only a start: the fsync below is what makes the file durable.
        ::sync_file_range(file.fd, handedOn, written - handedOn,
                          SYNC_FILE_RANGE_WRITE);
        handedOn = written;
      }
#endif
    });
    if (::fsync(file.fd) != 0) raise(path, errno);
    int descriptor = file.fd;
    file.fd = -1;
    if (::close(descriptor) != 0) raise(path, errno);
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }
}

void createDirectories(const std::string& path) {
  if (path.empty() || isDirectory(path)) return;
  std::string parent = parentPath(path);
  if (!parent.empty() && parent != path) createDirectories(parent);
  if (::mkdir(path.c_str(), 0777) != 0) {
    int error = errno;
    if (error == EEXIST && isDirectory(path)) return;
    raise(path, error);
  }
}

namespace {

// Calls visit(directory, entry) for every entry but "." and "..", with the
// open directory for looks relative to it; a failed read raises.
template <typename Visit>
void forEachEntry(const std::string& path, Visit visit) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) raise(path, errno);
  while (true) {
    errno = 0;
    struct dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      int error = errno;
      ::closedir(directory);
      if (error != 0) raise(path, error);
      return;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    try {
      visit(directory, entry);
    } catch (...) {
      ::closedir(directory);
      throw;
    }
  }
}

}  // namespace

namespace {

// What a listed entry is, or nothing for one gone since it was listed. The
// listing already says what each entry is; only a file system that does not
// costs a look at the entry itself.
std::optional<EntryKind> listedKind(DIR* directory,
                                    const struct dirent* entry) {
  switch (entry->d_type) {
    case DT_REG:
      return EntryKind::regular;
    case DT_DIR:
      return EntryKind::directory;
    case DT_LNK:
      return EntryKind::link;
    case DT_UNKNOWN: {
      struct stat info;
      if (::fstatat(::dirfd(directory), entry->d_name, &info,
                    AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
      return kindOfMode(info.st_mode);
    }
    default:
      return EntryKind::other;
  }
}

}  // namespace

std::vector<DirEntry> listDirectory(const std::string& path) {
  std::vector<DirEntry> entries;
  forEachEntry(path, [&](DIR* directory, struct dirent* entry) {
    if (std::optional<EntryKind> kind = listedKind(directory, entry))
      entries.push_back(DirEntry{entry->d_name, *kind});
  });
  return entries;
}

struct DirectoryListing::Opened {
  DIR* directory = nullptr;
};

DirectoryListing::DirectoryListing(const std::string& path)
    : path_(path), handle_(std::make_unique<Opened>()) {
  handle_->directory = ::opendir(path.c_str());
  if (handle_->directory == nullptr) raise(path, errno);
}

DirectoryListing::~DirectoryListing() { ::closedir(handle_->directory); }

bool DirectoryListing::next(DirEntry& entry) {
  while (true) {
    errno = 0;
    struct dirent* listed = ::readdir(handle_->directory);
    if (listed == nullptr) {
      if (errno != 0) raise(path_, errno);
      return false;
    }
    std::string_view name = listed->d_name;
    if (name == "." || name == "..") continue;
    std::optional<EntryKind> kind = listedKind(handle_->directory, listed);
    if (!kind) continue;
    entry.name.assign(name);
    entry.kind = *kind;
    return true;
  }
}

struct RandomAccessFile::Opened {
  int fd = -1;
};

RandomAccessFile::RandomAccessFile(const std::string& path)
    : path_(path), handle_(std::make_unique<Opened>()) {
  int fd = ::open(path.c_str(),
                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) raiseOpenFailure(path, errno);
  FileDescriptor file(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0) raise(path, errno);
  if (S_ISDIR(info.st_mode)) raise(path, EISDIR);
  if (!S_ISREG(info.st_mode)) raise(path, "not a regular file");
  size_ = static_cast<uint64_t>(info.st_size);
  handle_->fd = fd;
  file.fd = -1;
}

RandomAccessFile::~RandomAccessFile() { ::close(handle_->fd); }

size_t RandomAccessFile::readAt(uint64_t offset, char* data,
                                size_t length) const {
  size_t filled = 0;
  while (filled < length) {
    ssize_t got = ::pread(handle_->fd, data + filled, length - filled,
                          static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      raise(path_, errno);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  return filled;
}

DirectoryFiles::DirectoryFiles(const std::string& path)
    : path_(path), handle_(std::make_unique<Opened>()) {
  handle_->fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle_->fd < 0) raise(path, errno);
}

DirectoryFiles::~DirectoryFiles() { ::close(handle_->fd); }

std::vector<DirEntry> DirectoryFiles::list() const {
  return listDirectory(path_);
}

void DirectoryFiles::readFile(std::string_view name, ReadBuffer& buffer) const {
  // The name needs its terminating NUL; a name longer than a file system
  // allows fails to open either way.
  char local[256];
  std::string longName;
  const char* terminated = local;
  if (name.size() < sizeof local) {
    std::memcpy(local, name.data(), name.size());
    local[name.size()] = '\0';
  } else {
    longName = std::string(name);
    terminated = longName.c_str();
  }
  constexpr int kFlags = kEntityFileFlags | O_CLOEXEC;
  int fd = -1;
#if defined(O_NOATIME)
  // Every command reads every file: with access times kept, a file changed
  // since it was last read, or read a day ago, would have its inode written
  // back to the disk by a command that only reads.
  if (handle_->keepAccessTime.load(std::memory_order_relaxed)) {
    fd = ::openat(handle_->fd, terminated, kFlags | O_NOATIME);
    if (fd < 0 && errno == EPERM) {
      handle_->keepAccessTime.store(false, std::memory_order_relaxed);
      fd = ::openat(handle_->fd, terminated, kFlags);
    }
  } else {
    fd = ::openat(handle_->fd, terminated, kFlags);
  }
#else
  fd = ::openat(handle_->fd, terminated, kFlags);
#endif
  if (fd < 0) raise(joinPath(path_, name), errno);
  FileDescriptor file(fd);
  // Entity files are small: one read into a buffer larger than the file
  // returns short, and a short read of a regular file is its end. Only a
  // file that fills the buffer costs a stat, for its size and its kind.
  constexpr size_t kFirstRead = 65536;
  size_t capacity = std::max(buffer.capacity(), kFirstRead);
  char* data = buffer.prepare(capacity);
  size_t filled = 0;
  bool checked = false;
  while (true) {
    ssize_t got = ::read(fd, data + filled, capacity - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) raise(joinPath(path_, name), "not a regular file");
      raise(joinPath(path_, name), errno);
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
    if (filled < capacity) {
      if (checked) continue;  // a file that grew: read on to its end
      break;
    }
    if (!checked) {
      struct stat info;
      if (::fstat(fd, &info) != 0) raise(joinPath(path_, name), errno);
      if (!S_ISREG(info.st_mode))
        raise(joinPath(path_, name), "not a regular file");
      checked = true;
      size_t size = static_cast<size_t>(info.st_size);
      data = buffer.grow(filled, size > filled ? size - filled + 1 : filled);
    } else {
      data = buffer.grow(filled, filled);
    }
    data -= filled;
    capacity = buffer.capacity();
  }
  buffer.setSize(filled);
}

namespace {

int64_t nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

namespace {

// Everything of a stamp but its name.
void fillStamp(const struct stat& status, FileStamp& stamp) {
  stamp.size = static_cast<uint64_t>(status.st_size);
#ifdef __APPLE__
  stamp.modified = nanoseconds(status.st_mtimespec);
  stamp.changed = nanoseconds(status.st_ctimespec);
#else
  stamp.modified = nanoseconds(status.st_mtim);
  stamp.changed = nanoseconds(status.st_ctim);
#endif
  stamp.device = static_cast<uint64_t>(status.st_dev);
  stamp.index = static_cast<uint64_t>(status.st_ino);
}

}  // namespace

void forEachStamp(const std::string& path,
                  const std::function<void(const FileStamp&)>& visit) {
  FileStamp stamp;
  forEachEntry(path, [&](DIR* directory, struct dirent* entry) {
    // The name's buffer is kept from one entry to the next.
    stamp.name.assign(entry->d_name);
    stamp.size = 0;
    stamp.modified = stamp.changed = 0;
    stamp.device = stamp.index = 0;
    struct stat status;
    // A link's own stamp: links are never followed below the data dir.
    if (::fstatat(::dirfd(directory), entry->d_name, &status,
                  AT_SYMLINK_NOFOLLOW) == 0)
      fillStamp(status, stamp);
    visit(stamp);
  });
}

FileStamp RandomAccessFile::stamp() const {
  struct stat status;
  if (::fstat(handle_->fd, &status) != 0) raise(path_, errno);
  FileStamp stamp;
  fillStamp(status, stamp);
  return stamp;
}

std::vector<FileStamp> directoryStamps(const std::string& path) {
  std::vector<FileStamp> stamps;
  forEachStamp(path, [&](const FileStamp& stamp) { stamps.push_back(stamp); });
  std::sort(
      stamps.begin(), stamps.end(),
      [](const FileStamp& a, const FileStamp& b) { return a.name < b.name; });
  return stamps;
}

int64_t currentTimeNanoseconds() {
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

bool fileNameFits(const std::string& directory, std::string_view name) {
  long longest =
      ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
  // No answer (or "no limit") leaves the common one.
  if (longest <= 0) longest = 255;
  return name.size() <= static_cast<size_t>(longest);
}

void renameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) raise(to, errno);
}

void linkFile(const std::string& existing, const std::string& newName) {
  if (::link(existing.c_str(), newName.c_str()) != 0) raise(newName, errno);
}

bool linkFileUnlessTaken(const std::string& existing,
                         const std::string& newName) {
  if (::link(existing.c_str(), newName.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  raise(newName, errno);
}

void removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) raise(path, errno);
}

void removeFileQuietly(const std::string& path) noexcept {
  ::unlink(path.c_str());
}

void syncDirectory(const std::string& path) {
  FileDescriptor directory(::open(path.empty() ? "." : path.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd < 0) raise(path, errno);
  // Some file systems cannot sync a directory; the rename is still atomic.
  if (::fsync(directory.fd) != 0 && errno != EINVAL && errno != EROFS)
    raise(path, errno);
}

namespace {

class FlockLock : public DirectoryLock {
 public:
  FlockLock(int directory, int gate) : directory_(directory), gate_(gate) {}
  ~FlockLock() override {
    ::close(directory_);
    if (gate_ >= 0) ::close(gate_);
  }

 private:
  int directory_;
  int gate_;  // held by an exclusive holder until it is done, or -1
};

long millisecondsSince(const struct timespec& start) {
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 +
         (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Takes the flock, polling at a short, fixed pace until the time since
// `start` is up. A blocking flock can only be cut short by a signal, which
// cannot be aimed at the waiting thread portably nor set up without
// touching the rest of the process. The pace does not grow: a waiter that
// backed off to long sleeps would lose nearly every race for the free lock
// to newcomers.
bool pollFlock(int fd, int operation, const struct timespec& start,
               int timeoutMilliseconds, const std::string& path) {
  while (true) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) raise(path, errno);
    if (millisecondsSince(start) >= timeoutMilliseconds) return false;
    ::usleep(1000);
  }
}

}  // namespace

std::unique_ptr<DirectoryLock> lockDirectory(const std::string& path,
                                             const std::string& gate,
                                             LockMode mode,
                                             int timeoutMilliseconds) {
  FileDescriptor directory(
      ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd < 0) raise(path, errno);
  // Shared holders overlap, so a writer polling for the lock alone may never
  // find a moment when none holds it. Everyone passes the gate first, taking
  // it exclusively: a reader for the instant it takes its shared lock, a
  // writer for as long as it waits and works, so once a writer waits, new
  // readers wait behind it. No gate (a memory without entities yet, or one
  // whose folder is a link) leaves the plain lock.
  FileDescriptor gateFolder(
      gate.empty() ? -1
                   : ::open(gate.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  if (gateFolder.fd >= 0 &&
      !pollFlock(gateFolder.fd, LOCK_EX, start, timeoutMilliseconds, gate))
    return nullptr;
  int operation = mode == LockMode::exclusive ? LOCK_EX : LOCK_SH;
  if (!pollFlock(directory.fd, operation, start, timeoutMilliseconds, path))
    return nullptr;
  int heldGate = -1;
  if (mode == LockMode::exclusive) std::swap(heldGate, gateFolder.fd);
  int descriptor = -1;
  std::swap(descriptor, directory.fd);
  return std::make_unique<FlockLock>(descriptor, heldGate);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string currentDirectory() {
  std::string buffer(4096, '\0');
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) raise(".", errno);
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::optional<std::string> environmentVariable(const char* name) {
  const char* value = ::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string hostName() {
  char buffer[256] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return "";
  return buffer;
}

long processId() { return static_cast<long>(::getpid()); }

unsigned processorCount() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    int count = CPU_COUNT(&allowed);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

namespace {

// The step heaps grow by once growHeapsInLargeSteps was called, else 0.
constexpr int kLargeHeapStep = 64 << 20;
std::atomic<int> heapStep{0};

}  // namespace

void growHeapsInLargeSteps() {
#if defined(__GLIBC__)
  ::mallopt(M_TOP_PAD, kLargeHeapStep);
  heapStep.store(kLargeHeapStep);
#endif
}

void freeAndReturnMemory(const std::function<void()>& release) {
#if defined(__GLIBC__)
  // A heap keeps up to a step of free memory at its end, and malloc_trim
  // cuts that end back only in the process's first heap: with no step while
  // the Store is freed, every heap gives back its end as memory joins it.
  int step = heapStep.load();
  if (step != 0) ::mallopt(M_TOP_PAD, 0);
  try {
    release();
  } catch (...) {
    if (step != 0) ::mallopt(M_TOP_PAD, step);
    throw;
  }
  if (step != 0) ::mallopt(M_TOP_PAD, step);
  ::malloc_trim(0);
#else
  release();
#endif
}

std::string localDate() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (::localtime_r(&now, &parts) == nullptr) return "";
  char buffer[32];
  size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &parts);
  return std::string(buffer, length);
}

namespace {

// This process's environment with `overrides` set on top.
std::vector<std::string> childEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view variable(*entry);
    std::string_view name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const auto& [overrideName, value] : overrides)
      if (name == overrideName) replaced = true;
    if (!replaced) variables.emplace_back(variable);
  }
  for (const auto& [name, value] : overrides)
    variables.push_back(name + "=" + value);
  return variables;
}

// Reads both pipes to their end at once: a child that fills one while the
// other is read would wait for ever.
void readPipes(int outputEnd, int errorEnd, ChildResult& result) {
  struct pollfd ends[2] = {{outputEnd, POLLIN, 0}, {errorEnd, POLLIN, 0}};
  std::string* targets[2] = {&result.output, &result.errors};
  int remaining = errorEnd < 0 ? 1 : 2;
  if (errorEnd < 0) ends[1].fd = -1;
  char buffer[4096];
  while (remaining > 0) {
    if (::poll(ends, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].fd < 0 || ends[i].revents == 0) continue;
      ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        ends[i].fd = -1;
        --remaining;
        continue;
      }
      targets[i]->append(buffer, static_cast<size_t>(got));
    }
  }
}

}  // namespace

ChildResult runProgram(const std::vector<std::string>& arguments,
                       const std::string& workingDirectory) {
  ChildOptions options;
  options.workingDirectory = workingDirectory;
  return runProgram(arguments, options);
}

ChildResult runProgram(const std::vector<std::string>& arguments,
                       const ChildOptions& options) {
  ChildResult result;
  if (arguments.empty()) return result;
  int outputPipe[2];
  if (::pipe2(outputPipe, O_CLOEXEC) != 0) return result;
  int errorPipe[2] = {-1, -1};
  if (options.separateErrors && ::pipe2(errorPipe, O_CLOEXEC) != 0) {
    ::close(outputPipe[0]);
    ::close(outputPipe[1]);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
  posix_spawn_file_actions_adddup2(
      &actions, options.separateErrors ? errorPipe[1] : outputPipe[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!options.workingDirectory.empty())
    posix_spawn_file_actions_addchdir_np(&actions,
                                         options.workingDirectory.c_str());
  // A session of its own has no controlling terminal: ssh, git and their
  // helpers cannot open /dev/tty to ask for a password.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> variables = childEnvironment(options.environment);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  int spawnError = ::posix_spawnp(&child, argv[0], &actions, &attributes,
                                  argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(outputPipe[1]);
  if (errorPipe[1] >= 0) ::close(errorPipe[1]);
  if (spawnError == 0) readPipes(outputPipe[0], errorPipe[0], result);
  ::close(outputPipe[0]);
  if (errorPipe[0] >= 0) ::close(errorPipe[0]);
  if (spawnError != 0) return result;

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // A child that could not exec (or chdir) exits with 127 from the spawn
  // helper; the programs vetkar runs never use that status themselves.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return result;
  result.started = true;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string executablePath() {
  std::string path(4096, '\0');
  ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "";
  path.resize(static_cast<size_t>(length));
  return path;
}

size_t readStandardInput(char* buffer, size_t size) {
  while (true) {
    ssize_t got = ::read(0, buffer, size);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) raise("standard input", errno);
  }
}

std::string readAllStandardInput() {
  std::string text;
  char buffer[65536];
  while (size_t got = readStandardInput(buffer, sizeof buffer))
    text.append(buffer, got);
  return text;
}

void writeStandardOutput(std::string_view text) { writeToStream(1, text); }

void writeStandardError(std::string_view text) { writeToStream(2, text); }

}  // namespace vetkar::platform
