// One whole command over a data directory made from the input.
//
// Input format: the first line is the command line, words separated by
// spaces. Each later line "=== <name>" starts a file that holds everything
// up to the next such line; "=== <name>/" makes a directory instead, and
// "=== <name> -> <other name>" a symlink. Names are schema.md,
// relations.tsv, entities and entities/<file name>, each with anything
// appended (so "relations.tsv.tmp" is a name too); others are skipped, so
// that nothing can point outside the scratch directory. Without a schema.md
// the default one is written.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/run.h"
#include "core/error.h"
#include "core/model.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/schema.h"
#include "store/store.h"
#include "targets.h"

namespace vetkar::fuzz {

namespace {

namespace fs = std::filesystem;

struct Layout {
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  std::vector<std::string> directories;
  std::vector<std::pair<std::string, std::string>> symlinks;  // name, target
};

bool isAcceptedName(std::string_view name) {
  if (name.empty() || name.size() > 200 ||
      name.find('\0') != std::string_view::npos)
    return false;
  for (std::string_view top : {"schema.md", "relations.tsv", "entities"}) {
    if (!startsWith(name, top)) continue;
    std::string_view rest = name.substr(top.size());
    if (top != "entities") return rest.find('/') == std::string_view::npos;
    if (rest.empty()) return true;
    if (rest.front() != '/') return rest.find('/') == std::string_view::npos;
    rest.remove_prefix(1);
    return !rest.empty() && rest != "." && rest != ".." &&
           rest.find('/') == std::string_view::npos;
  }
  return false;
}

Layout decode(std::string_view input) {
  Layout layout;
  size_t end = input.find('\n');
  std::string_view commandLine = input.substr(0, end);
  for (std::string_view word : split(commandLine, ' '))
    if (!word.empty()) layout.arguments.emplace_back(word);
  std::string_view rest = end == std::string_view::npos ? std::string_view()
                                                        : input.substr(end + 1);

  constexpr std::string_view kHeader = "=== ";
  std::string_view name;
  bool inFile = false;
  auto finish = [&](std::string_view content) {
    if (!inFile) return;
    size_t arrow = name.find(" -> ");
    if (arrow != std::string_view::npos) {
      std::string_view target = name.substr(arrow + 4);
      name = name.substr(0, arrow);
      if (isAcceptedName(name) && isAcceptedName(target))
        layout.symlinks.emplace_back(std::string(name), std::string(target));
    } else if (!name.empty() && name.back() == '/') {
      name.remove_suffix(1);
      if (isAcceptedName(name)) layout.directories.emplace_back(name);
    } else if (isAcceptedName(name)) {
      layout.files.emplace_back(std::string(name), std::string(content));
    }
  };
  while (true) {
    // A header stands at the start of the text or right after a "\n", which
    // belongs to the header rather than to the file before it.
    size_t header = startsWith(rest, kHeader) ? 0 : rest.find("\n=== ");
    if (header == std::string_view::npos) {
      finish(rest);
      break;
    }
    finish(rest.substr(0, header));
    size_t nameStart = header + (header == 0 ? 0 : 1) + kHeader.size();
    size_t nameEnd = rest.find('\n', nameStart);
    name = rest.substr(nameStart, nameEnd == std::string_view::npos
                                      ? std::string_view::npos
                                      : nameEnd - nameStart);
    inFile = true;
    rest = nameEnd == std::string_view::npos ? std::string_view()
                                             : rest.substr(nameEnd + 1);
    if (nameEnd == std::string_view::npos) {
      finish("");
      break;
    }
  }
  return layout;
}

// Every path under `root` with its content ("/" for a directory, "@" and
// the target for a symlink).
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    std::string name = fs::relative(it->path(), root).string();
    if (it->is_symlink()) {
      files[name] = "@" + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      files[name] = "/";
    } else {
      std::ifstream in(it->path(), std::ios::binary);
      files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

bool loads(const std::string& dir) {
  try {
    loadStore(dir);
    return true;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// From the command table, so that a new writer needs no list kept here: a
// row that takes the exclusive lock, or one that takes the lock itself
// around what it touches (init).
bool mayWrite(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  const CommandRow* row = findCommand(arguments[0]);
  return row != nullptr && (row->access == Access::dataDir ||
                            needsExclusiveLock(*row, arguments));
}

const fs::path& workDirectory() {
  static const fs::path root = [] {
    fs::path path = fs::temp_directory_path() /
                    ("vetkar-fuzz-" + std::to_string(platform::processId()));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
  }();
  return root;
}

}  // namespace

void commandTarget(std::string_view input) {
  Layout layout = decode(input);
  const fs::path dir = workDirectory() / "mem";
  fs::remove_all(dir);
  fs::create_directory(dir);
  bool hasSchema = false;
  for (const std::string& name : layout.directories)
    fs::create_directories(dir / name);
  for (const auto& [name, content] : layout.files) {
    hasSchema = hasSchema || name == "schema.md";
    std::error_code error;
    fs::create_directories((dir / name).parent_path(), error);
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  for (const auto& [name, target] : layout.symlinks) {
    std::error_code error;
    fs::create_directories((dir / name).parent_path(), error);
    fs::create_symlink(target, dir / name, error);
  }
  if (!hasSchema && !fs::exists(dir / "schema.md") &&
      !fs::is_symlink(dir / "schema.md"))
    std::ofstream(dir / "schema.md", std::ios::binary) << defaultSchema();

  std::map<std::string, std::string> before = snapshot(dir);
  bool loadedBefore = loads(dir.string());
  bool refused = false;
  bool ioFailed = false;
  RunResult result;
  try {
    run(dir.string(), layout.arguments, workDirectory().string(), result);
  } catch (const VetkarError&) {
    refused = true;
  } catch (const IoError&) {
    ioFailed = true;
  }
  std::map<std::string, std::string> after = snapshot(dir);

  std::string command = layout.arguments.empty() ? "" : layout.arguments[0];
  // A refused init keeps the folders it made before it saw schema.md.
  if (refused && command == "init" && !before.contains("entities") &&
      after.contains("entities") && after["entities"] == "/")
    after.erase("entities");
  if (refused && after != before)
    broken("a refused " + command + " changed files");
  if (!mayWrite(layout.arguments) && after != before)
    broken("read-only command " + command + " changed files");
  if (loadedBefore && !loads(dir.string()))
    broken(command + " left a directory that does not load");
  if (!ioFailed) {
    for (const auto& entry : after)
      if (endsWith(entry.first, ".tmp") && !before.contains(entry.first))
        broken(command + " left a temporary file: " + entry.first);
  }
}

}  // namespace vetkar::fuzz
