/*
 * Exercises the platform layer against the real system: files, directory listings, links, locks,
 * memory and child processes. Tests that touch the disk run in a fixture that makes a fresh
 * folder, hands out paths inside it and deletes it afterwards. A plain stream helper usually
 * prepares the files, so that a platform call is checked against something it did not write
 * itself. Failures pass through one helper that turns an IoError into its message, which is then
 * compared in full or by its leading path. What differs between systems is either compiled in for
 * one of them or skipped at run time.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform_test_stream.h"

#ifndef _WIN32
#include <fcntl.h>     // AT_FDCWD
#include <sys/stat.h>  // mkfifo, utimensat: a FIFO, an old access time
#endif

namespace vetkar::platform {
namespace {

namespace fs = std::filesystem;

// The platform takes UTF-8 in plain char strings, while u8string gives char8_t, a distinct type.
// The bytes are therefore copied over one by one, unchanged.
std::string utf8(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The reverse of utf8. The detour through u8string matters on Windows, where a path built from a
// plain string is read in the process's code page and would garble names outside ASCII.
fs::path fromUtf8(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

// The message of the IoError that `action` raises. The platform sits below
// every other layer, so its tests carry their own helper rather than borrow
// core's.
std::string ioFailure(const std::function<void()>& action) {
  // Only IoError is caught, so an exception of another type still escapes and fails the test. The
  // marker returned at the end lets a caller also assert that nothing was raised.
  try {
    action();
  } catch (const IoError& error) {
    return error.what();
  }
  return "(no failure)";
}

// Creates or truncates a fixture file; the tool itself only ever writes
// through the synced calls.
void writeFile(const std::string& path, std::string_view text) {
  // Binary mode keeps "\n" a single byte on Windows, which the tests of exact contents and sizes
  // depend on. The assertion below leaves only this helper when it fails; the calling test carries
  // on with the failure recorded.
  std::ofstream out(fromUtf8(path), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  ASSERT_TRUE(out.good()) << path;
}

// Takes the write bit from owner, group and others, while isReadOnly looks only at the owner's,
// which is enough to see the change made here.
void makeReadOnly(const std::string& path) {
  fs::permissions(
      fromUtf8(path),
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
}

bool isReadOnly(const std::string& path) {
  return (fs::status(fromUtf8(path)).permissions() & fs::perms::owner_write) ==
         fs::perms::none;
}

// The folder's name holds the test's name and the process id, so several test programs can run at
// once without deleting each other's files.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() /
        ("vetkar-platform-test-" +
         std::string(
             ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(processId()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    dir_ = utf8(root_);
  }
  void TearDown() override {
    // Write permission is given back first because Windows refuses to delete a read-only file. The
    // three error codes have separate jobs: a failure to walk ends the loop, a failure to change
    // one entry (a dangling link, say) is passed over, and only the final removal decides whether
    // the test fails.
    std::error_code walking, ignored, error;
    for (fs::recursive_directory_iterator it(root_, walking), end;
         !walking && it != end; it.increment(walking))
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add,
                      ignored);
    fs::remove_all(root_, error);
    EXPECT_FALSE(error) << error.message();
  }
  // The "/" that joinPath puts in is also the one in the expected messages, so path(name) can be
  // compared directly with the start of an IoError's text.
  std::string path(const std::string& name) const {
    return joinPath(dir_, name);
  }
  // The folder that lets a waiting writer go before later readers.
  std::string gate() const {
    // The lock uses its gate only where that folder already exists, so it is created before the
    // path is handed out. Calling this again is harmless, as an existing directory is no error.
    createDirectories(path("entities"));
    return path("entities");
  }

  fs::path root_;
  std::string dir_;  // root_ in UTF-8, with the system's separators
};

TEST_F(PlatformTest, FilesKeepTheirBytesExactly) {
  // The length is given because the text holds a NUL: built from the pointer alone, the string
  // would stop after the 14 bytes before it. Both kinds of line ending and two bytes that are not
  // valid UTF-8 would show a conversion in either direction.
  const std::string text("line\r\nlone\rcr\n\0nul\xff\xfe end", 23);
  writeNewFileSynced(path("plain"), text);
  EXPECT_EQ(readFile(path("plain")), text);
  // The new text is shorter than the old one, so a write that reused the file without cutting it
  // would leave a tail. The size of 5 on disk confirms that none is left.
  writeNewFileSynced(path("plain"), "short");
  EXPECT_EQ(readFile(path("plain")), "short");
  EXPECT_EQ(fs::file_size(root_ / "plain"), 5u);

  writeNewFileSynced(path("empty"), "");
  EXPECT_EQ(readFile(path("empty")), "");

  // Three MiB cannot be taken for a small file that fits one modest buffer. The step of 4099 moves
  // the newline by 3 bytes against each 4096-byte block, so the newlines do not all fall at the
  // same place in a block.
  std::string large(3 << 20, 'x');
  for (size_t i = 0; i < large.size(); i += 4099) large[i] = '\n';
  writeNewFileSynced(path("large"), large);
  EXPECT_EQ(readFile(path("large")), large);
}

TEST_F(PlatformTest, SyncedWriteReplacesWhateverIsInTheWay) {
  // The obstacle is both longer than the new text and read-only. Since it is removed rather than
  // overwritten, neither its tail nor its attribute may reach the new file.
  writeFile(path("leftover.tmp"), "old and longer");
  makeReadOnly(path("leftover.tmp"));
  writeNewFileSynced(path("leftover.tmp"), "new");
  EXPECT_EQ(readFile(path("leftover.tmp")), "new");
  EXPECT_FALSE(isReadOnly(path("leftover.tmp")));
}

TEST_F(PlatformTest, RenameReplacesAnExistingFileEvenAReadOnlyOne) {
  writeFile(path("relations.tsv"), "old\n");
  writeFile(path("relations.tsv.tmp"), "new\n");
  renameFile(path("relations.tsv.tmp"), path("relations.tsv"));
  EXPECT_EQ(readFile(path("relations.tsv")), "new\n");
  EXPECT_FALSE(pathExists(path("relations.tsv.tmp")));

  // On POSIX a rename needs write permission on the directory, not on the file replaced. Windows
  // minds the attribute of the target, so this case needs care there.
  makeReadOnly(path("relations.tsv"));
  writeFile(path("relations.tsv.tmp"), "newer\n");
  renameFile(path("relations.tsv.tmp"), path("relations.tsv"));
  EXPECT_EQ(readFile(path("relations.tsv")), "newer\n");

  // The source is what is missing, yet the message starts with the target: that is the path
  // renameFile reports.
  EXPECT_EQ(
      ioFailure([&] { renameFile(path("missing"), path("relations.tsv")); }),
      path("relations.tsv") + ": No such file or directory");
  // A failed rename must leave the old target as it was, or a broken save would lose the last good
  // file.
  EXPECT_EQ(readFile(path("relations.tsv")), "newer\n");
}

TEST_F(PlatformTest, RemoveClearsReadOnlyAndReportsAMissingFile) {
  writeFile(path("x.md"), "x");
  makeReadOnly(path("x.md"));
  removeFile(path("x.md"));
  EXPECT_FALSE(pathExists(path("x.md")));
  // Unlike the quiet form below, removeFile treats a file already gone as an error, so a caller
  // learns that nothing was deleted.
  EXPECT_EQ(ioFailure([&] { removeFile(path("x.md")); }),
            path("x.md") + ": No such file or directory");
  // removeFileQuietly is noexcept, so an exception inside it would end the whole program. Both a
  // missing file and a missing parent folder have to pass in silence.
  removeFileQuietly(path("x.md"));
  removeFileQuietly(path("no-such-dir/x.md"));
}

TEST_F(PlatformTest, ReadingWhatIsNotAFileNamesThePath) {
  fs::create_directory(root_ / "folder");
  // The messages are compared whole and without a Windows branch, so every system has to give
  // these same words.
  EXPECT_EQ(ioFailure([&] { readFile(path("folder")); }),
            path("folder") + ": Is a directory");
  EXPECT_EQ(ioFailure([&] { readFile(path("missing")); }),
            path("missing") + ": No such file or directory");
  EXPECT_EQ(ioFailure([&] { listDirectory(path("missing")); }),
            path("missing") + ": No such file or directory");
}

TEST_F(PlatformTest, KindsOfPaths) {
  writeFile(path("file"), "");
  fs::create_directory(root_ / "folder");
  EXPECT_TRUE(isFile(path("file")));
  EXPECT_FALSE(isDirectory(path("file")));
  EXPECT_TRUE(isDirectory(path("folder")));
  EXPECT_FALSE(isFile(path("folder")));
  EXPECT_TRUE(pathExists(path("file")) && pathExists(path("folder")));
  EXPECT_FALSE(isFile(path("missing")) || isDirectory(path("missing")) ||
               pathExists(path("missing")));
  // An empty path names nothing; it must not be taken for the current directory.
  EXPECT_FALSE(isFile("") || isDirectory("") || pathExists(""));
  // "." and ".." inside a path mean what they always mean.
  EXPECT_TRUE(isFile(path("folder/./../file")));
}

TEST_F(PlatformTest, SameFileGoesByTheFileNotItsName) {
  writeFile(path("file"), "x");
  // The same content as "file" but a file of its own, so a comparison by content would give the
  // wrong answer further down.
  writeFile(path("other"), "x");
  fs::create_directory(root_ / "folder");
  fs::create_hard_link(root_ / "file", root_ / "link");
  EXPECT_TRUE(sameFile(path("file"), path("file")));
  EXPECT_TRUE(sameFile(path("file"), path("folder/../file")));
  EXPECT_TRUE(sameFile(path("file"), path("link")));
  EXPECT_FALSE(sameFile(path("file"), path("other")));
  // Equal spelling is not enough: with no file at the path there is nothing to be the same, so
  // even a path compared with itself gives false.
  EXPECT_FALSE(sameFile(path("missing"), path("missing")));
#ifdef _WIN32
  EXPECT_TRUE(sameFile(path("file"), path("FILE")));
#endif
}

TEST_F(PlatformTest, CreatesMissingAncestorsAndStopsAtAFile) {
  createDirectories(path("a/b/c"));
  EXPECT_TRUE(isDirectory(path("a/b/c")));
  // Repeating the call, with or without a trailing separator, must succeed, because callers do not
  // check first whether the folder is there.
  createDirectories(path("a/b/c"));
  createDirectories(path("a/b/c/"));
  writeFile(path("blocker"), "");
  // The message names the ancestor that stands in the way, not the full path asked for, so the
  // user sees which file to move.
  EXPECT_EQ(ioFailure([&] { createDirectories(path("blocker/mem")); }),
            path("blocker") + ": File exists");
}

TEST_F(PlatformTest, ListsNamesWithTheirKinds) {
  writeFile(path("b.md"), "");
  writeFile(path("a.md"), "");
  createDirectories(path("dir.md"));
  createDirectories(path("empty"));
  std::vector<DirEntry> entries = listDirectory(dir_);
  // The order of a listing is the system's own, so it is sorted before being compared with a fixed
  // list.
  std::sort(
      entries.begin(), entries.end(),
      [](const DirEntry& x, const DirEntry& y) { return x.name < y.name; });
  std::vector<std::pair<std::string, EntryKind>> seen;
  for (const DirEntry& entry : entries)
    seen.emplace_back(entry.name, entry.kind);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, EntryKind>>{
                      {"a.md", EntryKind::regular},
                      {"b.md", EntryKind::regular},
                      {"dir.md", EntryKind::directory},
                      {"empty", EntryKind::directory}}));
  EXPECT_TRUE(listDirectory(path("empty")).empty());

  // The listing handed out entry by entry gives the same entries, kinds
  // and order, and stays at its end once there.
  auto byListing = [](const std::string& folder) {
    std::vector<std::pair<std::string, EntryKind>> given;
    DirectoryListing listing(folder);
    for (DirEntry entry; listing.next(entry);)
      given.emplace_back(entry.name, entry.kind);
    // The loop above has already met the end once. Asking again with a new entry shows that the
    // listing neither starts over nor fails there.
    DirEntry past;
    EXPECT_FALSE(listing.next(past));
    return given;
  };
  for (const std::string& folder : {dir_, path("empty")}) {
    SCOPED_TRACE(folder);
    std::vector<std::pair<std::string, EntryKind>> whole;
    for (const DirEntry& entry : listDirectory(folder))
      whole.emplace_back(entry.name, entry.kind);
    // Nothing is sorted here, on purpose: both ways of listing must agree on the order as well as
    // on the entries.
    EXPECT_EQ(byListing(folder), whole);
  }
  EXPECT_EQ(ioFailure([&] { DirectoryListing gone(path("missing")); }),
            path("missing") + ": No such file or directory");
}

TEST_F(PlatformTest, StampsOneAtATimeAreTheListsStamps) {
  writeFile(path("b.md"), "bee");
  writeFile(path("a.md"), "a");
  createDirectories(path("dir"));
  // The stamp handed to the callback is reused for the next entry, so it has to be copied out as
  // push_back does. Keeping a pointer or reference to it would leave only the last entry's values.
  std::vector<FileStamp> streamed;
  forEachStamp(dir_,
               [&](const FileStamp& stamp) { streamed.push_back(stamp); });
  std::vector<FileStamp> again;
  forEachStamp(dir_, [&](const FileStamp& stamp) { again.push_back(stamp); });
  // An unchanged directory is listed in the same order each time.
  EXPECT_EQ(streamed, again);
  std::vector<FileStamp> listed = directoryStamps(dir_);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "a.md");
  EXPECT_EQ(listed[0].size, 1u);
  EXPECT_EQ(listed[1].name, "b.md");
  EXPECT_EQ(listed[1].size, 3u);
  EXPECT_EQ(listed[2].name, "dir");
  // Two files that exist at the same time in one file system have different indexes, which tells
  // them apart even when their sizes and times agree.
  EXPECT_NE(listed[0].index, listed[1].index);
  std::sort(
      streamed.begin(), streamed.end(),
      [](const FileStamp& x, const FileStamp& y) { return x.name < y.name; });
  // The comparison covers every field, times and device included, so both functions must fill a
  // stamp in the same way. It holds because nothing touches the folder between the listings.
  EXPECT_EQ(streamed, listed);
  EXPECT_EQ(ioFailure([&] {
              forEachStamp(path("missing"), [](const FileStamp&) {});
            }),
            ioFailure([&] { directoryStamps(path("missing")); }));
  // Without this check the comparison above would also pass if neither call failed, since both
  // sides would then be the marker text.
  EXPECT_NE(ioFailure([&] { directoryStamps(path("missing")); }),
            "(no failure)");
}

TEST_F(PlatformTest, DirectoryFilesListKindsAndReadWholeFiles) {
  // Sizes around the first read's 64 KiB, read one after another into one
  // buffer, which must never keep bytes of a longer file read before.
  const std::vector<size_t> sizes = {0, 1, 65535, 65536, 65537, 300000, 5};
  for (size_t i = 0; i < sizes.size(); ++i) {
    // Each file is filled with its own letter, "a" for the first and "g" for the seventh, and ends
    // in a newline. Bytes left over from the file read before, or a last byte cut off, therefore
    // change the text.
    std::string text(sizes[i], static_cast<char>('a' + i));
    if (!text.empty()) text.back() = '\n';
    writeFile(path("f" + std::to_string(i) + ".md"), text);
  }
  createDirectories(path("folder.md"));
  DirectoryFiles files(dir_);
  std::vector<std::pair<std::string, EntryKind>> listed;
  for (const DirEntry& entry : files.list())
    listed.emplace_back(entry.name, entry.kind);
  // Sorting puts f0.md to f6.md in the order of the sizes and folder.md last, since digits come
  // before "o". That is why listed[i] can stand for sizes[i] in the loop below.
  std::sort(listed.begin(), listed.end());
  ASSERT_EQ(listed.size(), sizes.size() + 1);
  EXPECT_EQ(listed.back(), (std::pair<std::string, EntryKind>{
                               "folder.md", EntryKind::directory}));
  ReadBuffer buffer;
  for (size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    std::string name = "f" + std::to_string(i) + ".md";
    EXPECT_EQ(listed[i].second, EntryKind::regular);
    files.readFile(name, buffer);
    // The 5-byte file comes right after the one of 300000 bytes, when the buffer is at its
    // largest. Its text must end after 5 bytes although the memory behind them still holds older
    // data.
    EXPECT_EQ(std::string(buffer.text()), readFile(path(name)));
  }
  EXPECT_EQ(ioFailure([&] { files.readFile("missing.md", buffer); }),
            path("missing.md") + ": No such file or directory");
  EXPECT_EQ(ioFailure([&] { files.readFile("folder.md", buffer); }),
            path("folder.md") + ": Is a directory");
  EXPECT_EQ(ioFailure([&] { DirectoryFiles gone(path("missing")); }),
            path("missing") + ": No such file or directory");
}

// A batch gives each file exactly what readFile gives, or leaves it to
// readFile; it never gives a text where readFile fails.
TEST_F(PlatformTest, FileBatchReadsWhatReadFileReadsOrLeavesIt) {
  // The sizes run from nothing to 1 MiB, so that some files fit the room a batch gives and one is
  // likely to be left over. The hundred files added below have from 1 byte (i = 0) to 3664 bytes
  // (i = 99).
  std::vector<std::pair<std::string, std::string>> written = {
      {"empty.md", ""},
      {"small.md", "id: a\n---\nbody\n"},
      {"room.md", std::string(16 << 10, 'r')},
      {"big.md", std::string(1 << 20, 'b')},
  };
  // More than one batch's worth, so that a second batch reuses the slots
  // and the room of the first.
  for (int i = 0; i < 100; ++i)
    written.emplace_back("many" + std::to_string(i) + ".md",
                         std::string(static_cast<size_t>(i * 37), 'm') + "\n");
  for (const auto& [name, text] : written) writeFile(path(name), text);
  createDirectories(path("folder.md"));
  std::vector<std::string> names;
  for (const auto& entry : written) names.push_back(entry.first);
  // The entries that cannot be read are put among the first few names, so they share the first
  // batch with good files. One failure must not disturb the result of its neighbours.
  names.insert(names.begin() + 2, "missing.md");
  names.insert(names.begin() + 5, "folder.md");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(path("pipe.md").c_str(), 0666), 0);
  names.insert(names.begin() + 7, "pipe.md");
  std::error_code error;
  fs::create_symlink(root_ / "small.md", root_ / "link.md", error);
  // Where no link can be made the name is left out and the rest of the test still counts.
  if (!error) names.insert(names.begin() + 1, "link.md");
#endif
  DirectoryFiles files(dir_);
  FileBatch batch;
  ReadBuffer buffer;
  size_t read = 0;
  for (size_t from = 0; from < names.size(); from += FileBatch::kMostFiles) {
    size_t to = std::min(names.size(), from + FileBatch::kMostFiles);
    std::vector<std::string_view> some(names.begin() + from,
                                       names.begin() + to);
    // The texts of a batch are valid only until the next read, so the loop below compares them
    // before another batch begins. With 108 names, the first call takes 64 and the second 44.
    batch.read(files, some);
    for (size_t i = from; i < to; ++i) {
      SCOPED_TRACE(names[i]);
      std::optional<std::string_view> text = batch.text(i - from);
      // readFile is the yardstick here. Where it fails the batch must have no text, where the
      // batch has none nothing more is asked, and otherwise both texts must be equal.
      std::string failure =
          ioFailure([&] { files.readFile(names[i], buffer); });
      if (failure != "(no failure)") {
        EXPECT_FALSE(text.has_value());
        continue;
      }
      if (!text) continue;
      EXPECT_EQ(*text, buffer.text());
      ++read;
    }
  }
  if (read == 0) GTEST_SKIP() << "this system reads no file in batches";
  // Where batches are read, the small files are.
  EXPECT_GE(read, 100u);
}

#ifndef _WIN32
constexpr time_t kOldAccess = 978307200;  // 2001-01-01

// A file holding "text\n", with an access time older than its change,
// which a plain read would move to now on a file system that keeps access
// times.
void writeWithOldAccessTime(const std::string& file) {
  writeFile(file, "text\n");
  // The first slot is the access time and the second the modification time, which UTIME_OMIT
  // leaves alone. It stays at the moment of writing, and so later than the access time.
  struct timespec times[2] = {{kOldAccess, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// stat looks at the file's record and not at its content, so asking for the access time does not
// move it. Whole seconds are enough, because the old time lies years back.
time_t accessTime(const std::string& file) {
  struct stat info;
  EXPECT_EQ(::stat(file.c_str(), &info), 0);
  return info.st_atim.tv_sec;
}

TEST_F(PlatformTest, FileBatchLeavesTheAccessTimeAsItWas) {
  writeWithOldAccessTime(path("old.md"));
  DirectoryFiles files(dir_);
  FileBatch batch;
  std::string_view name = "old.md";
  // A batch of one: the span refers to the local variable, and the result stands at index 0
  // because text counts within the batch, not within the directory.
  batch.read(files, std::span(&name, 1));
  std::optional<std::string_view> text = batch.text(0);
  if (!text) GTEST_SKIP() << "this system reads no file in batches";
  EXPECT_EQ(*text, "text\n");
  EXPECT_EQ(accessTime(path("old.md")), kOldAccess);
}
#endif

#ifndef _WIN32
TEST_F(PlatformTest, DirectoryFilesReadLeavesTheAccessTimeAsItWas) {
  writeWithOldAccessTime(path("old.md"));
  DirectoryFiles files(dir_);
  ReadBuffer buffer;
  // There is no skip here as there is for batches: readFile has to deliver the text on every
  // system, so only the access time is in question.
  files.readFile("old.md", buffer);
  EXPECT_EQ(std::string(buffer.text()), "text\n");
  EXPECT_EQ(accessTime(path("old.md")), kOldAccess);
}
#endif

TEST(PlatformMemory, FreeAndReturnMemoryRunsTheReleaseOnceAndPassesItsFailure) {
  // Called first so that the releases below run with the large heap steps already asked for, the
  // combination in which the two functions have to work together.
  growHeapsInLargeSteps();
  int calls = 0;
  auto big = std::make_unique<std::vector<char>>(8 << 20, 'x');
  freeAndReturnMemory([&] {
    ++calls;
    big.reset();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(big, nullptr);
  // An exception from the release must reach the caller unchanged. The count of 2 below shows that
  // the failing release was run once and not tried again.
  EXPECT_THROW(freeAndReturnMemory([&] {
                 ++calls;
                 throw std::runtime_error("release failed");
               }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
  // The allocator serves as before.
  std::vector<char> after(8 << 20, 'y');
  EXPECT_EQ(after.back(), 'y');
}

TEST_F(PlatformTest, RandomAccessFileReadsAtAnyOffset) {
  std::string text(100000, 'x');
  // The bytes repeat every 251 places, a prime number, so data taken from a place that is wrong by
  // a power of two does not match.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i % 251);
  writeFile(path("data"), text);
  RandomAccessFile file(path("data"));
  EXPECT_EQ(file.size(), text.size());
  char buffer[5000];
  // With a buffer of 5000 bytes, the read at 65535 crosses the 64 KiB mark, the one at 97000 gets
  // only the 3000 bytes left, and the one at 100000 starts at the end and gets 0 without an error.
  for (uint64_t offset : {uint64_t{0}, uint64_t{1}, uint64_t{65535},
                          uint64_t{97000}, uint64_t{100000}}) {
    size_t got = file.readAt(offset, buffer, sizeof buffer);
    EXPECT_EQ(got, std::min<size_t>(sizeof buffer, text.size() - offset));
    EXPECT_EQ(std::string(buffer, got), text.substr(offset, got)) << offset;
  }
  fs::create_directory(root_ / "folder");
  EXPECT_EQ(ioFailure([&] { RandomAccessFile folder(path("folder")); }),
            path("folder") + ": Is a directory");
  EXPECT_EQ(ioFailure([&] { RandomAccessFile missing(path("missing")); }),
            path("missing") + ": No such file or directory");
}

TEST_F(PlatformTest, DirectoryFilesNeverFollowALink) {
  writeFile(path("target.md"), "secret");
  std::error_code error;
  fs::create_symlink(root_ / "target.md", root_ / "link.md", error);
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  DirectoryFiles files(dir_);
  for (const DirEntry& entry : files.list())
    EXPECT_EQ(entry.kind,
              entry.name == "link.md" ? EntryKind::link : EntryKind::regular)
        << entry.name;
  ReadBuffer buffer;
  // Only the refusal is checked here, not its wording.
  EXPECT_NE(ioFailure([&] { files.readFile("link.md", buffer); }),
            "(no failure)");
}

// Whether this system lets the tests make symbolic links (wine does not).
bool canMakeSymlinks(const fs::path& where) {
  std::error_code error;
  // The target need not exist, since a link can point at nothing. The remove that follows is
  // harmless when no link was made: it then only returns false.
  fs::create_symlink(where / "probe-target", where / "probe", error);
  fs::remove(where / "probe");
  return !error;
}

TEST_F(PlatformTest, LinksAreSeenAsLinksAndNeverFollowedUnlessAsked) {
  writeFile(path("target"), "secret");
  fs::create_directory(root_ / "folder");
  // The plain kinds are checked before the skip, so they are covered even on a system without
  // symbolic links.
  EXPECT_EQ(entryKind(path("target")), EntryKind::regular);
  EXPECT_EQ(entryKind(path("folder")), EntryKind::directory);
  EXPECT_EQ(entryKind(path("missing")), EntryKind::missing);
  if (!canMakeSymlinks(root_)) GTEST_SKIP() << "no symbolic links here";
  fs::create_symlink(root_ / "target", root_ / "to-file.md");
  fs::create_directory_symlink(root_ / "folder", root_ / "to-folder.md");
  // A link to nowhere must come out as a link and not as missing, which shows that entryKind looks
  // at the entry and not at its target.
  fs::create_symlink(root_ / "nowhere", root_ / "dangling.md");
  for (const char* name : {"to-file.md", "to-folder.md", "dangling.md"})
    EXPECT_EQ(entryKind(path(name)), EntryKind::link) << name;
  std::vector<std::pair<std::string, EntryKind>> seen;
  for (const DirEntry& entry : listDirectory(dir_))
    seen.emplace_back(entry.name, entry.kind);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, EntryKind>>{
                      {"dangling.md", EntryKind::link},
                      {"folder", EntryKind::directory},
                      {"target", EntryKind::regular},
                      {"to-file.md", EntryKind::link},
                      {"to-folder.md", EntryKind::link}}));

  EXPECT_EQ(ioFailure([&] { readFile(path("to-file.md")); }),
            path("to-file.md") + ": is a symbolic link");
  EXPECT_EQ(ioFailure([&] {
              readFileInBlocks(path("to-file.md"), [](std::string_view) {});
            }),
            path("to-file.md") + ": is a symbolic link");
  EXPECT_EQ(readFile(path("to-file.md"), FollowLinks::yes), "secret");
  // A write replaces the link itself.
  writeNewFileSynced(path("to-file.md"), "changed");
  EXPECT_EQ(entryKind(path("to-file.md")), EntryKind::regular);
  // Had the write gone through the link, "changed" would now stand in the target, while the link's
  // own path would still read back correctly.
  EXPECT_EQ(readFile(path("target")), "secret");
}

#ifndef _WIN32
TEST_F(PlatformTest, DevicesAndFifosAreOtherAndNeverBlockARead) {
  // Nobody opens the other end of this FIFO. An ordinary blocking open for reading would wait for
  // a writer forever, so a mistake here shows as a test that hangs.
  ASSERT_EQ(::mkfifo(path("pipe.md").c_str(), 0666), 0);
  EXPECT_EQ(entryKind(path("pipe.md")), EntryKind::other);
  EXPECT_EQ(entryKind("/dev/null"), EntryKind::other);
  std::vector<DirEntry> entries = listDirectory(dir_);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].kind, EntryKind::other);
  // Opened without waiting for a writer, then refused.
  EXPECT_EQ(ioFailure([&] { readFile(path("pipe.md")); }),
            path("pipe.md") + ": not a regular file");
}
#endif

TEST_F(PlatformTest, FileNamesFitUpToTheSystemsLimit) {
  std::string accented;
  // One such letter takes two bytes in UTF-8 but one unit in UTF-16. The name is thus 400 long
  // where bytes are counted and 200 where units are, on either side of the limit of 255.
  for (int i = 0; i < 200; ++i) accented += "\xc3\xa9";  // 400 bytes
  struct Case {
    std::string name;
    bool fits;
  };
  const std::vector<Case> cases = {
      {std::string(255, 'a'), true},
      {std::string(256, 'a'), false},
#ifndef _WIN32
      {accented, false},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fileNameFits(dir_, c.name), c.fits) << c.name.size();
    // What it says is what the file system does.
    bool written = ioFailure([&] { writeNewFileSynced(path(c.name), ""); }) ==
                   "(no failure)";
    // The prediction is compared with a real attempt to write, so the limit is confirmed by the
    // file system itself and not just by the numbers in the table.
    EXPECT_EQ(written, c.fits) << c.name.size();
  }
#ifdef _WIN32
  // 200 UTF-16 units. (Not written: under wine the host's file system
  // counts bytes.)
  EXPECT_TRUE(fileNameFits(dir_, accented));
#endif
}

TEST_F(PlatformTest, LinkGivesAFileASecondName) {
  writeFile(path("file"), "text");
  linkFile(path("file"), path("second"));
  EXPECT_TRUE(sameFile(path("file"), path("second")));
  EXPECT_EQ(readFile(path("second")), "text");
  // Searching backwards from position 0 can only match at the very start, so the result is 0 when
  // the message begins with the path. The system's own words after it are left open.
  EXPECT_EQ(ioFailure([&] {
              linkFile(path("file"), path("second"));
            }).rfind(path("second") + ": ", 0),
            0u);
  EXPECT_EQ(ioFailure([&] {
              // Although the existing file is the one missing, the message names the new name, as
              // for a name already taken.
              linkFile(path("missing"), path("third"));
            }).rfind(path("third") + ": ", 0),
            0u);
}

// Only a name already taken is told apart: it keeps its own file, and any
// other failure is still raised.
TEST_F(PlatformTest, LinkUnlessTakenTellsATakenName) {
  writeFile(path("file"), "text");
  writeFile(path("taken"), "other");
  EXPECT_TRUE(linkFileUnlessTaken(path("file"), path("second")));
  EXPECT_TRUE(sameFile(path("file"), path("second")));
  EXPECT_EQ(readFile(path("second")), "text");
  EXPECT_FALSE(linkFileUnlessTaken(path("file"), path("taken")));
  EXPECT_FALSE(sameFile(path("file"), path("taken")));
  EXPECT_EQ(readFile(path("taken")), "other");
  // The name is taken by the very file that is to be linked. That still counts as taken, so true
  // means that this call made the name.
  EXPECT_FALSE(linkFileUnlessTaken(path("file"), path("second")));
  EXPECT_EQ(ioFailure([&] {
              linkFileUnlessTaken(path("missing"), path("third"));
            }).rfind(path("third") + ": ", 0),
            0u);
  // The failed attempt must not leave a half-made name behind, which would make the next try look
  // as if the name were taken.
  EXPECT_FALSE(pathExists(path("third")));
}

// Names that Windows reserves for devices, names outside ASCII and paths
// longer than its old limit are ordinary files to vetkar on every system.
TEST_F(PlatformTest, AnyNameAndLengthIsAnOrdinaryFile) {
  std::string deep = dir_;
  while (deep.size() < 300) deep = joinPath(deep, "a-rather-long-folder-name");
  const std::vector<std::string> places = {
      path("con.md"),         path("nul.md"),
      path("aux.md.123.tmp"), path("com1.md"),
      path("lpt1"),           path("\xc3\xa9t\xc3\xa9-\xe2\x82\xac.md"),
      joinPath(deep, "x.md")};
  createDirectories(deep);
  for (const std::string& place : places) {
    SCOPED_TRACE(place);
    // The content holds the place's own name, so a file that ended up under another name would not
    // read back correctly. Writing to ".tmp" and renaming takes the path through both calls.
    writeNewFileSynced(place + ".tmp", "content of " + place);
    renameFile(place + ".tmp", place);
    EXPECT_TRUE(isFile(place));
    EXPECT_EQ(readFile(place), "content of " + place);
    std::vector<std::string> names;
    for (const DirEntry& entry : listDirectory(parentPath(place)))
      names.push_back(entry.name);
    // The parent path has no separator at its end here, so one character more is cut off to leave
    // the bare name. The listing must give that name back byte for byte, accents included.
    std::string name = place.substr(parentPath(place).size() + 1);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    removeFile(place);
    EXPECT_FALSE(pathExists(place));
  }
  // Move the deep folders up one by one, so that the clean-up, which cannot
  // reach that deep on Windows, finds only short paths.
  for (int level = 0; deep != dir_; ++level) {
    // The deepest folder is empty once its file is gone and moves straight under the root; then
    // its parent is the deepest. As the path was built by appending to dir_, taking one name off
    // at a time leads back to exactly dir_ and ends the loop.
    renameFile(deep, path("level-" + std::to_string(level)));
    deep = parentPath(deep);
  }
}

TEST(PlatformPaths, JoinAndParent) {
  EXPECT_EQ(joinPath("mem", "schema.md"), "mem/schema.md");
  EXPECT_EQ(joinPath("mem/", "schema.md"), "mem/schema.md");
  // An empty directory adds no separator, since "/schema.md" would point at the root of the file
  // system.
  EXPECT_EQ(joinPath("", "schema.md"), "schema.md");
  EXPECT_EQ(parentPath("mem/entities/x.md"), "mem/entities");
  EXPECT_EQ(parentPath("x.md"), "");
  // A file directly under the root keeps the "/" as its parent. An empty string would mean that
  // there is no separator at all, as for "x.md" above.
  EXPECT_EQ(parentPath("/x.md"), "/");
#ifdef _WIN32
  EXPECT_EQ(joinPath("C:\\mem\\", "schema.md"), "C:\\mem\\schema.md");
  // No separator may be added after a bare drive: "C:/mem" would start at the drive's root and
  // name another place.
  EXPECT_EQ(joinPath("C:", "mem"),
            "C:mem");  // relative to the drive's directory
  EXPECT_EQ(parentPath("C:\\mem\\schema.md"), "C:\\mem");
  EXPECT_EQ(parentPath("C:\\schema.md"), "C:\\");
  EXPECT_EQ(parentPath("C:/schema.md"), "C:/");
  EXPECT_EQ(parentPath("mem\\entities/x.md"), "mem\\entities");
  EXPECT_EQ(std::string(kOperatingSystemName), "windows");
#else
  EXPECT_EQ(parentPath("back\\slash"), "");  // an ordinary character here
#endif
}

#ifdef _WIN32
TEST_F(PlatformTest, BackslashesAndForwardSlashesNameTheSameFile) {
  std::string backslashed = dir_;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  std::string forward = dir_;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  createDirectories(backslashed + "\\mem\\entities");
  writeFile(forward + "/mem/entities/x.md", "x");
  EXPECT_EQ(readFile(backslashed + "\\mem\\entities\\x.md"), "x");
  EXPECT_TRUE(isFile(forward + "\\mem/entities\\x.md"));
  // The one entry is the folder "entities"; the trailing backslash must not spoil the listing.
  EXPECT_EQ(listDirectory(backslashed + "\\mem\\").size(), 1u);
  // The long-path form, with a "/" that joinPath added.
  EXPECT_EQ(
      readFile(joinPath("\\\\?\\" + backslashed + "\\mem\\entities", "x.md")),
      "x");
}
#endif

TEST_F(PlatformTest, LockIsSharedOrExclusiveAcrossHolders) {
  // Each attempt runs in a thread of its own, as another process would.
  auto attempt = [&](const std::string& where, LockMode mode) {
    bool got = false;
    std::thread([&] {
      // The lock is a temporary that ends with this statement, so a successful attempt lets go at
      // once and does not get in the way of the next. The thread is joined before the result is
      // read, so a plain bool is enough.
      got = lockDirectory(where, joinPath(where, "entities"), mode, 50) !=
            nullptr;
    }).join();
    return got;
  };
  {
    std::unique_ptr<DirectoryLock> reader =
        lockDirectory(dir_, gate(), LockMode::shared, 0);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(attempt(dir_, LockMode::shared));
    EXPECT_FALSE(attempt(dir_, LockMode::exclusive));
  }
  {
    std::unique_ptr<DirectoryLock> writer =
        lockDirectory(dir_, gate(), LockMode::exclusive, 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(attempt(dir_, LockMode::shared));
    EXPECT_FALSE(attempt(dir_, LockMode::exclusive));
    // Another spelling of the same directory meets the same lock.
    EXPECT_FALSE(attempt(dir_ + "/.", LockMode::exclusive));
    createDirectories(path("other"));
    // The folder "other" has no "entities" in it, so this lock is also taken without a gate. It
    // succeeds while the writer holds the parent, because a lock covers its own directory and not
    // what lies below.
    EXPECT_TRUE(attempt(path("other"), LockMode::exclusive));
  }
  // Both holders have left their scopes by now, so this succeeds only if destroying the object
  // really releases the lock.
  EXPECT_TRUE(attempt(dir_, LockMode::exclusive));

  // A holder that is waiting gets the lock once it is released.
  std::atomic<bool> got{false};
  std::unique_ptr<DirectoryLock> writer =
      lockDirectory(dir_, gate(), LockMode::exclusive, 0);
  std::thread waiter([&] {
    got = lockDirectory(dir_, gate(), LockMode::shared, 5000) != nullptr;
  });
  // Gives the other thread time to start waiting. If it is slow and asks only after the release,
  // the test still passes, as it then gets the lock straight away.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  writer.reset();
  waiter.join();
  EXPECT_TRUE(got);

  EXPECT_EQ(ioFailure([&] {
              // A directory that cannot be opened raises an error even with no time to wait, so
              // that it is not mistaken for a lock that is merely taken.
              lockDirectory(path("missing"), "", LockMode::shared, 0);
            }).rfind(path("missing") + ": ", 0),
            0u);
}

TEST_F(PlatformTest, ManyReadersHoldTheLockTogether) {
  constexpr int kReaders = 40;
  std::atomic<int> holding{0};
  std::atomic<bool> together{false};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&] {
      std::unique_ptr<DirectoryLock> lock =
          lockDirectory(dir_, gate(), LockMode::shared, 5000);
      if (!lock) return;
      // A reader adds itself and then keeps the lock until it sees 40 or 5 seconds have passed.
      // The count never goes down, so the last one in lets the others go. If shared locks kept
      // each other out, the first holder would sit out its deadline and the flag would stay false.
      ++holding;
      auto deadline =
          std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (holding < kReaders && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (holding == kReaders) together = true;
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_TRUE(together);
}

TEST_F(PlatformTest, WaitingWriterIsNotStarvedByReaders) {
  // Readers that keep the lock held among them without a break: each holds
  // it a while and takes it again at once, and they start apart, so there is
  // never a moment with no reader in. A writer must still get its turn.
  constexpr int kReaders = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> inside{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        std::unique_ptr<DirectoryLock> lock =
            lockDirectory(dir_, gate(), LockMode::shared, 10000);
        if (!lock) continue;
        ++inside;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The count goes down while the lock is still held, since the lock object is destroyed
        // only at the end of the loop's body. In the other order the writer could get in and still
        // find a reader counted that had already left.
        --inside;
      }
    });
    // Readers start 5 ms apart and hold for 20 ms, so with four of them the next is in well before
    // the first leaves.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::unique_ptr<DirectoryLock> writer =
      lockDirectory(dir_, gate(), LockMode::exclusive, 10000);
  bool written = writer != nullptr;
  // Read while the writer still holds the lock; after the reset readers may enter again and the
  // number would mean nothing.
  int readersWithTheWriter = inside;
  writer.reset();
  stop = true;
  for (std::thread& reader : readers) reader.join();
  // The checks come after the joins. A fatal assertion any earlier would leave the test with
  // threads still running, and destroying those ends the whole program.
  EXPECT_TRUE(written);
  EXPECT_EQ(readersWithTheWriter, 0);
}

TEST_F(PlatformTest, ChildGetsItsArgumentsAndReturnsStatusAndBothStreams) {
  // Spaces, quotes and backslashes are the hard cases on Windows, where the arguments travel as
  // one command line and backslashes before a quote have a meaning of their own. The empty
  // argument must not vanish, and "*?" would be expanded if a shell were in between.
  const std::vector<std::string> tricky = {"plain",
                                           "",
                                           "two words",
                                           "tab\there",
                                           "quo\"te",
                                           "\"",
                                           "back\\slash",
                                           "trail\\",
                                           "trail\\\\",
                                           "\\\"",
                                           "spaced trail\\",
                                           "spaced \\\\\" quote",
                                           "--dir=a b",
                                           "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
                                           "*?"};
  std::vector<std::string> arguments = {VETKAR_TEST_CHILD, "3"};
  arguments.insert(arguments.end(), tricky.begin(), tricky.end());
  ChildResult result = runProgram(arguments, dir_);
  ASSERT_TRUE(result.started);
  EXPECT_EQ(result.status, 3);
  std::string expected = "out\nerr\n";
  // The output is expected in three parts: what both streams wrote, a line beginning with "dir:",
  // then one bracketed line for each argument. The position of the middle line is used to cut out
  // the other two.
  size_t dirLine = result.output.find("dir:");
  ASSERT_NE(dirLine, std::string::npos);
  size_t dirEnd = result.output.find('\n', dirLine);
  // Compared as places on the disk, because the system may report the directory in another
  // spelling than the one given. The 4 skips "dir:".
  EXPECT_TRUE(fs::equivalent(
      fromUtf8(result.output.substr(dirLine + 4, dirEnd - dirLine - 4)),
      root_));
  EXPECT_EQ(result.output.substr(0, dirLine), expected);
  std::string listed;
  for (const std::string& argument : tricky) listed += "[" + argument + "]\n";
  EXPECT_EQ(result.output.substr(dirEnd + 1), listed);

  ChildResult zero = runProgram({VETKAR_TEST_CHILD, "0"}, dir_);
  EXPECT_TRUE(zero.started);
  EXPECT_EQ(zero.status, 0);
}

TEST(PlatformProcess, ChildEnvironmentAndSeparateErrors) {
  ChildOptions options;
  options.environment = {{"VETKAR_CHILD_VARIABLE", "set for the child"}};
  EXPECT_EQ(
      runProgram({VETKAR_TEST_CHILD, "env", "VETKAR_CHILD_VARIABLE"}, options)
          .output,
      "[set for the child]\n");
  // Running again without the option shows that the variable was set for the first child only and
  // did not stay behind in this process.
  EXPECT_EQ(runProgram({VETKAR_TEST_CHILD, "env", "VETKAR_CHILD_VARIABLE"},
                       ChildOptions{})
                .output,
            "unset\n");
  // The rest of the environment is inherited.
  EXPECT_EQ(runProgram({VETKAR_TEST_CHILD, "env", "PATH"}, options).output,
            "[" + environmentVariable("PATH").value_or("") + "]\n");

  // More on standard error than a pipe holds, before any output: reading
  // only one stream at a time would hang here.
  options.separateErrors = true;
  // The child writes 1 MiB of errors before its output. A parent that first read the output to its
  // end would wait for a child that is itself stuck on a full pipe.
  ChildResult flood = runProgram({VETKAR_TEST_CHILD, "flood"}, options);
  EXPECT_EQ(flood.status, 0);
  EXPECT_EQ(flood.output, "out\n");
  EXPECT_EQ(flood.errors, std::string(1 << 20, 'e'));
  // This overload has no separate errors, so both texts arrive in the output, whose first 8 bytes
  // are the two short lines.
  ChildResult joined = runProgram({VETKAR_TEST_CHILD, "0"}, currentDirectory());
  EXPECT_EQ(joined.output.substr(0, 8), "out\nerr\n");
  EXPECT_EQ(joined.errors, "");
}

// Standard output goes out in pieces: every byte of a long text arrives
// once and in order, whatever its length against a piece's.
TEST(PlatformProcess, StandardOutputArrivesWhole) {
  constexpr size_t kPiece = size_t{1} << 18;
  // The lengths lie around a piece of 262144 bytes: one less, exactly one and one more, then three
  // pieces and a rest of 77. An empty text must arrive as nothing at all.
  for (size_t bytes : {size_t{0}, size_t{1}, kPiece - 1, kPiece, kPiece + 1,
                       3 * kPiece + 77}) {
    ChildResult child = runProgram(
        {VETKAR_TEST_CHILD, "stream", std::to_string(bytes)}, ChildOptions{});
    EXPECT_EQ(child.status, 0) << bytes;
    EXPECT_EQ(child.output.size(), bytes);
    // Compared inside EXPECT_TRUE so that a failure prints only the length and not hundreds of
    // thousands of characters.
    EXPECT_TRUE(child.output == streamTestText(bytes)) << bytes;
  }
}

TEST(PlatformProcess, ExecutablePathNamesThisProgram) {
  std::string path = executablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(isFile(path));
  EXPECT_NE(path.find("vetkar_tests"), std::string::npos) << path;
}

TEST(PlatformProcess, MissingProgramIsNotStarted) {
  ChildResult result =
      runProgram({"vetkar-no-such-program"}, currentDirectory());
  // A program that cannot be found is a normal result with started false, not an exception. An
  // empty argument list below is answered in the same way.
  EXPECT_FALSE(result.started);
  EXPECT_TRUE(result.output.empty());
  EXPECT_FALSE(runProgram({}, currentDirectory()).started);
}

TEST(PlatformProcess, EnvironmentAndDate) {
  // An unset variable must give no value at all, which is not the same as one set to an empty
  // string.
  EXPECT_EQ(environmentVariable("VETKAR_NO_SUCH_VARIABLE_EVER"), std::nullopt);
  EXPECT_TRUE(environmentVariable("PATH").has_value());
  std::string date = localDate();
  ASSERT_EQ(date.size(), 10u);
  for (size_t i = 0; i < date.size(); ++i) {
    // In "yyyy-MM-dd" the hyphens stand at positions 4 and 7. Only the form is checked and not the
    // day itself, so the test cannot fail by running over midnight.
    if (i == 4 || i == 7) {
      EXPECT_EQ(date[i], '-');
    } else {
      EXPECT_TRUE(date[i] >= '0' && date[i] <= '9') << date;
    }
  }
}

}  // namespace
}  // namespace vetkar::platform
