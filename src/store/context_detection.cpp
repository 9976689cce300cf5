/*
 * Gathers raw values from the environment, a .env file, the host name and git, brings them to
 * comparable forms and looks those up among the entities. detectContext runs the whole path: the
 * remote must be read before its repo key can be cut, and both before a project can be matched. A
 * value that is not found travels on as an empty string, for which the matchers return at once.
 * Paths are handled as text, with rootLength marking the part that ".." cannot remove.
 */
#include "store/context_detection.h"

#include <vector>

#include "core/names.h"
#include "core/text.h"
#include "platform/platform.h"

namespace vetkar {

namespace {

bool isSeparator(char c) { return c == '/' || c == platform::kPathSeparator; }

// Accepts lower case only, so the text has to be lowered first, as slugify does. Bytes outside
// ASCII count as neither letter nor digit.
bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Length of the root that makes a path absolute: "/" everywhere, and a drive
// such as "C:\" or a share such as "\\server\share\" where the system
// separator is a backslash. 0 for a relative path.
size_t rootLength(std::string_view path) {
  bool drives = platform::kPathSeparator == '\\';
  if (drives && path.size() >= 2 && isSeparator(path[0]) &&
      isSeparator(path[1])) {
    // A network path's root is \\server\share\.
    size_t server = path.find_first_of("/\\", 2);
    // For \\server\share\mem the separators are found at 8 and 14, which gives a root of 15
    // characters.
    size_t share = server == std::string_view::npos
                       ? server
                       : path.find_first_of("/\\", server + 1);
    if (share != std::string_view::npos) return share + 1;
  }
  // Tested after the share, which starts with a separator too and would otherwise get a root of 1.
  if (!path.empty() && isSeparator(path[0])) return 1;
  if (drives && path.size() >= 3 && path[1] == ':' && isSeparator(path[2]) &&
      ((path[0] >= 'a' && path[0] <= 'z') ||
       (path[0] >= 'A' && path[0] <= 'Z')))
    return 3;
  return 0;
}

}  // namespace

std::string envValueFromText(std::string_view text, std::string_view key) {
  LineReader lines(text);
  std::string_view line;
  while (lines.next(line)) {
    line = trim(line);
    // The second trim allows several blanks between "export" and the key.
    if (startsWith(line, "export ")) line = trim(line.substr(7));
    // The size test comes first so that line[key.size()] exists. The "=" must follow the key
    // directly, which keeps out longer names that begin with the key.
    if (line.size() <= key.size() || !startsWith(line, key) ||
        line[key.size()] != '=')
      continue;
    std::string_view value = trim(line.substr(key.size() + 1));
    // At least two characters, or a lone quote would count as both the opening and the closing
    // one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // The first matching line decides even when its value is empty; later ones are not looked at.
    return std::string(value);
  }
  return "";
}

std::string readEnvValue(const std::string& path, std::string_view key) {
  if (!platform::isFile(path)) return "";
  // The .env sits beside the data directory, in the user's own project,
  // where a link is the user's choice.
  return envValueFromText(platform::readFile(path, platform::FollowLinks::yes),
                          key);
}

std::string absoluteNormalPath(std::string_view path,
                               std::string_view currentDirectory) {
  std::string full;
  if (rootLength(path) > 0) {
    full = path;
  } else {
    full = currentDirectory;
    full += platform::kPathSeparator;
    full += path;
  }
  // Measured again on the joined text, whose root may have come from the current directory.
  size_t root = rootLength(full);
  // The parts are views into `full`, which must stay unchanged until `normal` has been built from
  // them.
  std::vector<std::string_view> parts;
  size_t start = root;
  // Each round takes one part and steps over its separator. A separator at the end leaves start
  // equal to the size, which yields one empty part that is dropped like those between doubled
  // separators.
  while (start <= full.size()) {
    size_t end = start;
    while (end < full.size() && !isSeparator(full[end])) ++end;
    std::string_view part = std::string_view(full).substr(start, end - start);
    if (part == "..") {
      // Above the root there is nothing to remove; a relative path (from a
      // relative current directory) keeps its leading "..".
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (root == 0)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normal = full.substr(0, root);
  // Only the root's last character is rewritten: where drives exist, "D:/" becomes "D:\", while
  // the separators inside a share's root stay as typed.
  if (root > 0) normal.back() = platform::kPathSeparator;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normal += platform::kPathSeparator;
    normal += parts[i];
  }
  // A relative path can cancel out entirely, as "a/.." does, and the directory itself is then
  // written ".".
  if (normal.empty()) normal = ".";
  return normal;
}

std::string envFileOf(std::string_view dataDir,
                      std::string_view currentDirectory) {
  std::string dir = absoluteNormalPath(dataDir, currentDirectory);
  size_t root = rootLength(dir);
  // For "/home/u/mem" `last` moves from 11 back to 8, just past the separator, and the parent is
  // the first 7 characters, "/home/u". For "/mem" it stops at the root, which is then the parent.
  size_t last = dir.size();
  while (last > root && !isSeparator(dir[last - 1])) --last;
  // The root contains itself; otherwise drop the last component and the
  // separator before it (but never the root's own separator).
  std::string parent = dir.substr(0, last > root ? last - 1 : root);
  // A relative directory of one component, such as "mem", lies in the current directory.
  if (parent.empty()) parent = ".";
  return platform::joinPath(parent, ".env");
}

std::string detectPerson(const std::string& dataDir,
                         const std::string& currentDirectory) {
  std::string person =
      platform::environmentVariable("MEMORY_PERSON").value_or("");
  if (!person.empty()) return person;
  return readEnvValue(envFileOf(dataDir, currentDirectory), "MEMORY_PERSON");
}

std::string slugify(std::string_view text) {
  std::string slug;
  // Set by a run of separators once the slug has begun, so a run at the start writes nothing and a
  // longer one still gives a single "-".
  bool dashPending = false;
  for (char c : lowerAscii(text)) {
    if (isLetterOrDigit(c)) {
      if (dashPending) slug += '-';
      dashPending = false;
      slug += c;
    } else if (!slug.empty()) {
      // Written only when another letter or digit follows, so a run at the
      // end leaves no "-".
      dashPending = true;
    }
  }
  return slug;
}

std::string machineFromHostName(std::string_view hostName) {
  // Without a dot find gives npos, and substr then takes the whole name.
  return slugify(hostName.substr(0, hostName.find('.')));
}

std::string detectMachine() {
  std::string machine =
      platform::environmentVariable("VETKAR_MACHINE").value_or("");
  // The variable is not cut at its first dot: "box.lan" gives box-lan here, but box as a host
  // name.
  if (!machine.empty()) return slugify(machine);
  return machineFromHostName(platform::hostName());
}

std::string detectRemote(const std::string& currentDirectory) {
  platform::ChildResult git = platform::runProgram(
      {"git", "remote", "get-url", "origin"}, currentDirectory);
  if (!git.started || git.status != 0) return "";
  return std::string(trim(git.output));
}

std::string normalizeRemote(std::string_view url) {
  std::string lowered = lowerAscii(trim(url));
  std::string_view text = lowered;
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  // The slashes go first, so that "tool.git/" also loses its ".git".
  if (endsWith(text, ".git")) text.remove_suffix(4);
  return std::string(text);
}

std::string repoKeyOf(std::string_view remote) {
  std::string normal = normalizeRemote(remote);
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= normal.size()) {
    size_t end = normal.find_first_of("/:", start);
    if (end == std::string::npos) end = normal.size();
    if (end > start)
      pieces.push_back(std::string_view(normal).substr(start, end - start));
    start = end + 1;
  }
  if (pieces.size() < 2) return "";
  return std::string(pieces[pieces.size() - 2]) + "/" +
         std::string(pieces.back());
}

std::string matchEntity(const Store& store, std::string_view type,
                        std::string_view value) {
  if (value.empty()) return "";
  std::string slug = slugify(value);
  const Entity* byId = store.entities.find(slug);
  // When the id belongs to another type or to a tombstone, the search goes on with the aliases
  // instead of ending here.
  if (byId != nullptr && byId->type == type && !isTombstone(*byId)) return slug;
  for (const Entity& entity : store.entities) {
    if (entity.type != type || isTombstone(entity)) continue;
    for (const std::string& alias : entity.aliases) {
      // Compares the value as given, not its slug: an alias "Al Smith" is found by "al smith" but
      // not by "al-smith".
      if (equalIgnoringAsciiCase(alias, value)) return entity.id;
    }
  }
  return "";
}

std::string matchProject(const Store& store, std::string_view remote,
                         std::string_view repoKey) {
  if (remote.empty()) return "";
  std::string normal = normalizeRemote(remote);
  for (const Entity& entity : store.entities) {
    if (entity.type != kProjectType || isTombstone(entity)) continue;
    for (const std::string& alias : entity.aliases) {
      std::string candidate = normalizeRemote(alias);
      // The key is compared as it stands, so it must be in the lower-case form repoKeyOf gives. An
      // empty key is left out because an alias such as "/" normalises to an empty string and would
      // equal it. Both tests are made on each alias in turn, so an earlier project matching by key
      // wins over a later one matching by the full remote.
      if (candidate == normal || (!repoKey.empty() && candidate == repoKey))
        return entity.id;
    }
  }
  return "";
}

Context detectContext(const Store& store, const std::string& currentDirectory) {
  Context context;
  context.person = detectPerson(store.dir, currentDirectory);
  context.machine = detectMachine();
  context.remote = detectRemote(currentDirectory);
  context.repoKey = repoKeyOf(context.remote);
  context.personId = matchEntity(store, kPersonType, context.person);
  // The machine is already a slug, so apart from case an alias has to be written in slug form to
  // match it.
  context.machineId = matchEntity(store, kMachineType, context.machine);
  context.projectId = matchProject(store, context.remote, context.repoKey);
  return context;
}

}  // namespace vetkar
