#include "platform/platform.h"

// The system's call for a batch of files is Linux's io_uring; everywhere
// else each file is left to readFile.
#if defined(__linux__)
#include <fcntl.h>
#include <linux/io_uring.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/posix_directory.h"
#endif

namespace vetkar::platform {

#if defined(__linux__) && defined(IORING_FILE_INDEX_ALLOC)

namespace {

// Room for each file of a batch: entity files are a few hundred bytes, and
// one that fills its room may be longer, so readFile reads it again.
constexpr size_t kRoom = 16 << 10;
// Three requests a file: open, read, close.
constexpr unsigned kEntries = 4 * FileBatch::kMostFiles;

}  // namespace

// Each file of a batch is three linked requests: open into slot k of the
// ring's own file table (which costs no descriptor), read slot k into room
// k, close slot k. The read is hard-linked to the close, since a read
// shorter than asked, which every small file gives, would otherwise cancel
// it; a failed open cancels both. Every request gets its completion, and a
// batch waits for all of them, so the next one finds every slot and every
// room free.
struct FileBatch::Ring {
  int fd = -1;
  bool failed = false;  // no batch is taken again: every file is left
  void* sqRing = nullptr;
  size_t sqBytes = 0;
  void* cqRing = nullptr;
  size_t cqBytes = 0;
  io_uring_sqe* sqes = nullptr;
  size_t sqeBytes = 0;
  unsigned* sqTail = nullptr;
  unsigned sqMask = 0;
  unsigned* cqHead = nullptr;
  unsigned* cqTail = nullptr;
  unsigned cqMask = 0;
  io_uring_cqe* cqes = nullptr;

  // Not cleared: a page of it costs memory only once a file is read there.
  std::unique_ptr<char[]> rooms{new char[kMostFiles * kRoom]};
  std::string names;  // each ended by a NUL
  int opened[kMostFiles];
  int got[kMostFiles];
  size_t count = 0;  // files of the last batch
  // Requests the system may still work on after it refused to wait for
  // them: the rooms then outlive the ring.
  bool maybeInFlight = false;

  // Sets the ring up; false where the system has none or refuses one (an
  // older kernel, a sandbox that forbids it).
  bool start();
  ~Ring();
  io_uring_sqe* next(unsigned& tail) {
    io_uring_sqe* sqe = &sqes[tail++ & sqMask];
    std::memset(sqe, 0, sizeof *sqe);
    return sqe;
  }
  bool complete(unsigned requests);
};

bool FileBatch::Ring::start() {
  io_uring_params params{};
  fd = static_cast<int>(::syscall(__NR_io_uring_setup, kEntries, &params));
  if (fd < 0) return false;
  sqBytes = params.sq_off.array + params.sq_entries * sizeof(unsigned);
  cqBytes = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
  bool single = (params.features & IORING_FEAT_SINGLE_MMAP) != 0;
  if (single) sqBytes = cqBytes = std::max(sqBytes, cqBytes);
  auto map = [&](size_t bytes, off_t offset) -> void* {
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_POPULATE, fd, offset);
    return at == MAP_FAILED ? nullptr : at;
  };
  sqRing = map(sqBytes, IORING_OFF_SQ_RING);
  if (sqRing == nullptr) return false;
  if (!single) {
    cqRing = map(cqBytes, IORING_OFF_CQ_RING);
    if (cqRing == nullptr) return false;
  }
  sqeBytes = params.sq_entries * sizeof(io_uring_sqe);
  sqes = static_cast<io_uring_sqe*>(map(sqeBytes, IORING_OFF_SQES));
  if (sqes == nullptr) return false;
  char* sq = static_cast<char*>(sqRing);
  char* cq = single ? sq : static_cast<char*>(cqRing);
  sqTail = reinterpret_cast<unsigned*>(sq + params.sq_off.tail);
  sqMask = *reinterpret_cast<unsigned*>(sq + params.sq_off.ring_mask);
  // Entry i of the queue is always sqes[i], so the index array is set once.
  unsigned* array = reinterpret_cast<unsigned*>(sq + params.sq_off.array);
  for (unsigned i = 0; i < params.sq_entries; ++i) array[i] = i;
  cqHead = reinterpret_cast<unsigned*>(cq + params.cq_off.head);
  cqTail = reinterpret_cast<unsigned*>(cq + params.cq_off.tail);
  cqMask = *reinterpret_cast<unsigned*>(cq + params.cq_off.ring_mask);
  cqes = reinterpret_cast<io_uring_cqe*>(cq + params.cq_off.cqes);

  io_uring_rsrc_register files{};
  files.nr = kMostFiles;
  files.flags = IORING_RSRC_REGISTER_SPARSE;
  if (::syscall(__NR_io_uring_register, fd, IORING_REGISTER_FILES2, &files,
                sizeof files) < 0)
    return false;
  // An open the kernel cannot finish at once goes to its worker threads:
  // they keep to the processors this process may use. Where the kernel
  // cannot be told, they run anywhere, which changes no result.
  cpu_set_t allowed;
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    ::syscall(__NR_io_uring_register, fd, IORING_REGISTER_IOWQ_AFF, &allowed,
              sizeof allowed);
  return true;
}

FileBatch::Ring::~Ring() {
  // A ring whose requests may still be in flight keeps its rooms: the
  // kernel could write into them after they were freed.
  if (maybeInFlight) static_cast<void>(rooms.release());
  if (sqes != nullptr) ::munmap(sqes, sqeBytes);
  if (cqRing != nullptr) ::munmap(cqRing, cqBytes);
  if (sqRing != nullptr) ::munmap(sqRing, sqBytes);
  if (fd >= 0) ::close(fd);
}

// Submits what is queued and waits for every completion. False when the
// system refused: the requests may then still be in flight.
bool FileBatch::Ring::complete(unsigned requests) {
  unsigned unsubmitted = requests;
  while (requests > 0) {
    long entered = ::syscall(__NR_io_uring_enter, fd, unsubmitted, requests,
                             IORING_ENTER_GETEVENTS, nullptr, 0);
    if (entered < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EBUSY) continue;
      return false;
    }
    unsubmitted -= static_cast<unsigned>(entered);
    unsigned head = *cqHead;
    unsigned ready =
        std::atomic_ref<unsigned>(*cqTail).load(std::memory_order_acquire);
    for (; head != ready; ++head, --requests) {
      const io_uring_cqe& cqe = cqes[head & cqMask];
      size_t k = cqe.user_data >> 2;
      switch (cqe.user_data & 3) {
        case 0:
          opened[k] = cqe.res;
          break;
        case 1:
          got[k] = cqe.res;
          break;
        default:
          break;  // a failed close loses nothing that was read
      }
    }
    std::atomic_ref<unsigned>(*cqHead).store(head, std::memory_order_release);
  }
  return true;
}

FileBatch::FileBatch() = default;
FileBatch::~FileBatch() = default;
FileBatch::FileBatch(FileBatch&&) noexcept = default;

void FileBatch::read(const DirectoryFiles& directory,
                     std::span<const std::string_view> names) {
  if (!ring_) {
    ring_ = std::make_unique<Ring>();
    if (!ring_->start()) ring_->failed = true;
  }
  Ring& ring = *ring_;
  ring.count = 0;
  if (ring.failed) return;
  size_t count = std::min(names.size(), kMostFiles);
  ring.names.clear();
  for (size_t k = 0; k < count; ++k) {
    ring.names += names[k];
    ring.names += '\0';
  }
  unsigned flags = kEntityFileFlags;
  bool keepAccessTime =
      directory.handle_->keepAccessTime.load(std::memory_order_relaxed);
  if (keepAccessTime) flags |= O_NOATIME;
  unsigned tail = *ring.sqTail;
  const char* name = ring.names.c_str();
  for (size_t k = 0; k < count; ++k) {
    ring.opened[k] = ring.got[k] = -ECANCELED;
    io_uring_sqe* open = ring.next(tail);
    open->opcode = IORING_OP_OPENAT;
    open->fd = directory.handle_->fd;
    open->addr = reinterpret_cast<uintptr_t>(name);
    open->open_flags = flags;
    open->file_index = static_cast<uint32_t>(k + 1);
    open->flags = IOSQE_IO_LINK;
    open->user_data = uint64_t{k} << 2;
    io_uring_sqe* read = ring.next(tail);
    read->opcode = IORING_OP_READ;
    read->fd = static_cast<int>(k);
    read->addr = reinterpret_cast<uintptr_t>(&ring.rooms[k * kRoom]);
    read->len = kRoom;
    read->flags = IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
    read->user_data = uint64_t{k} << 2 | 1;
    io_uring_sqe* close = ring.next(tail);
    close->opcode = IORING_OP_CLOSE;
    close->file_index = static_cast<uint32_t>(k + 1);
    close->user_data = uint64_t{k} << 2 | 2;
    name += names[k].size() + 1;
  }
  std::atomic_ref<unsigned>(*ring.sqTail)
      .store(tail, std::memory_order_release);
  ring.count = count;
  if (!ring.complete(static_cast<unsigned>(3 * count)))
    ring.failed = ring.maybeInFlight = true;
}

std::optional<std::string_view> FileBatch::text(size_t i) const {
  if (!ring_ || ring_->failed || i >= ring_->count) return std::nullopt;
  const Ring& ring = *ring_;
  // A read that filled its room may have left bytes behind.
  if (ring.opened[i] < 0 || ring.got[i] < 0 ||
      static_cast<size_t>(ring.got[i]) >= kRoom)
    return std::nullopt;
  return std::string_view(&ring.rooms[i * kRoom],
                          static_cast<size_t>(ring.got[i]));
}

#else

struct FileBatch::Ring {};

FileBatch::FileBatch() = default;
FileBatch::~FileBatch() = default;
FileBatch::FileBatch(FileBatch&&) noexcept = default;

void FileBatch::read(const DirectoryFiles&, std::span<const std::string_view>) {
}

std::optional<std::string_view> FileBatch::text(size_t) const {
  return std::nullopt;
}

#endif

}  // namespace vetkar::platform
