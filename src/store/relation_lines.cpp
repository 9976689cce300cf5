#include "store/relation_lines.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>

#include "core/worker_pool.h"

namespace vetkar {

namespace {

// Relations a block holds: a few hundred kilobytes of lines.
constexpr size_t kPiece = 8192;

// Appends the lines of relations [first, last) to `block`. An object or a
// note is mostly an atom used by no neighbour, whose bytes are in no cache:
// they are fetched some relations ahead, and the views of a group are taken
// in one tight pass before any is copied.
void appendLines(const std::vector<Relation>& relations, size_t first,
                 size_t last, std::string& block) {
  constexpr size_t kGroup = 64, kAhead = 16;
  std::string_view fields[kGroup][4];
  for (size_t start = first; start < last; start += kGroup) {
    size_t count = std::min(kGroup, last - start);
    size_t bytes = 0;
    for (size_t k = 0; k < count; ++k) {
      size_t at = start + k;
      if (at + 2 * kAhead < last) {
        const Relation& ahead = relations[at + 2 * kAhead];
        ahead.subject.prefetchPlace();
        ahead.object.prefetchPlace();
        ahead.note.prefetchPlace();
      }
      if (at + kAhead < last) {
        const Relation& ahead = relations[at + kAhead];
        ahead.subject.prefetch();
        ahead.object.prefetch();
        ahead.note.prefetch();
      }
      const Relation& r = relations[at];
      std::string_view* line = fields[k];
      line[0] = r.subject.view();
      line[1] = r.verb.view();
      line[2] = r.object.view();
      line[3] = r.note.view();
      bytes += line[0].size() + line[1].size() + line[2].size() + 3 +
               (line[3].empty() ? 0 : line[3].size() + 1);
    }
    size_t at = block.size();
    block.resize(at + bytes);
    char* out = block.data() + at;
    auto put = [&out](std::string_view text) {
      std::memcpy(out, text.data(), text.size());
      out += text.size();
    };
    for (size_t k = 0; k < count; ++k) {
      const std::string_view* line = fields[k];
      put(line[0]);
      *out++ = '\t';
      put(line[1]);
      *out++ = '\t';
      put(line[2]);
      if (!line[3].empty()) {
        *out++ = '\t';
        put(line[3]);
      }
      *out++ = '\n';
    }
  }
}

// Copied bytes a block holds at most: more than a formatted block, as a
// copy costs little but the write.
constexpr uint64_t kCopiedBytes = uint64_t{1} << 20;

// One block's worth of lines, from one source.
using Job = LineSource;

// The sources cut into blocks: formatted ones of kPiece relations counted
// from the source's start, copied ones that run on into the next joined
// and cut every kCopiedBytes.
std::vector<Job> jobsOf(const std::vector<LineSource>& sources) {
  std::vector<Job> jobs;
  for (size_t k = 0; k < sources.size(); ++k) {
    const LineSource& source = sources[k];
    if (source.holes()) {
      // A stretch of a few hundred kilobytes, read whole to find its lines.
      jobs.push_back(source);
      continue;
    }
    if (!source.copied) {
      for (size_t first = source.first; first < source.last; first += kPiece)
        jobs.push_back({false, first, std::min(first + kPiece, source.last)});
      continue;
    }
    uint64_t end = source.end;
    while (k + 1 < sources.size() && sources[k + 1].copied &&
           !sources[k + 1].holes() && sources[k + 1].start == end)
      end = sources[++k].end;
    for (uint64_t start = source.start; start < end; start += kCopiedBytes) {
      Job job;
      job.copied = true;
      job.start = start;
      job.end = std::min(start + kCopiedBytes, end);
      jobs.push_back(job);
    }
  }
  return jobs;
}

IoError changedMeanwhile(const platform::RandomAccessFile* saved) {
  return IoError(saved->path() + ": changed while it was being replaced");
}

void readCopied(const platform::RandomAccessFile* saved, const Job& job,
                std::string& into) {
  size_t length = static_cast<size_t>(job.end - job.start);
  into.resize(length);
  if (saved->readAt(job.start, into.data(), length) != length)
    throw changedMeanwhile(saved);
}

// The copied lines of a stretch with holes: the runs between them copied,
// the lines left out skipped, the others formatted from their relations.
// The stretch is read into `bytes`, a buffer kept by the caller, not by the
// thread: the Windows build's emulated thread storage can free a
// thread_local string's memory before the string's destructor runs as the
// thread ends, and that destructor then freed memory another thread held.
void appendWithHoles(const std::vector<Relation>& relations,
                     const platform::RandomAccessFile* saved, const Job& job,
                     std::string& block, std::string& bytes) {
  readCopied(saved, job, bytes);
  const char* at = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  size_t line = 0, relation = job.first;
  auto lineEnd = [&](const char* from) {
    const void* feed = std::memchr(from, '\n', static_cast<size_t>(end - from));
    if (feed == nullptr) throw changedMeanwhile(saved);
    return static_cast<const char*>(feed) + 1;
  };
  auto left = job.leftOut.begin();
  auto formatted = job.formatted.begin();
  while (left != job.leftOut.end() || formatted != job.formatted.end()) {
    const bool leave = formatted == job.formatted.end() ||
                       (left != job.leftOut.end() && *left < *formatted);
    const size_t hole = leave ? *left++ : *formatted++;
    const size_t runStart = line;
    const char* run = at;
    for (; line < hole; ++line) at = lineEnd(at);
    block.append(run, at);
    relation += hole - runStart;
    at = lineEnd(at);
    ++line;
    if (!leave) {
      appendLines(relations, relation, relation + 1, block);
      ++relation;
    }
  }
  block.append(at, end);
}

// Appends the job's lines to `block`; `scratch` holds a copied stretch while
// its holes are filled.
void appendJob(const std::vector<Relation>& relations,
               const platform::RandomAccessFile* saved, const Job& job,
               std::string& block, std::string& scratch) {
  block.clear();
  if (job.holes()) {
    appendWithHoles(relations, saved, job, block, scratch);
    return;
  }
  if (!job.copied) {
    appendLines(relations, job.first, job.last, block);
    return;
  }
  readCopied(saved, job, block);
}

// The blocks of several threads, handed on in order by one of them. Each
// thread takes the next piece as soon as it is free, and the one that hands
// the blocks on formats too while the block it waits for is not done: no
// thread waits for a whole round of others, which on a busy machine would
// wait for the slowest of them every round. At most `window` blocks are in
// hand at once.
class Relay {
 public:
  Relay(const std::vector<Relation>& relations,
        const platform::RandomAccessFile* saved, const std::vector<Job>& jobs,
        size_t window)
      : relations_(relations),
        saved_(saved),
        jobs_(jobs),
        pieces_(jobs.size()),
        blocks_(window),
        scratch_(window),
        done_(window, false) {}

  void handOn(const platform::AppendBytes& append) {
    try {
      std::unique_lock<std::mutex> lock(mutex_);
      while (written_ < pieces_) {
        size_t slot = written_ % blocks_.size();
        if (done_[slot]) {
          lock.unlock();
          append(blocks_[slot]);
          lock.lock();
          done_[slot] = false;
          ++written_;
          changed_.notify_all();
        } else if (!formatNext(lock)) {
          if (failed_) return;
          changed_.wait(lock);
        }
      }
    } catch (...) {
      fail();
      throw;
    }
  }

  void format() {
    try {
      std::unique_lock<std::mutex> lock(mutex_);
      while (claimed_ < pieces_ && !failed_)
        if (!formatNext(lock)) changed_.wait(lock);
    } catch (...) {
      fail();
      throw;
    }
  }

 private:
  // With the lock held: formats the next piece when its slot is free, and
  // says whether it did.
  bool formatNext(std::unique_lock<std::mutex>& lock) {
    if (failed_ || claimed_ >= pieces_ || claimed_ >= written_ + blocks_.size())
      return false;
    size_t piece = claimed_++;
    size_t slot = piece % blocks_.size();
    lock.unlock();
    appendJob(relations_, saved_, jobs_[piece], blocks_[slot], scratch_[slot]);
    lock.lock();
    done_[slot] = true;
    changed_.notify_all();
    return true;
  }

  void fail() noexcept {
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

  const std::vector<Relation>& relations_;
  const platform::RandomAccessFile* saved_;
  const std::vector<Job>& jobs_;
  const size_t pieces_;
  std::vector<std::string> blocks_;
  std::vector<std::string> scratch_;  // one for each slot, as its block is
  std::vector<bool> done_;            // slot k holds a block not yet handed on
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t claimed_ = 0;  // pieces taken for formatting
  size_t written_ = 0;  // pieces handed on
  bool failed_ = false;
};

}  // namespace

void writeRelationLines(const std::vector<Relation>& relations,
                        const platform::AppendBytes& append) {
  writeRelationLines(relations, append, loadingThreads());
}

void writeRelationLines(const std::vector<Relation>& relations,
                        const platform::AppendBytes& append, unsigned threads) {
  writeRelationLines(relations, {{false, 0, relations.size()}}, nullptr, append,
                     threads);
}

void writeRelationLines(const std::vector<Relation>& relations,
                        const std::vector<LineSource>& sources,
                        const platform::RandomAccessFile* saved,
                        const platform::AppendBytes& append, unsigned threads) {
  std::vector<Job> jobs = jobsOf(sources);
  threads = static_cast<unsigned>(std::min<size_t>(threads, jobs.size()));
  if (threads <= 1) {
    std::string block, scratch;
    for (const Job& job : jobs) {
      appendJob(relations, saved, job, block, scratch);
      append(block);
    }
    return;
  }
  // One block ahead for each thread and the one being handed on: no more
  // text in hand than the rounds this replaced held.
  Relay relay(relations, saved, jobs, size_t{threads} + 1);
  WorkerPool pool(threads);
  pool.run(threads, [&](size_t task, unsigned) {
    if (task == 0)
      relay.handOn(append);
    else
      relay.format();
  });
}

std::string formatRelations(const std::vector<Relation>& relations) {
  std::string text;
  writeRelationLines(relations, [&](std::string_view block) { text += block; });
  return text;
}

}  // namespace vetkar
