/*
 * Checks the path, slug and remote rules with tables of inputs and expected strings, and the
 * matchers against small stores built in memory by entity and storeOf. Each loop adds its input to
 * the failure message, since one EXPECT line serves the whole table. One test writes real files in
 * a temporary directory. The functions that ask the environment, the host name or git are not
 * called; the pure functions that work on their results are tested instead.
 */
#include "store/context_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/platform.h"

namespace vetkar {
namespace {

// The paths below are written with "/"; Windows builds them with its own
// separator.
std::string withSlashes(std::string path) {
  // Where the separator is "/" already, this changes nothing.
  std::replace(path.begin(), path.end(), platform::kPathSeparator, '/');
  return path;
}

// Shared by the slug and remote tests, whose functions take one string and give one back.
struct TextCase {
  const char* input;
  const char* expected;
};

// In the second case a blank follows the key on the first line, so that line is passed over and
// the next gives "bob" after trimming. Quotes are removed only as a matching outer pair: a lone
// one and a mixed pair stay, and so do quotes inside. The case with a single "\r" relies on
// LineReader ending a line there.
TEST(EnvValue, ReadsTheFirstMatchingLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"MEMORY_PERSON=alice", "alice"},
      {"  MEMORY_PERSON =alice\nMEMORY_PERSON= bob ", "bob"},
      {"export MEMORY_PERSON=\"Alice Smith\"", "Alice Smith"},
      {"export   MEMORY_PERSON='Alice Smith'  ", "Alice Smith"},
      {"MEMORY_PERSON=\"Alice'", "\"Alice'"},
      {"MEMORY_PERSON='", "'"},
      {"MEMORY_PERSON=\"\"", ""},
      {"MEMORY_PERSON=\"a\"b\"", "a\"b"},
      {"MEMORY_PERSON=a=b # not a comment", "a=b # not a comment"},
      {"MEMORY_PERSON=first\r\nMEMORY_PERSON=second", "first"},
      {"MEMORY_PERSON=\nMEMORY_PERSON=later", ""},
      {"# MEMORY_PERSON=commented\nMEMORY_PERSON=real", "real"},
      {"memory_person=lower\nMEMORY_PERSONA=longer\nMEMORY_PERSON", ""},
      {"OTHER=x\rMEMORY_PERSON=after-cr", "after-cr"},
      {"Export MEMORY_PERSON=x\nexportMEMORY_PERSON=y", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(envValueFromText(c.text, "MEMORY_PERSON"), c.expected)
        << "text: " << c.text;
  }
}

TEST(EnvValue, MissingFileGivesNothing) {
  namespace fs = std::filesystem;
  // The random number keeps test runs that share the temporary directory apart.
  fs::path dir = fs::temp_directory_path() /
                 ("vetkar-env-test-" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  // Creates the test directory and, inside it, a directory with a file-like name; ".env" itself
  // does not exist yet.
  fs::create_directories(dir / "sub.env");
  EXPECT_EQ(readEnvValue((dir / ".env").string(), "K"), "");
  // A directory of that name is not a file either.
  EXPECT_EQ(readEnvValue((dir / "sub.env").string(), "K"), "");
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // the next line reads it.
  std::ofstream(dir / ".env") << "K=v\n";
  EXPECT_EQ(readEnvValue((dir / ".env").string(), "K"), "v");
  // A failed EXPECT does not end the test, so the directory is removed in that case too.
  fs::remove_all(dir);
}

// From /home/u, "../../../../mem" uses its first two ".." on u and home; the other two find
// nothing left and are dropped, which gives "/mem".
TEST(Paths, AbsoluteNormalPath) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"mem", "/home/u/mem"},
      {"./mem/", "/home/u/mem"},
      {"a//b///mem", "/home/u/a/b/mem"},
      {"../mem", "/home/mem"},
      {"x/../../y/./mem", "/home/y/mem"},
      {"../../../../mem", "/mem"},
      {".", "/home/u"},
      {"/srv//data/./mem/..", "/srv/data"},
      {"/", "/"},
      {"//", "/"},
      {"/..", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withSlashes(absoluteNormalPath(c.path, "/home/u")), c.expected)
        << "path: " << c.path;
  }
  // Joining to the root puts two separators in a row, and the empty part between them must not
  // show in the result.
  EXPECT_EQ(withSlashes(absoluteNormalPath("mem", "/")), "/mem");
}

#ifdef _WIN32
TEST(Paths, WindowsDrivesSharesAndBothSeparators) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"mem", "C:\\Users\\u\\mem"},
      {"deep\\new/mem\\", "C:\\Users\\u\\deep\\new\\mem"},
      {"..\\..\\..\\mem", "C:\\mem"},
      {"D:/data\\.\\mem", "D:\\data\\mem"},
      {"\\\\server\\share\\mem\\..\\..", "\\\\server\\share\\"},
      // The root keeps the separators it was typed with.
      {"//server/share/x/mem", "//server/share\\x\\mem"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(absoluteNormalPath(c.path, "C:\\Users\\u"), c.expected)
        << "path: " << c.path;
  }
  // joinPath adds a "/" after a parent without a closing separator. The share's root in the next
  // check ends with one, so nothing is added there.
  EXPECT_EQ(envFileOf("deep\\mem", "C:\\Users\\u"), "C:\\Users\\u\\deep/.env");
  EXPECT_EQ(envFileOf("\\\\server\\share\\mem", "C:\\"),
            "\\\\server\\share\\.env");
}
#endif

// The data directory is normalised before its last component is dropped: "a/b/../mem" is first
// /home/u/a/mem, and ".." is /home, whose parent is the root. The root has no parent and keeps its
// .env inside itself.
TEST(Paths, EnvFileSitsBesideTheDataDirectory) {
  EXPECT_EQ(withSlashes(envFileOf("mem", "/home/u")), "/home/u/.env");
  EXPECT_EQ(withSlashes(envFileOf("mem/", "/home/u")), "/home/u/.env");
  EXPECT_EQ(withSlashes(envFileOf("a/b/../mem", "/home/u")), "/home/u/a/.env");
  EXPECT_EQ(withSlashes(envFileOf("..", "/home/u")), "/.env");
  EXPECT_EQ(withSlashes(envFileOf("/mem", "/home/u")), "/.env");
  EXPECT_EQ(withSlashes(envFileOf("/", "/home/u")), "/.env");
}

// Leading and trailing runs vanish, and a run inside gives one "-" whatever its length, as with
// the two underscores or the two bytes of the accented letter.
TEST(Slugs, Slugify) {
  const TextCase cases[] = {
      {"My Laptop (2)", "my-laptop-2"},
      {"  --Build__Box--  ", "build-box"},
      {"alice", "alice"},
      {"Alice Smith", "alice-smith"},
      {"a\xc3\xa9z", "a-z"},  // non-ASCII bytes are separators
      {"x1-2", "x1-2"},
      {"(!)", ""},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(slugify(c.input), c.expected) << "input: " << c.input;
  }
}

// A name that starts with a dot has an empty first label, and so an empty slug.
TEST(Slugs, MachineUsesTheFirstLabelOfTheHostName) {
  const TextCase cases[] = {
      {"Build-Box.example.com", "build-box"},
      {"buildbox", "buildbox"},
      {"My Host.local", "my-host"},
      {".hidden", ""},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(machineFromHostName(c.input), c.expected) << "input: " << c.input;
  }
}

// "tool.GIT" shows that lowering comes before the suffix is looked for, and "tool.git/" that the
// slashes do. Only one ".git" is taken off, so a doubled one leaves the other.
TEST(Remotes, NormalizeRemote) {
  const TextCase cases[] = {
      {"  https://GitHub.com/Owner/Tool.git \n",
       "https://github.com/owner/tool"},
      {"git@github.com:owner/tool.git/", "git@github.com:owner/tool"},
      {"//owner/tool//", "owner/tool"},
      {"owner/tool.git.git", "owner/tool.git"},
      {"tool.GIT", "tool"},
      {".git", ""},
      {"///", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(normalizeRemote(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(Remotes, RepoKeyOf) {
  const TextCase cases[] = {
      {"git@github.com:Owner/Tool.git", "owner/tool"},
      {"https://github.com/owner/tool", "owner/tool"},
      {"ssh://git@GITHUB.COM:22/owner/tool.git/", "owner/tool"},
      {"https://host/group/sub/tool/", "sub/tool"},
      {"owner/tool", "owner/tool"},
      {"host:tool", "host/tool"},
      {"/srv/git/tool.git", "git/tool"},
      {"tool", ""},
      {"https:///", ""},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(repoKeyOf(c.input), c.expected) << "input: " << c.input;
  }
}

// Builds an entity with only the fields the matchers need. A redirect that is not empty makes it a
// tombstone in the tests below.
Entity entity(std::string id, std::string type,
              std::vector<std::string> aliases = {},
              std::string redirect = "") {
  Entity e;
  // Copied rather than moved, because the label and the file name take the same text afterwards.
  e.id = id;
  e.type = std::move(type);
  e.label = id;
  e.file = id;
  e.aliases = std::move(aliases);
  e.redirect = std::move(redirect);
  return e;
}

// Takes the list by value, so its entities can be moved into the store without touching the
// caller's.
Store storeOf(std::vector<Entity> entities) {
  Store store;
  for (Entity& e : entities) store.entities.put(std::move(e));
  return store;
}

// For a person "al", the id al belongs to a machine and the alias "Al" to a tombstone, so the
// search goes on to alf and its alias "AL". "Alice Smith" is also an alias of the tombstone, but
// its slug is the id of a live person and is tried first.
TEST(Matching, MatchEntity) {
  Store store = storeOf({
      entity("old-alice", "person", {"Alice Smith", "Al"}, "alice-smith"),
      entity("alice-smith", "person", {"ally"}),
      entity("bob", "concept", {"Robert"}),
      entity("robert", "person", {"Bob", "robert"}),
      entity("carol", "person", {}, "robert"),
      entity("al", "machine"),
      entity("alf", "person", {"AL"}),
  });
  struct Case {
    const char* type;
    const char* value;
    const char* expected;
  };
  const Case cases[] = {
      {"person", "Alice Smith", "alice-smith"},  // by slug of the value
      {"person", "ALLY", "alice-smith"},         // alias, any ASCII case
      {"person", "bob", "robert"},  // the id bob is a concept; alias wins
      {"person", "Robert", "robert"},
      {"person", "carol", ""},  // a tombstone's id is never chosen
      {"person", "al", "alf"},  // a tombstone's alias neither
      {"machine", "AL", "al"},  // the slug, with its type
      {"person", "all", ""},    // whole aliases only
      {"person", "ally ", ""},  // the raw value, not its slug
      {"Person", "ally", ""},   // the type compares exactly
      {"person", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchEntity(store, c.type, c.value), c.expected)
        << c.type << " " << c.value;
  }
}

TEST(Matching, MatchProjectByRemoteOrOwnerAndRepository) {
  Store store = storeOf({
      entity("gone", "project", {"owner/tool"}, "tool"),
      entity("notes", "concept", {"owner/tool"}),
      entity("other", "project", {"https://example.org/x/other"}),
      entity("tool", "project", {"git@GitHub.com:Owner/Tool.git"}),
      entity("tool-fork", "project", {"OWNER/TOOL/"}),
  });
  struct Case {
    const char* remote;
    const char* expected;
  };
  const Case cases[] = {
      {"git@github.com:owner/tool", "tool"},  // tool-fork matches too, later
      {"https://example.org/owner/tool.git", "tool-fork"},
      {"https://EXAMPLE.org/x/other/", "other"},
      {"https://example.org/y/other", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The key comes from the same remote, as in detectContext.
    EXPECT_EQ(matchProject(store, c.remote, repoKeyOf(c.remote)), c.expected)
        << c.remote;
  }
  // A project is matched by its aliases, never by its id.
  EXPECT_EQ(matchProject(store, "tool", repoKeyOf("tool")), "");
}

}  // namespace
}  // namespace vetkar
