#include "sync/git_setup.h"

#include <algorithm>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/store.h"
#include "sync/git.h"

namespace vetkar {

namespace {

// The merge driver of each data file, and no whitespace complaint about the
// "aliases: " line, which ends in a space for an entity without aliases.
constexpr char kGitAttributes[] =
    "/relations.tsv merge=vetkar-relations\n"
    "/entities/*.md merge=vetkar-entity whitespace=-blank-at-eol\n";

constexpr char kGitIgnore[] = "*.tmp\n*.old\n";

// The file's lines with `required` added where missing. A line for one of
// the same paths that names a vetkar driver is an older version of ours and
// gives way. Returns whether anything changed.
bool complete(std::string& text, std::string_view required) {
  std::vector<std::string_view> wanted = split(trim(required), '\n');
  auto patternOf = [](std::string_view line) {
    line = trim(line);
    return line.substr(0, line.find_first_of(" \t"));
  };
  std::vector<std::string_view> lines = splitLines(text);
  // The empty piece after the text's last break (or of an empty text).
  if (lines.back().empty()) lines.pop_back();
  std::string updated;
  std::vector<std::string_view> kept;
  for (std::string_view line : lines) {
    bool stale = false;
    for (std::string_view want : wanted)
      if (line != want && patternOf(line) == patternOf(want) &&
          line.find("merge=vetkar-") != std::string_view::npos)
        stale = true;
    if (stale) continue;
    kept.push_back(line);
    updated += std::string(line) + "\n";
  }
  for (std::string_view want : wanted)
    if (std::find(kept.begin(), kept.end(), want) == kept.end())
      updated += std::string(want) + "\n";
  if (updated == text) return false;
  text = std::move(updated);
  return true;
}

std::string updateFile(const std::string& dir, const std::string& name,
                       std::string_view required) {
  std::string path = platform::joinPath(dir, name);
  std::string text = platform::isFile(path) ? platform::readFile(path) : "";
  if (!complete(text, required)) return name + ": up to date";
  writeFileAtomic(path, text);
  return name + ": written";
}

// The command line git runs for a driver: the program quoted for git's
// shell, then its arguments.
std::string driverCommand(const std::string& program, const std::string& kind) {
  // git hands the command to a POSIX shell, on Windows too, which reads a
  // path with "/" best.
  std::string path = program;
  if (platform::kPathSeparator == '\\')
    std::replace(path.begin(), path.end(), '\\', '/');
  std::string quoted = "'";
  for (char c : path)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return quoted + " merge-driver " + kind + " %O %A %B %P";
}

}  // namespace

std::string gitSetup(const std::string& dir, const std::string& program) {
  GitResult inside = runGit(dir, {"rev-parse", "--is-inside-work-tree"});
  if (inside.status != 0 || trim(inside.output) != "true")
    fail("not inside a git work tree: " + dir + " (run git init first)");
  if (program.empty()) fail("cannot tell where this vetkar program is");

  std::vector<std::string> lines;
  lines.push_back(updateFile(dir, ".gitattributes", kGitAttributes));
  lines.push_back(updateFile(dir, ".gitignore", kGitIgnore));
  for (const char* kind : {"relations", "entity"}) {
    std::string key = std::string("merge.vetkar-") + kind;
    std::string command = driverCommand(program, kind);
    gitOutput(dir, {"config", "--local", key + ".name",
                    std::string("vetkar ") + kind + " merge"});
    gitOutput(dir, {"config", "--local", key + ".driver", command});
    lines.push_back(key + ".driver: " + command);
  }
  return join(lines, "\n");
}

}  // namespace vetkar
