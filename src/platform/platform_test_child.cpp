// A child for the platform tests: `child <status> [args...]` prints "out" on
// standard output and "err" on standard error, then its current directory and
// every further argument in brackets, one per line, and exits with <status>.
// It reads its arguments the way vetkar does, so what it prints is what
// vetkar would have seen.
//
// `child env <name>` prints the variable's value in brackets, or "unset".
// `child flood` writes a megabyte to standard error, then "out" to standard
// output.
// `child stream <bytes>` writes that many bytes of streamTestText in one
// call to standard output.
//
// `child hold shared|exclusive <dir>` stands in for another vetkar process
// in the transcripts: it takes the data directory's lock, prints "held" and
// keeps the lock until it is killed.
//
// `child hold-file none|read <path>` (Windows only) opens the file as
// another program may: sharing it with nobody, as a spreadsheet does, or
// letting others only read it, as many a viewer does. It prints "held" and
// keeps the file open until it is killed.

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_test_stream.h"

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
  using namespace vetkar;
  std::vector<std::string> arguments =
      platform::commandLineArguments(argc, argv);
  if (arguments.size() == 3 && arguments[0] == "hold") {
    auto mode = arguments[1] == "exclusive" ? platform::LockMode::exclusive
                                            : platform::LockMode::shared;
    auto lock = platform::lockDirectory(
        arguments[2], platform::joinPath(arguments[2], "entities"), mode,
        10000);
    if (!lock) return 1;
    platform::writeStandardOutput("held\n");
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
  }
#ifdef _WIN32
  if (arguments.size() == 3 && arguments[0] == "hold-file") {
    DWORD share = arguments[1] == "read" ? FILE_SHARE_READ : 0;
    int size =
        ::MultiByteToWideChar(CP_UTF8, 0, arguments[2].c_str(), -1, nullptr, 0);
    std::wstring path(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, arguments[2].c_str(), -1, path.data(),
                          size);
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    platform::writeStandardOutput("held\n");
    while (true) std::this_thread::sleep_for(std::chrono::hours(1));
  }
#endif
  if (arguments.size() == 2 && arguments[0] == "env") {
    std::optional<std::string> value =
        platform::environmentVariable(arguments[1].c_str());
    platform::writeStandardOutput(value ? "[" + *value + "]\n" : "unset\n");
    return 0;
  }
  if (arguments.size() == 2 && arguments[0] == "stream") {
    platform::writeStandardOutput(
        platform::streamTestText(std::stoul(arguments[1])));
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "flood") {
    platform::writeStandardError(std::string(1 << 20, 'e'));
    platform::writeStandardOutput("out\n");
    return 0;
  }
  platform::writeStandardOutput("out\n");
  platform::writeStandardError("err\n");
  std::string report = "dir:" + platform::currentDirectory() + "\n";
  for (size_t i = 1; i < arguments.size(); ++i)
    report += "[" + arguments[i] + "]\n";
  platform::writeStandardOutput(report);
  return arguments.empty() ? 2 : std::stoi(arguments[0]);
}
