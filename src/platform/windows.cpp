// The Windows implementation of the platform layer. Strings cross into the
// system as UTF-16 through the wide APIs and come back as UTF-8, so a
// non-ASCII label, path or argument survives whatever the ANSI code page is.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // Windows 7: FindExInfoBasic, GetTickCount64
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cwchar>

#include "platform/platform.h"

namespace vetkar::platform {

const char kPathSeparator = '\\';

#if defined(__x86_64__) || defined(_M_X64)
const char kArchitectureName[] = "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
const char kArchitectureName[] = "arm64";
#else
const char kArchitectureName[] = "unknown";
#endif

const char kOperatingSystemName[] = "windows";

namespace {

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(),
                                   static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
  return wide;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                   static_cast<int>(wide.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                        text.data(), size, nullptr, nullptr);
  return text;
}

// The common failures read as on POSIX, so a message means the same on every
// build; the rest keep the system's own text.
std::string errorMessage(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return "File exists";
    case ERROR_DIRECTORY:
      return "Not a directory";
    case ERROR_DIR_NOT_EMPTY:
      return "Directory not empty";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    // No POSIX counterpart: Windows's own words, here so that they read the
    // same in every language and under wine.
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by "
             "another process";
    case ERROR_LOCK_VIOLATION:
      return "The process cannot access the file because another process has "
             "locked a portion of the file";
    default:
      break;
  }
  wchar_t* buffer = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer == nullptr ? L"" : std::wstring(buffer, length));
  if (buffer != nullptr) ::LocalFree(buffer);
  // The system's texts end with a full stop and a line break.
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' ||
                           text.back() == L' ' || text.back() == L'.'))
    text.pop_back();
  if (text.empty()) return "error " + std::to_string(error);
  return narrow(text);
}

[[noreturn]] void raise(const std::string& path, DWORD error) {
  throw IoError(path + ": " + errorMessage(error));
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring currentDirectoryWide() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (true) {
    DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()),
                                          buffer.data());
    if (length == 0) raise(".", ::GetLastError());
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length);
  }
}

// Splits an absolute path into its root ("C:" or "\\server\share", with no
// separator after it) and the rest.
void splitRoot(const std::wstring& path, std::wstring& root,
               std::wstring& rest) {
  std::wstring text = path;
  if (text.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    text = L"\\\\" + text.substr(8);
  } else if (text.rfind(L"\\\\?\\", 0) == 0) {
    text = text.substr(4);
  }
  if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
    size_t server = text.find_first_of(L"\\/", 2);
    size_t share = server == std::wstring::npos
                       ? std::wstring::npos
                       : text.find_first_of(L"\\/", server + 1);
    root = text.substr(0, share);
    rest = share == std::wstring::npos ? L"" : text.substr(share);
    return;
  }
  root = text.substr(0, 2);
  rest = text.substr(2);
}

// The path as the wide APIs take it: absolute, "." and ".." resolved as
// Windows resolves them, in the "\\?\" form. That form switches off the
// special names, so an entity called con or nul is an ordinary file, and it
// lifts the MAX_PATH limit on long paths.
std::wstring widePath(const std::string& path) {
  std::wstring text = widen(path);
  // A device path stays as it is; one already in the "\\?\" form is taken
  // apart below like any other, since joinPath may have added a "/" to it.
  if (text.empty() || text.rfind(L"\\\\.\\", 0) == 0) return text;

  std::wstring absolute;
  bool hasDrive = text.size() >= 2 && text[1] == L':';
  if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
    absolute = text;
  } else if (hasDrive && text.size() >= 3 && isSeparator(text[2])) {
    absolute = text;
  } else if (hasDrive) {
    // "C:name" is relative to the current directory of drive C.
    std::wstring drive = text.substr(0, 2);
    wchar_t buffer[MAX_PATH * 4];
    DWORD length =
        ::GetFullPathNameW(drive.c_str(), MAX_PATH * 4, buffer, nullptr);
    absolute = (length == 0 || length >= MAX_PATH * 4)
                   ? drive + L"\\"
                   : std::wstring(buffer, length);
    absolute += L"\\" + text.substr(2);
  } else if (isSeparator(text[0])) {
    std::wstring root, rest;
    splitRoot(currentDirectoryWide(), root, rest);
    absolute = root + text;
  } else {
    absolute = currentDirectoryWide() + L"\\" + text;
  }

  std::wstring root, rest;
  splitRoot(absolute, root, rest);
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = rest.size();
    std::wstring part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == L".") continue;
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // Windows drops trailing dots and spaces from a name; "mem." is "mem".
    while (!part.empty() && (part.back() == L'.' || part.back() == L' '))
      part.pop_back();
    if (!part.empty()) parts.push_back(std::move(part));
  }

  std::wstring result;
  if (root.size() >= 2 && isSeparator(root[0]) && isSeparator(root[1])) {
    result = L"\\\\?\\UNC\\" + root.substr(2);
    for (wchar_t& c : result)
      if (c == L'/') c = L'\\';
  } else {
    result = L"\\\\?\\" + root;
  }
  if (parts.empty()) result += L"\\";
  for (const std::wstring& part : parts) result += L"\\" + part;
  return result;
}

// Closes the handle when it goes out of scope.
struct Handle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE h) : handle(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(handle);
  }
  bool valid() const {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
  }
  // Closes now, reporting a failure.
  bool close() {
    HANDLE h = handle;
    handle = INVALID_HANDLE_VALUE;
    return ::CloseHandle(h) != 0;
  }
};

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes of what the path names, following a symbolic link or a
// junction to its target. nullopt when there is nothing there.
std::optional<DWORD> targetAttributes(const std::string& path) {
  std::wstring wide = widePath(path);
  if (wide.empty()) return std::nullopt;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return attributes;
  Handle target(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!target.valid()) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(target.handle, &information))
    return std::nullopt;
  return information.dwFileAttributes;
}

void writeAll(HANDLE file, std::string_view text, const std::string& path) {
  while (!text.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1 << 24));
    DWORD written = 0;
    if (!::WriteFile(file, text.data(), chunk, &written, nullptr))
      raise(path, ::GetLastError());
    text.remove_prefix(written);
  }
}

// Deletes the file, clearing its read-only attribute first when that is what
// stands in the way. Returns the error, or ERROR_SUCCESS.
DWORD deleteFile(const std::wstring& wide) {
  if (::DeleteFileW(wide.c_str())) return ERROR_SUCCESS;
  DWORD error = ::GetLastError();
  if (error != ERROR_ACCESS_DENIED) return error;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_READONLY) == 0)
    return error;
  DWORD cleared = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!::SetFileAttributesW(wide.c_str(),
                            cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared))
    return error;
  if (::DeleteFileW(wide.c_str())) return ERROR_SUCCESS;
  error = ::GetLastError();
  // Still there: leave it as it was found.
  ::SetFileAttributesW(wide.c_str(), attributes);
  return error;
}

bool isTransientSharingError(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
         error == ERROR_LOCK_VIOLATION;
}

void writeToStream(DWORD which, std::string_view text) {
  HANDLE stream = ::GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE || text.empty())
    return;
  DWORD mode = 0;
  if (::GetConsoleMode(stream, &mode)) {
    // A console shows UTF-16 whatever its code page is.
    std::wstring wide = widen(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(rest.size(), 8192));
      DWORD written = 0;
      if (!::WriteConsoleW(stream, rest.data(), chunk, &written, nullptr) ||
          written == 0)
        break;
      rest.remove_prefix(written);
    }
    // A handle that took nothing was no console after all: write the bytes.
    if (rest.size() < wide.size()) return;
  }
  // Files and pipes get the bytes as they are: no text mode, so a line break
  // stays a single LF.
  while (!text.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 1 << 20));
    DWORD written = 0;
    if (!::WriteFile(stream, text.data(), chunk, &written, nullptr) ||
        written == 0)
      return;  // nowhere left to report it
    text.remove_prefix(written);
  }
}

}  // namespace

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  bool driveOnly = path.size() == 2 && path[1] == ':';
  if (!path.empty() && !driveOnly && path.back() != '/' && path.back() != '\\')
    path += '/';
  path += name;
  return path;
}

std::string parentPath(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string_view::npos) return "";
  if (slash == 0) return std::string(path.substr(0, 1));
  // "C:\name" has the root "C:\"; "C:" alone would mean the drive's current
  // directory.
  if (slash == 2 && path[1] == ':') return std::string(path.substr(0, 3));
  return std::string(path.substr(0, slash));
}

bool isFile(const std::string& path) {
  std::optional<DWORD> attributes = targetAttributes(path);
  return attributes && (*attributes & (FILE_ATTRIBUTE_DIRECTORY |
                                       FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool isDirectory(const std::string& path) {
  std::optional<DWORD> attributes = targetAttributes(path);
  return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool pathExists(const std::string& path) {
  std::wstring wide = widePath(path);
  return !wide.empty() &&
         ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// A symbolic link, a junction and every other reparse point that stands for
// another name count as links; other reparse points (a file kept in the
// cloud, a deduplicated one) are what their attributes say.
EntryKind kindOfAttributes(DWORD attributes, DWORD reparseTag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
      IsReparseTagNameSurrogate(reparseTag))
    return EntryKind::link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::other;
  return EntryKind::regular;
}

}  // namespace

EntryKind entryKind(const std::string& path) {
  std::wstring wide = widePath(path);
  if (wide.empty()) return EntryKind::missing;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::missing;
  DWORD tag = 0;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // The search reports the reparse tag of the name itself.
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW(wide.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      tag = found.dwReserved0;
      ::FindClose(search);
    } else {
      // A name that cannot be looked at more closely is not to be followed.
      tag = IO_REPARSE_TAG_SYMLINK;
    }
  }
  return kindOfAttributes(attributes, tag);
}

namespace {

// What the system knows of the file or directory, the volume serial number
// and file index that tell one file from another among it. nullopt when it
// cannot be opened, with the reason in *error when that is wanted.
std::optional<BY_HANDLE_FILE_INFORMATION> fileIdentity(const std::string& path,
                                                       DWORD* error = nullptr) {
  Handle file(::CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                            kShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION information;
  if (!file.valid() ||
      !::GetFileInformationByHandle(file.handle, &information)) {
    if (error != nullptr) *error = ::GetLastError();
    return std::nullopt;
  }
  return information;
}

}  // namespace

bool sameFile(const std::string& first, const std::string& second) {
  std::optional<BY_HANDLE_FILE_INFORMATION> a = fileIdentity(first);
  std::optional<BY_HANDLE_FILE_INFORMATION> b = fileIdentity(second);
  return a && b && a->dwVolumeSerialNumber == b->dwVolumeSerialNumber &&
         a->nFileIndexHigh == b->nFileIndexHigh &&
         a->nFileIndexLow == b->nFileIndexLow;
}

namespace {

// Sharing delete too, so that a writer may replace the file while it is
// being read: the reader keeps the old content. Unless links are followed,
// the name itself is opened, and one that stands for another name (a
// symbolic link, a junction) is refused; any other reparse point is opened
// again the ordinary way, which reads its data.
// The name itself, opened for reading; one that stands for another name (a
// symbolic link, a junction) is refused with a message that names `path`,
// and any other reparse point is opened again the ordinary way, which reads
// its data.
HANDLE openNameForReading(const wchar_t* wide, const std::string& path) {
  HANDLE file = ::CreateFileW(
      wide, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
      FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (!::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag,
                                      sizeof tag) ||
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return file;
  ::CloseHandle(file);
  if (IsReparseTagNameSurrogate(tag.ReparseTag))
    throw IoError(path + ": is a symbolic link");
  return ::CreateFileW(wide, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

HANDLE openForReading(const std::string& path, FollowLinks follow) {
  std::wstring wide = widePath(path);
  if (follow == FollowLinks::yes)
    return ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  return openNameForReading(wide.c_str(), path);
}

// Raises unless `file`, opened from `path`, is a regular file; returns its
// size.
size_t requireReadableFile(const Handle& file, const std::string& path) {
  if (!file.valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && isDirectory(path))
      throw IoError(path + ": Is a directory");
    raise(path, error);
  }
  BY_HANDLE_FILE_INFORMATION information;
  if (!::GetFileInformationByHandle(file.handle, &information))
    raise(path, ::GetLastError());
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    throw IoError(path + ": Is a directory");
  // A pipe or a device could be endless or never answer.
  if (::GetFileType(file.handle) != FILE_TYPE_DISK)
    throw IoError(path + ": not a regular file");
  return (static_cast<size_t>(information.nFileSizeHigh) << 32) |
         information.nFileSizeLow;
}

}  // namespace

std::string readFile(const std::string& path, FollowLinks follow) {
  Handle file(openForReading(path, follow));
  size_t size = requireReadableFile(file, path);
  // Straight into the text, one byte more than the file holds, so that one
  // short read usually says it was all; a file that grew meanwhile is read
  // on to its end.
  std::string text(size + 1, '\0');
  size_t filled = 0;
  while (true) {
    if (filled == text.size()) text.resize(text.size() * 2);
    DWORD wanted =
        static_cast<DWORD>(std::min<size_t>(text.size() - filled, 1 << 30));
    DWORD got = 0;
    if (!::ReadFile(file.handle, text.data() + filled, wanted, &got, nullptr))
      raise(path, ::GetLastError());
    filled += got;
    if (got < wanted) break;
  }
  text.resize(filled);
  return text;
}

void readFileInBlocks(const std::string& path,
                      const std::function<void(std::string_view)>& consume) {
  Handle file(openForReading(path, FollowLinks::no));
  requireReadableFile(file, path);
  std::vector<char> buffer(65536);
  while (true) {
    DWORD got = 0;
    if (!::ReadFile(file.handle, buffer.data(),
                    static_cast<DWORD>(buffer.size()), &got, nullptr))
      raise(path, ::GetLastError());
    if (got == 0) break;
    consume(std::string_view(buffer.data(), got));
  }
}

void writeNewFileSynced(const std::string& path, std::string_view text) {
  writeNewFileSyncedInPieces(path,
                             [&](const AppendBytes& append) { append(text); });
}

void writeNewFileSyncedInPieces(
    const std::string& path,
    const std::function<void(const AppendBytes&)>& produce) {
  std::wstring wide = widePath(path);
  DWORD removed = deleteFile(wide);
  if (removed != ERROR_SUCCESS && removed != ERROR_FILE_NOT_FOUND &&
      removed != ERROR_PATH_NOT_FOUND)
    raise(path, removed);
  Handle file(::CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) raise(path, ::GetLastError());
  try {
    produce(
        [&](std::string_view piece) { writeAll(file.handle, piece, path); });
    if (!::FlushFileBuffers(file.handle)) raise(path, ::GetLastError());
    if (!file.close()) raise(path, ::GetLastError());
  } catch (...) {
    if (file.valid()) file.close();
    ::DeleteFileW(wide.c_str());
    throw;
  }
}

void createDirectories(const std::string& path) {
  if (path.empty() || isDirectory(path)) return;
  std::string parent = parentPath(path);
  if (!parent.empty() && parent != path) createDirectories(parent);
  if (!::CreateDirectoryW(widePath(path).c_str(), nullptr)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS && isDirectory(path)) return;
    raise(path, error);
  }
}

struct DirectoryListing::Opened {
  HANDLE search = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW found;
  bool pending = false;  // `found` holds an entry not yet handed out
};

DirectoryListing::DirectoryListing(const std::string& path)
    : path_(path), handle_(std::make_unique<Opened>()) {
  std::wstring pattern = widePath(path);
  if (!pattern.empty() && !isSeparator(pattern.back())) pattern += L"\\";
  pattern += L"*";
  handle_->search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic,
                                       &handle_->found, FindExSearchNameMatch,
                                       nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (handle_->search == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // An empty root directory has not even "." and "..".
    if (error == ERROR_FILE_NOT_FOUND && isDirectory(path)) return;
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      error = isFile(path) ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND;
    raise(path, error);
  }
  handle_->pending = true;
}

DirectoryListing::~DirectoryListing() {
  if (handle_->search != INVALID_HANDLE_VALUE) ::FindClose(handle_->search);
}

bool DirectoryListing::next(DirEntry& entry) {
  while (handle_->search != INVALID_HANDLE_VALUE) {
    if (!handle_->pending &&
        !::FindNextFileW(handle_->search, &handle_->found)) {
      DWORD error = ::GetLastError();
      ::FindClose(handle_->search);
      handle_->search = INVALID_HANDLE_VALUE;
      if (error != ERROR_NO_MORE_FILES) raise(path_, error);
      return false;
    }
    handle_->pending = false;
    std::wstring_view wideName = handle_->found.cFileName;
    if (wideName == L"." || wideName == L"..") continue;
    entry.name = narrow(wideName);
    entry.kind = kindOfAttributes(handle_->found.dwFileAttributes,
                                  handle_->found.dwReserved0);
    return true;
  }
  return false;
}

std::vector<DirEntry> listDirectory(const std::string& path) {
  DirectoryListing listing(path);
  std::vector<DirEntry> entries;
  for (DirEntry entry; listing.next(entry);) entries.push_back(entry);
  return entries;
}

struct RandomAccessFile::Opened {
  HANDLE file = INVALID_HANDLE_VALUE;
};

RandomAccessFile::RandomAccessFile(const std::string& path)
    : path_(path), handle_(std::make_unique<Opened>()) {
  Handle file(openForReading(path, FollowLinks::no));
  size_ = requireReadableFile(file, path);
  handle_->file = file.handle;
  file.handle = INVALID_HANDLE_VALUE;
}

RandomAccessFile::~RandomAccessFile() { ::CloseHandle(handle_->file); }

size_t RandomAccessFile::readAt(uint64_t offset, char* data,
                                size_t length) const {
  size_t filled = 0;
  while (filled < length) {
    // The offset goes with each read, so reads from several threads at once
    // do not share a file position.
    OVERLAPPED at{};
    uint64_t from = offset + filled;
    at.Offset = static_cast<DWORD>(from);
    at.OffsetHigh = static_cast<DWORD>(from >> 32);
    DWORD wanted =
        static_cast<DWORD>(std::min<size_t>(length - filled, 1 << 30));
    DWORD got = 0;
    if (!::ReadFile(handle_->file, data + filled, wanted, &got, &at)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      raise(path_, error);
    }
    if (got == 0) break;
    filled += got;
  }
  return filled;
}

struct DirectoryFiles::Opened {
  std::wstring prefix;  // the directory's wide path and a separator
};

DirectoryFiles::DirectoryFiles(const std::string& path)
    : path_(path), handle_(std::make_unique<Opened>()) {
  std::optional<DWORD> attributes = targetAttributes(path);
  if (!attributes) raise(path, ERROR_PATH_NOT_FOUND);
  if ((*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    raise(path, ERROR_DIRECTORY);
  handle_->prefix = widePath(path);
  if (!handle_->prefix.empty() && !isSeparator(handle_->prefix.back()))
    handle_->prefix += L"\\";
}

DirectoryFiles::~DirectoryFiles() = default;

std::vector<DirEntry> DirectoryFiles::list() const {
  return listDirectory(path_);
}

void DirectoryFiles::readFile(std::string_view name, ReadBuffer& buffer) const {
  // One wide path per thread, refilled for every file. Plain characters,
  // not a std::wstring: the emulated thread storage of the Windows build
  // can free a thread_local object's memory before its destructor runs as
  // a thread ends, and a string's destructor then frees what another
  // thread holds. The longest path Windows opens fits; a longer one is
  // built apart and fails to open as it would anyway.
  constexpr size_t kWidePath = 32768;
  thread_local wchar_t wide[kWidePath];
  const std::wstring& prefix = handle_->prefix;
  std::wstring longer;
  const wchar_t* whole = wide;
  int size = name.empty() ? 0
                          : ::MultiByteToWideChar(CP_UTF8, 0, name.data(),
                                                  static_cast<int>(name.size()),
                                                  nullptr, 0);
  if (prefix.size() + static_cast<size_t>(size) < kWidePath) {
    std::copy(prefix.begin(), prefix.end(), wide);
    if (size > 0)
      ::MultiByteToWideChar(CP_UTF8, 0, name.data(),
                            static_cast<int>(name.size()), wide + prefix.size(),
                            size);
    wide[prefix.size() + static_cast<size_t>(size)] = L'\0';
  } else {
    longer = prefix + widen(name);
    whole = longer.c_str();
  }
  // A link put there since the listing is refused, not followed; a file
  // kept in the cloud or deduplicated is read for its data.
  platform::Handle file(openNameForReading(whole, joinPath(path_, name)));
  if (!file.valid()) {
    DWORD error = ::GetLastError();
    std::string path = joinPath(path_, name);
    if (error == ERROR_ACCESS_DENIED && isDirectory(path))
      throw IoError(path + ": Is a directory");
    raise(path, error);
  }
  // As on POSIX: a read that comes back short is the end of the file, and
  // only a file that fills the buffer is asked for its size and kind.
  constexpr size_t kFirstRead = 65536;
  size_t capacity = std::max(buffer.capacity(), kFirstRead);
  char* data = buffer.prepare(capacity);
  size_t filled = 0;
  bool checked = false;
  while (true) {
    DWORD wanted =
        static_cast<DWORD>(std::min<size_t>(capacity - filled, 1 << 30));
    DWORD got = 0;
    if (!::ReadFile(file.handle, data + filled, wanted, &got, nullptr))
      raise(joinPath(path_, name), ::GetLastError());
    if (got == 0) break;
    filled += got;
    if (got < wanted) {
      if (checked) continue;
      break;
    }
    if (filled < capacity) continue;
    if (!checked) {
      std::string path = joinPath(path_, name);
      size_t size = requireReadableFile(file, path);
      checked = true;
      data = buffer.grow(filled, size > filled ? size - filled + 1 : filled);
    } else {
      data = buffer.grow(filled, filled);
    }
    data -= filled;
    capacity = buffer.capacity();
  }
  buffer.setSize(filled);
}

bool fileNameFits(const std::string&, std::string_view name) {
  // NTFS, FAT and ReFS all allow 255 UTF-16 units in a name.
  return widen(name).size() <= 255;
}

namespace {

// FILETIME counts 100 ns from 1601; stamps count ns from 1970.
int64_t unixNanoseconds(int64_t fileTime) {
  return (fileTime - 116444736000000000LL) * 100;
}

}  // namespace

void forEachStamp(const std::string& path,
                  const std::function<void(const FileStamp&)>& visit) {
  HANDLE directory = ::CreateFileW(
      widePath(path).c_str(), FILE_LIST_DIRECTORY,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) raise(path, ::GetLastError());
  Handle owner(directory);
  // One call fills the buffer with many entries, each with its file index
  // and change time, which the find functions do not give.
  FileStamp stamp;
  alignas(8) static thread_local char buffer[64 * 1024];
  FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
  while (true) {
    if (!::GetFileInformationByHandleEx(directory, kind, buffer,
                                        sizeof buffer)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_NO_MORE_FILES) break;
      raise(path, error);
    }
    kind = FileIdBothDirectoryInfo;
    for (size_t offset = 0;;) {
      auto* entry = reinterpret_cast<FILE_ID_BOTH_DIR_INFO*>(buffer + offset);
      std::wstring wideName(entry->FileName,
                            entry->FileNameLength / sizeof(WCHAR));
      if (wideName != L"." && wideName != L"..") {
        stamp.name = narrow(wideName);
        stamp.size = static_cast<uint64_t>(entry->EndOfFile.QuadPart);
        stamp.modified = unixNanoseconds(entry->LastWriteTime.QuadPart);
        stamp.changed = unixNanoseconds(entry->ChangeTime.QuadPart);
        stamp.index = static_cast<uint64_t>(entry->FileId.QuadPart);
        visit(stamp);
      }
      if (entry->NextEntryOffset == 0) break;
      offset += entry->NextEntryOffset;
    }
  }
}

FileStamp RandomAccessFile::stamp() const {
  BY_HANDLE_FILE_INFORMATION information;
  FILE_BASIC_INFO times;
  if (!::GetFileInformationByHandle(handle_->file, &information) ||
      !::GetFileInformationByHandleEx(handle_->file, FileBasicInfo, &times,
                                      sizeof times))
    raise(path_, ::GetLastError());
  FileStamp stamp;
  stamp.size = (static_cast<uint64_t>(information.nFileSizeHigh) << 32) |
               information.nFileSizeLow;
  stamp.modified = unixNanoseconds(times.LastWriteTime.QuadPart);
  stamp.changed = unixNanoseconds(times.ChangeTime.QuadPart);
  stamp.device = information.dwVolumeSerialNumber;
  stamp.index = (static_cast<uint64_t>(information.nFileIndexHigh) << 32) |
                information.nFileIndexLow;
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
  FILETIME now;
  ::GetSystemTimePreciseAsFileTime(&now);
  ULARGE_INTEGER value;
  value.LowPart = now.dwLowDateTime;
  value.HighPart = now.dwHighDateTime;
  return unixNanoseconds(static_cast<int64_t>(value.QuadPart));
}

namespace {

// MoveFileExW says only "access denied" when the file it would replace is a
// directory or is open in a program that does not share deleting it; find
// out which, so the message says what to do about it.
[[noreturn]] void raiseNotReplaced(const std::string& path,
                                   const std::wstring& wide, DWORD error) {
  if (error == ERROR_ACCESS_DENIED) {
    if (isDirectory(path)) throw IoError(path + ": Is a directory");
    Handle probe(::CreateFileW(wide.c_str(), DELETE, kShareAll, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                               nullptr));
    if (!probe.valid() && ::GetLastError() == ERROR_SHARING_VIOLATION)
      error = ERROR_SHARING_VIOLATION;
  }
  raise(path, error);
}

}  // namespace

void renameFile(const std::string& from, const std::string& to) {
  std::wstring wideFrom = widePath(from);
  std::wstring wideTo = widePath(to);
  // A virus scanner or an indexer may hold the new file open for a moment;
  // POSIX would not care, so wait a little before giving up.
  DWORD pause = 1;
  bool readOnlyCleared = false;
  while (true) {
    if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return;
    DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && !readOnlyCleared) {
      // A rename on POSIX replaces a read-only file too; here the attribute
      // has to go first.
      readOnlyCleared = true;
      DWORD attributes = ::GetFileAttributesW(wideTo.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (attributes & FILE_ATTRIBUTE_READONLY) &&
          !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DWORD cleared =
            attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        ::SetFileAttributesW(wideTo.c_str(),
                             cleared == 0 ? FILE_ATTRIBUTE_NORMAL : cleared);
        continue;
      }
    }
    // A directory in the way is not going to go away.
    if (!isTransientSharingError(error) || pause > 512 || isDirectory(to))
      raiseNotReplaced(to, wideTo, error);
    ::Sleep(pause);
    pause *= 2;
  }
}

void linkFile(const std::string& existing, const std::string& newName) {
  if (!::CreateHardLinkW(widePath(newName).c_str(), widePath(existing).c_str(),
                         nullptr))
    raise(newName, ::GetLastError());
}

bool linkFileUnlessTaken(const std::string& existing,
                         const std::string& newName) {
  if (::CreateHardLinkW(widePath(newName).c_str(), widePath(existing).c_str(),
                        nullptr))
    return true;
  DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  raise(newName, error);
}

void removeFile(const std::string& path) {
  DWORD error = deleteFile(widePath(path));
  if (error != ERROR_SUCCESS) raise(path, error);
}

void removeFileQuietly(const std::string& path) noexcept {
  try {
    deleteFile(widePath(path));
  } catch (...) {
  }
}

void syncDirectory(const std::string&) {
  // Nothing to do: the rename was made with MOVEFILE_WRITE_THROUGH, which
  // returns only once the change is on disk.
}

namespace {

// Windows cannot lock a byte range of a directory, and a lock file would
// stay behind after a crash. The lock is therefore a set of named mutexes
// keyed by the directory's identity (volume serial number and file index),
// so every spelling of the path meets the same lock, and the system releases
// them when a holder dies. A shared holder owns one of the reader slots; an
// exclusive holder owns the gate and every slot. New readers pass the gate
// first, so a waiting writer is not starved.
// As many as one wait can take: readers beyond that wait for a slot.
constexpr DWORD kReaderSlots = MAXIMUM_WAIT_OBJECTS;

class MutexLock : public DirectoryLock {
 public:
  ~MutexLock() override {
    for (HANDLE slot : owned_) ::ReleaseMutex(slot);
    for (HANDLE mutex : mutexes_) ::CloseHandle(mutex);
  }
  std::vector<HANDLE> mutexes_;  // the gate, then the reader slots
  std::vector<HANDLE> owned_;    // in reverse order of release
};

bool acquired(DWORD wait, DWORD count) {
  return wait < WAIT_OBJECT_0 + count ||
         (wait >= WAIT_ABANDONED_0 && wait < WAIT_ABANDONED_0 + count);
}

DWORD remainingMilliseconds(ULONGLONG deadline) {
  ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

}  // namespace

std::unique_ptr<DirectoryLock> lockDirectory(const std::string& path,
                                             const std::string&, LockMode mode,
                                             int timeoutMilliseconds) {
  DWORD error = ERROR_SUCCESS;
  std::optional<BY_HANDLE_FILE_INFORMATION> identity =
      fileIdentity(path, &error);
  if (!identity) raise(path, error);
  if (!(identity->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    raise(path, ERROR_DIRECTORY);
  wchar_t base[96];
  std::swprintf(base, 96, L"Global\\vetkar-lock-%08lx-%08lx%08lx",
                static_cast<unsigned long>(identity->dwVolumeSerialNumber),
                static_cast<unsigned long>(identity->nFileIndexHigh),
                static_cast<unsigned long>(identity->nFileIndexLow));

  auto lock = std::make_unique<MutexLock>();
  for (DWORD i = 0; i <= kReaderSlots; ++i) {
    std::wstring name = base;
    name += i == 0 ? std::wstring(L"-gate") : L"-reader" + std::to_wstring(i);
    HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) raise(path, ::GetLastError());
    lock->mutexes_.push_back(mutex);
  }
  HANDLE gate = lock->mutexes_[0];
  HANDLE* slots = lock->mutexes_.data() + 1;
  ULONGLONG deadline = ::GetTickCount64() +
                       static_cast<ULONGLONG>(std::max(timeoutMilliseconds, 0));

  DWORD wait = ::WaitForSingleObject(gate, remainingMilliseconds(deadline));
  if (!acquired(wait, 1)) {
    if (wait == WAIT_FAILED) raise(path, ::GetLastError());
    return nullptr;
  }
  lock->owned_.push_back(gate);
  bool all = mode == LockMode::exclusive;
  wait = ::WaitForMultipleObjects(kReaderSlots, slots, all ? TRUE : FALSE,
                                  remainingMilliseconds(deadline));
  if (!acquired(wait, kReaderSlots)) {
    DWORD error = ::GetLastError();
    if (wait == WAIT_FAILED) raise(path, error);
    return nullptr;
  }
  if (all) {
    lock->owned_.assign(slots, slots + kReaderSlots);
    lock->owned_.push_back(gate);
  } else {
    DWORD index = wait >= WAIT_ABANDONED_0 ? wait - WAIT_ABANDONED_0
                                           : wait - WAIT_OBJECT_0;
    // A reader lets the next one in as soon as it holds its slot.
    ::ReleaseMutex(gate);
    lock->owned_.assign(1, slots[index]);
  }
  return lock;
}

std::vector<std::string> commandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(narrow(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

std::string currentDirectory() { return narrow(currentDirectoryWide()); }

std::optional<std::string> environmentVariable(const char* name) {
  std::wstring wideName = widen(name);
  std::wstring value(256, L'\0');
  while (true) {
    ::SetLastError(ERROR_SUCCESS);
    DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(),
                                             static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return narrow(value);
    }
    value.resize(length);  // the size it needs, with the terminator
  }
}

std::string hostName() {
  DWORD size = 0;
  ::GetComputerNameExW(ComputerNameDnsHostname, nullptr, &size);
  if (size == 0) return "";
  std::wstring name(size, L'\0');
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name.data(), &size))
    return "";
  name.resize(size);
  return narrow(name);
}

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

void growHeapsInLargeSteps() {}

void freeAndReturnMemory(const std::function<void()>& release) { release(); }

unsigned processorCount() {
  DWORD_PTR process = 0, system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) &&
      process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  SYSTEM_INFO information;
  ::GetSystemInfo(&information);
  return information.dwNumberOfProcessors > 0
             ? static_cast<unsigned>(information.dwNumberOfProcessors)
             : 1;
}

std::string localDate() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  if (localtime_s(&parts, &now) != 0) return "";
  char buffer[32];
  size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &parts);
  return std::string(buffer, length);
}

namespace {

// Quotes one argument so that the child's command-line parser (the C
// runtime's, or CommandLineToArgvW) gives it back unchanged: backslashes are
// literal except before a double quote, where each one has to be doubled.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
  if (!argument.empty() &&
      argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    commandLine += argument;
    return;
  }
  commandLine += L'"';
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"')
      commandLine.append(backslashes * 2 + 1, L'\\');
    else
      commandLine.append(backslashes, L'\\');
    backslashes = 0;
    commandLine += c;
  }
  commandLine.append(backslashes * 2, L'\\');
  commandLine += L'"';
}

// The program's file, looked up in PATH only (not in the current directory,
// where a checkout could plant its own git.exe). A name without an extension
// gets ".exe".
std::wstring findProgram(const std::wstring& name) {
  std::wstring file = name;
  size_t lastSeparator = file.find_last_of(L"\\/");
  size_t dot = file.find_last_of(L'.');
  if (dot == std::wstring::npos ||
      (lastSeparator != std::wstring::npos && dot < lastSeparator))
    file += L".exe";
  auto isProgram = [](const std::wstring& candidate) {
    DWORD attributes = ::GetFileAttributesW(candidate.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  };
  if (lastSeparator != std::wstring::npos ||
      (file.size() > 1 && file[1] == L':'))
    return isProgram(file) ? file : L"";
  std::optional<std::string> path = environmentVariable("PATH");
  if (!path) return L"";
  std::wstring directories = widen(*path);
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(L';', start);
    if (end == std::wstring::npos) end = directories.size();
    std::wstring directory = directories.substr(start, end - start);
    start = end + 1;
    directory.erase(std::remove(directory.begin(), directory.end(), L'"'),
                    directory.end());
    if (directory.empty()) continue;
    if (!isSeparator(directory.back())) directory += L'\\';
    std::wstring candidate = directory + file;
    if (isProgram(candidate)) return candidate;
  }
  return L"";
}

}  // namespace

namespace {

// This process's environment block with `overrides` set on top. Names
// compare without regard to case, as Windows compares them.
std::wstring childEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::wstring> names;
  for (const auto& [name, value] : overrides) names.push_back(widen(name));
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    std::wstring_view variable(entry);
    // A leading "=" belongs to the name (the hidden "=C:" variables).
    std::wstring_view name =
        variable.substr(0, variable.find(L'=', variable.empty() ? 0 : 1));
    bool replaced = false;
    for (const std::wstring& overrideName : names)
      if (::CompareStringOrdinal(
              name.data(), static_cast<int>(name.size()), overrideName.c_str(),
              static_cast<int>(overrideName.size()), TRUE) == CSTR_EQUAL)
        replaced = true;
    if (replaced) continue;
    block += variable;
    block += L'\0';
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : overrides) {
    block += widen(name) + L"=" + widen(value);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

// Reads a pipe to its end on a thread of its own, so that a child that
// fills its standard error while standard output is read cannot stall.
struct PipeReader {
  HANDLE pipe;
  std::string text;
  static DWORD WINAPI run(void* self) {
    auto* reader = static_cast<PipeReader*>(self);
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(reader->pipe, buffer, sizeof buffer, &got, nullptr) &&
           got > 0)
      reader->text.append(buffer, got);
    return 0;
  }
};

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
  std::wstring program = findProgram(widen(arguments[0]));
  if (program.empty()) return result;
  std::wstring commandLine;
  for (const std::string& argument : arguments) {
    if (!commandLine.empty()) commandLine += L' ';
    appendQuoted(commandLine, widen(argument));
  }

  // Without separateErrors one pipe takes both streams, so the output keeps
  // the order in which the child wrote it.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) return result;
  Handle reader(readEnd);
  Handle writer(writeEnd);
  ::SetHandleInformation(reader.handle, HANDLE_FLAG_INHERIT, 0);
  HANDLE errorReadEnd = nullptr;
  HANDLE errorWriteEnd = nullptr;
  if (options.separateErrors &&
      !::CreatePipe(&errorReadEnd, &errorWriteEnd, &inheritable, 0))
    return result;
  Handle errorReader(errorReadEnd);
  Handle errorWriter(errorWriteEnd);
  if (options.separateErrors)
    ::SetHandleInformation(errorReader.handle, HANDLE_FLAG_INHERIT, 0);
  Handle input(::CreateFileW(L"NUL", GENERIC_READ, kShareAll, &inheritable,
                             OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.valid() ? input.handle : nullptr;
  startup.hStdOutput = writer.handle;
  startup.hStdError =
      options.separateErrors ? errorWriter.handle : writer.handle;
  PROCESS_INFORMATION process{};
  std::wstring directory = widen(options.workingDirectory);
  std::wstring environment;
  if (!options.environment.empty())
    environment = childEnvironment(options.environment);
  // No console of its own (CREATE_NO_WINDOW): nothing the child starts can
  // prompt on one.
  BOOL started = ::CreateProcessW(
      program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
      environment.empty() ? nullptr : environment.data(),
      directory.empty() ? nullptr : directory.c_str(), &startup, &process);
  writer.close();
  if (options.separateErrors) errorWriter.close();
  if (!started) return result;
  Handle child(process.hProcess);
  ::CloseHandle(process.hThread);

  PipeReader errors{errorReader.handle, {}};
  HANDLE errorThread = nullptr;
  if (options.separateErrors) {
    errorThread =
        ::CreateThread(nullptr, 0, &PipeReader::run, &errors, 0, nullptr);
    // Without a thread the child might stall on a full pipe: give up on
    // its errors rather than on the child.
    if (errorThread == nullptr) errorReader.close();
  }
  PipeReader output{reader.handle, {}};
  PipeReader::run(&output);
  result.output = std::move(output.text);
  if (errorThread != nullptr) {
    ::WaitForSingleObject(errorThread, INFINITE);
    ::CloseHandle(errorThread);
    result.errors = std::move(errors.text);
  }
  ::WaitForSingleObject(child.handle, INFINITE);
  DWORD status = 0;
  if (!::GetExitCodeProcess(child.handle, &status)) return result;
  result.started = true;
  result.status = static_cast<int>(status);
  return result;
}

std::string executablePath() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    DWORD length = ::GetModuleFileNameW(nullptr, path.data(),
                                        static_cast<DWORD>(path.size()));
    if (length == 0) return "";
    if (length < path.size()) {
      path.resize(length);
      return narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

size_t readStandardInput(char* buffer, size_t size) {
  HANDLE stream = ::GetStdHandle(STD_INPUT_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
    raise("standard input", ERROR_INVALID_HANDLE);
  // ReadFile hands over the bytes as they came: no CR-LF translation and no
  // end of input at a Ctrl-Z, which text-mode reading would impose.
  DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1 << 20));
  DWORD got = 0;
  if (!::ReadFile(stream, buffer, chunk, &got, nullptr)) {
    DWORD error = ::GetLastError();
    // The writing end of a pipe was closed: that is its end.
    if (error == ERROR_BROKEN_PIPE) return 0;
    raise("standard input", error);
  }
  return got;
}

std::string readAllStandardInput() {
  HANDLE stream = ::GetStdHandle(STD_INPUT_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
    raise("standard input", ERROR_INVALID_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(stream, &mode)) {
    // A console hands out UTF-16 whatever its code page is; a line that
    // starts with Ctrl+Z ends the input, as it does for Windows's own tools.
    std::wstring typed;
    wchar_t buffer[4096];
    while (true) {
      DWORD got = 0;
      if (!::ReadConsoleW(stream, buffer, 4096, &got, nullptr))
        raise("standard input", ::GetLastError());
      if (got == 0) break;
      typed.append(buffer, got);
      size_t end = typed.find(L"\x1a");
      if (end != std::wstring::npos && (end == 0 || typed[end - 1] == L'\n')) {
        typed.resize(end);
        break;
      }
    }
    return narrow(typed);
  }
  // Files and pipes give their bytes as they are.
  std::string text;
  char buffer[65536];
  while (size_t got = readStandardInput(buffer, sizeof buffer))
    text.append(buffer, got);
  return text;
}

void writeStandardOutput(std::string_view text) {
  writeToStream(STD_OUTPUT_HANDLE, text);
}

void writeStandardError(std::string_view text) {
  writeToStream(STD_ERROR_HANDLE, text);
}

}  // namespace vetkar::platform
