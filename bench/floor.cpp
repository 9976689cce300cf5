// The least work a load of a data directory could do, for the benchmark's
// table to compare each command with: what listing, examining and reading
// every file costs on this machine, with nothing parsed.
//
//   vetkar_bench_floor list DIR           list entities/
//   vetkar_bench_floor stat DIR           list it and examine every entry
//   vetkar_bench_floor read DIR [THREADS] list it, read every entity file
//                                         (open, read, close) on THREADS
//                                         threads, then schema.md and
//                                         relations.tsv
//   vetkar_bench_floor batch DIR [THREADS] as read, but the entity files
//                                         64 at a time where the system
//                                         reads them in batches, as the
//                                         load does (io_uring on Linux)
//   vetkar_bench_floor write FILE BYTES   write a new file of BYTES bytes,
//                                         flush it to disk, remove it
//
// THREADS defaults to the number vetkar itself would use. It goes through
// vetkar's platform layer, the only code that talks to the system, so the
// floor costs the same system calls a load makes, and the write the same
// calls a save makes for one file. Prints the number of files and of bytes
// seen or written.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/worker_pool.h"
#include "platform/platform.h"

namespace {

using namespace vetkar;

[[noreturn]] void usage() {
  std::cerr << "usage: vetkar_bench_floor list|stat|read|batch DIR [THREADS]\n"
               "       vetkar_bench_floor write FILE BYTES\n";
  std::exit(2);
}

int floor(std::string_view mode, const std::string& dir, unsigned threads) {
  std::string entitiesDir = platform::joinPath(dir, "entities");
  platform::DirectoryFiles directory(entitiesDir);
  std::vector<platform::DirEntry> entries = directory.list();
  size_t files = entries.size(), bytes = 0;
  if (mode == "stat") {
    size_t regular = 0;
    for (const platform::DirEntry& entry : entries)
      regular += platform::entryKind(platform::joinPath(
                     entitiesDir, entry.name)) == platform::EntryKind::regular;
    files = regular;
  } else if (mode == "read" || mode == "batch") {
    constexpr size_t kStep = platform::FileBatch::kMostFiles;
    std::atomic<size_t> next{0}, total{0};
    auto work = [&] {
      platform::ReadBuffer buffer;
      platform::FileBatch batch;
      std::vector<std::string_view> names;
      size_t seen = 0;
      for (size_t i; (i = next.fetch_add(kStep)) < entries.size();) {
        size_t end = std::min(entries.size(), i + kStep);
        if (mode == "batch") {
          names.clear();
          for (size_t k = i; k < end; ++k) names.push_back(entries[k].name);
          batch.read(directory, names);
        }
        for (size_t k = i; k < end; ++k) {
          std::optional<std::string_view> text;
          if (mode == "batch") text = batch.text(k - i);
          if (!text) {
            directory.readFile(entries[k].name, buffer);
            text = buffer.text();
          }
          seen += text->size();
        }
      }
      total += seen;
    };
    // A file that fails on a helper thread ends the run with its message,
    // as on the main one, instead of terminating the process unexplained.
    std::mutex failed;
    std::exception_ptr failure;
    auto guarded = [&] {
      try {
        work();
      } catch (...) {
        next = entries.size();
        std::lock_guard<std::mutex> hold(failed);
        if (!failure) failure = std::current_exception();
      }
    };
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(guarded);
    guarded();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
    bytes = total;
    for (const char* name : {"schema.md", "relations.tsv"}) {
      platform::readFileInBlocks(
          platform::joinPath(dir, name),
          [&](std::string_view block) { bytes += block.size(); });
      ++files;
    }
  } else if (mode != "list") {
    usage();
  }
  std::cout << files << " files, " << bytes << " bytes\n";
  return 0;
}

// What saving a file as big as relations.tsv costs at the least: the bytes
// handed over in pieces, as the relations writer hands them, then flushed.
int writeFloor(const std::string& path, uint64_t bytes) {
  const std::string piece(64 * 1024, 'x');
  platform::writeNewFileSyncedInPieces(
      path, [&](const platform::AppendBytes& append) {
        for (uint64_t left = bytes; left > 0;) {
          size_t size =
              static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
          append(std::string_view(piece).substr(0, size));
          left -= size;
        }
      });
  platform::removeFile(path);
  std::cout << "1 files, " << bytes << " bytes\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) usage();
  if (std::string_view(argv[1]) == "write") {
    if (argc != 4) usage();
    char* end = nullptr;
    uint64_t bytes = std::strtoull(argv[3], &end, 10);
    if (*argv[3] == '\0' || *end != '\0') usage();
    try {
      return writeFloor(argv[2], bytes);
    } catch (const std::exception& error) {
      std::cerr << "vetkar_bench_floor: " << error.what() << "\n";
      return 1;
    }
  }
  unsigned threads = vetkar::loadingThreads();
  if (argc == 4) {
    threads = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    if (threads == 0) usage();
  }
  try {
    return floor(argv[1], argv[2], threads);
  } catch (const std::exception& error) {
    std::cerr << "vetkar_bench_floor: " << error.what() << "\n";
    return 1;
  }
}
