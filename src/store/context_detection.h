#pragma once

// Who runs vetkar, on which machine and in which project, worked out from the
// environment, a .env file, the host name and the git remote of the current
// directory, then matched against the entities. Nothing here fails because a
// value cannot be found: it is empty, and an empty value matches no entity.
// It sits below the commands because several of them need it: the context
// command shows it, prefs selects by it and a new machine records its host.
//
// The functions taking only strings (or a Store) are pure; readEnvValue,
// detectPerson, detectMachine, detectRemote and detectContext also read the
// environment, files or a child process.

#include <string>
#include <string_view>

#include "core/model.h"

namespace vetkar {

struct Context {
  std::string person;   // as found
  std::string machine;  // slug form
  std::string remote;   // git's origin URL, trimmed
  std::string repoKey;  // "owner/repo" of the remote, or ""
  std::string personId;
  std::string machineId;
  std::string projectId;
};

// The value of `key` in the text of a .env file: the first line (trimmed, an
// "export " prefix dropped) that starts with key + "=" gives the trimmed rest,
// less one pair of matching outer quotes. "" when no line matches.
std::string envValueFromText(std::string_view text, std::string_view key);

// envValueFromText of the file; "" when no regular file is at the path.
// Raises IoError when the file exists but cannot be read.
std::string readEnvValue(const std::string& path, std::string_view key);

// `path` made absolute against `currentDirectory` (when it is not already),
// with "." and ".." resolved and repeated separators collapsed. Pure string
// work: symbolic links are not followed.
std::string absoluteNormalPath(std::string_view path,
                               std::string_view currentDirectory);

// The .env file of a data directory: the one in the directory containing it.
std::string envFileOf(std::string_view dataDir,
                      std::string_view currentDirectory);

// MEMORY_PERSON when set and not empty, else MEMORY_PERSON from envFileOf.
std::string detectPerson(const std::string& dataDir,
                         const std::string& currentDirectory);

// Lower-cased letters and digits, each run of other bytes after one of them
// turned into a single "-", no "-" at the end. "My Laptop (2)" -> my-laptop-2.
std::string slugify(std::string_view text);

// The slug of the host name's first label: "Build-Box.example.com" ->
// build-box.
std::string machineFromHostName(std::string_view hostName);

// VETKAR_MACHINE in slug form when set and not empty, else
// machineFromHostName of the computer's name ("" when it cannot be read).
std::string detectMachine();

// The trimmed output of `git remote get-url origin` run in the directory, or
// "" when git is missing or fails (not a checkout, no origin).
std::string detectRemote(const std::string& currentDirectory);

// Trimmed, lower-cased, "/" removed at both ends, then one trailing ".git"
// removed, so that spellings of one remote compare equal.
std::string normalizeRemote(std::string_view url);

// The last two pieces of the normalised remote split at "/" and ":" (empty
// pieces dropped), joined with "/"; "" when fewer than two remain. Both
// user@host:owner/repo and scheme://host/owner/repo give owner/repo.
std::string repoKeyOf(std::string_view remote);

// The id of the live entity of `type` that `value` names: the entity whose id
// is slugify(value), else the first (in Store order) with an alias equal to
// the value without regard to ASCII case. "" for no match or an empty value.
std::string matchEntity(const Store& store, std::string_view type,
                        std::string_view value);

// The first live project (in Store order) with an alias whose normalised form
// equals the normalised remote or the repo key. "" for an empty remote.
std::string matchProject(const Store& store, std::string_view remote,
                         std::string_view repoKey);

// Detects all seven values; the current directory is where git runs and what
// a relative data directory is resolved against.
Context detectContext(const Store& store, const std::string& currentDirectory);

}  // namespace vetkar
