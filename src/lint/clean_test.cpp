#include "lint/clean.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/error.h"
#include "core/relation_text.h"
#include "core/testing.h"
#include "core/text.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/schema.h"
#include "store/store.h"

namespace vetkar {
namespace {

namespace fs = std::filesystem;

// The clean-up written the slow and obvious way: every pair compared, every
// judgement a fresh search over a copy of the list, every tombstone pass
// restarted from the first entity. The fast version must agree with it.
bool linkSamePair(const Relation& a, const Relation& b) {
  return (a.subject == b.subject && a.object == b.object) ||
         (a.subject == b.object && a.object == b.subject);
}

std::string slowClean(Store& store) {
  requireNoMalformedLines(store);
  std::vector<std::string> lines;
  std::vector<Relation> working = store.relations;

  std::vector<bool> marked(working.size(), false);
  for (size_t i = 0; i < working.size(); ++i) {
    if (working[i].verb != "relates-to") continue;
    for (const Relation& other : working)
      if (other.verb != "relates-to" && linkSamePair(working[i], other))
        marked[i] = true;
  }
  for (size_t i = 0; i < working.size(); ++i) {
    if (!marked[i]) continue;
    const Relation& r = working[i];
    size_t t = working.size();
    for (size_t k = 0; k < working.size(); ++k) {
      if (working[k].verb == "relates-to" || !linkSamePair(r, working[k]))
        continue;
      if (t == working.size() || compareRelations(working[k], working[t]) < 0)
        t = k;
    }
    std::string line = "removed relation " + r.subject + " " + r.verb + " " +
                       r.object + noteSuffix(r.note) +
                       " (pair already linked by a typed verb)";
    if (!r.note.empty()) {
      Relation& typed = working[t];
      typed.note = typed.note.empty() ? r.note : typed.note + " | " + r.note;
      line += "; note appended to " + typed.subject + " " + typed.verb + " " +
              typed.object;
    }
    lines.push_back(line);
  }
  std::vector<Relation> kept;
  for (size_t i = 0; i < working.size(); ++i)
    if (!marked[i]) kept.push_back(working[i]);
  working = kept;

  size_t j = 0;
  while (j < working.size()) {
    const Relation r = working[j];
    if (r.verb != "part-of") {
      ++j;
      continue;
    }
    std::vector<Relation> rest = working;
    rest.erase(rest.begin() + static_cast<long>(j));
    if (testing::literalReaches(rest, "part-of", r.subject, r.object)) {
      lines.push_back("removed relation " + r.subject + " " + r.verb + " " +
                      r.object + noteSuffix(r.note) +
                      " (implied by a part-of chain)");
      working = rest;
    } else {
      ++j;
    }
  }

  if (working != store.relations) {
    requireNoDroppedNote(working);
    store.relations = working;
    saveRelations(store);
  }

  while (true) {
    const Entity* chosen = nullptr;
    for (const Entity& e : store.entities) {
      if (!isTombstone(e)) continue;
      bool referenced = false;
      for (const Relation& r : store.relations)
        if (r.subject == e.id || r.object == e.id) referenced = true;
      for (const Entity& other : store.entities)
        if (other.redirect == e.id) referenced = true;
      if (!referenced) {
        chosen = &e;
        break;
      }
    }
    if (chosen == nullptr) break;
    // Always the file it was read from: a file named after its id belongs
    // to another entity or is a losing duplicate.
    fs::remove(fs::path(store.dir) / "entities" /
               (std::string(fileStem(*chosen)) + ".md"));
    lines.push_back("removed tombstone entities/" +
                    std::string(fileStem(*chosen)) + ".md (merged into " +
                    chosen->redirect + ", unreferenced)");
    std::string id = chosen->id;
    store.entities.erase(id);
  }
  if (lines.empty()) return "nothing to clean";
  return join(lines, "\n");
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CleanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ =
        fs::temp_directory_path() /
        ("vetkar-clean-test-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A data directory under the test's root with the default schema.
  std::string makeDir(const std::string& name) {
    fs::path dir = root_ / name;
    fs::create_directories(dir / "entities");
    write(dir / "schema.md", std::string(defaultSchema()));
    return dir.string();
  }
  // One relations.tsv cleaned by lint --clean and by the literal pass, each
  // in a directory of its own.
  struct BothWays {
    std::string fastDir, slowDir;
    Store fast, slow;
    std::string fastText, slowText;
  };
  BothWays cleanBothWays(const std::string& name,
                         const std::string& relations) {
    BothWays both;
    both.fastDir = makeDir("fast-" + name);
    both.slowDir = makeDir("slow-" + name);
    write(fs::path(both.fastDir) / "relations.tsv", relations);
    write(fs::path(both.slowDir) / "relations.tsv", relations);
    both.fast = loadStore(both.fastDir);
    both.slow = loadStore(both.slowDir);
    both.fastText = lintClean(both.fast);
    both.slowText = slowClean(both.slow);
    return both;
  }
  static std::vector<std::string> listEntities(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(dir) / "entities"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<std::string> ids(const Store& store) {
    std::vector<std::string> result;
    for (const Entity& e : store.entities) result.push_back(e.id);
    return result;
  }

  fs::path root_;
};

// Small graphs dense in the cases that interact: pairs linked several ways,
// part-of twins, chains and cycles, tombstones redirecting to tombstones, to
// themselves or to nothing, and files whose name is not their id.
void writeRandomData(std::mt19937& random, const std::string& dir) {
  const std::vector<std::string> pool = {"a", "b", "c", "d", "e", "f"};
  const std::vector<std::string> verbs = {"part-of",    "part-of", "relates-to",
                                          "relates-to", "uses",    "supersedes",
                                          "contains"};
  const std::vector<std::string> notes = {"", "", "n1", "n2"};
  auto pick = [&](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  for (const std::string& id : pool) {
    if (random() % 5 == 0) continue;
    std::string file = id;
    // Sometimes the file is named after another id, so that the id's own
    // path and the loaded file's path compete.
    if (random() % 6 == 0) file = pick(pool) + (random() % 2 ? "" : "-old");
    std::string text = "---\nid: " + id + "\ntype: concept\n";
    if (random() % 2) {
      std::string target = random() % 8 == 0 ? "gone" : pick(pool);
      text += "redirect: " + target + "\n";
    }
    text += "---\n";
    write(fs::path(dir) / "entities" / (file + ".md"), text);
  }
  std::string relations;
  size_t count = random() % 12;
  for (size_t i = 0; i < count; ++i) {
    std::string note = pick(notes);
    relations += pick(pool) + "\t" + pick(verbs) + "\t" + pick(pool) +
                 (note.empty() ? "" : "\t" + note) + "\n";
  }
  write(fs::path(dir) / "relations.tsv", relations);
}

TEST_F(CleanTest, AgreesWithTheSlowPassesOnRandomGraphs) {
  // How often the interesting cases came up, so that a generator that no
  // longer produces them fails the test instead of passing it vacuously.
  size_t notesCarried = 0, twoNotesJoined = 0, partOfRemoved = 0,
         tombstoneChains = 0, loadedFromOtherFile = 0, refusals = 0;
  for (unsigned seed = 1; seed <= 1000; ++seed) {
    std::mt19937 random(seed);
    std::string fastDir = makeDir("fast-" + std::to_string(seed));
    std::string slowDir = makeDir("slow-" + std::to_string(seed));
    writeRandomData(random, fastDir);
    // Entry by entry: the Windows library refuses to copy a folder onto an
    // existing one.
    for (const auto& entry :
         fs::directory_iterator(fs::path(fastDir) / "entities"))
      fs::copy(entry.path(),
               fs::path(slowDir) / "entities" / entry.path().filename(),
               fs::copy_options::recursive);
    fs::copy_file(fs::path(fastDir) / "relations.tsv",
                  fs::path(slowDir) / "relations.tsv",
                  fs::copy_options::overwrite_existing);
    std::string before = read(fs::path(fastDir) / "relations.tsv");

    Store fast = loadStore(fastDir);
    Store slow = loadStore(slowDir);
    // A refusal is an outcome too: both must refuse alike, writing nothing.
    auto outcome = [](const std::function<std::string()>& clean) {
      try {
        return clean();
      } catch (const VetkarError& error) {
        return std::string("refused: ") + error.what();
      }
    };
    std::string fastText = outcome([&] { return lintClean(fast); });
    std::string slowText = outcome([&] { return slowClean(slow); });
    refusals += startsWith(fastText, "refused: ");
    SCOPED_TRACE("seed " + std::to_string(seed) + ", relations:\n" + before);
    ASSERT_EQ(fastText, slowText);
    // A refused clean-up leaves its Store half-worked; the files count.
    if (!startsWith(fastText, "refused: ")) {
      ASSERT_EQ(fast.relations, slow.relations);
    }
    ASSERT_EQ(read(fs::path(fastDir) / "relations.tsv"),
              read(fs::path(slowDir) / "relations.tsv"));
    ASSERT_EQ(ids(fast), ids(slow));
    ASSERT_EQ(listEntities(fastDir), listEntities(slowDir));
    notesCarried += fastText.find("; note appended") != std::string::npos;
    for (const Relation& r : fast.relations)
      twoNotesJoined += r.note.view().find(" | ") != std::string::npos;
    partOfRemoved += fastText.find("(implied by") != std::string::npos;
    size_t removedTombstones = 0;
    for (size_t at = 0;
         (at = fastText.find("removed tombstone", at)) != std::string::npos;
         ++at)
      ++removedTombstones;
    tombstoneChains += removedTombstones >= 3;
    for (const Entity& e : slow.entities)
      loadedFromOtherFile += e.id != fileStem(e);
    fs::remove_all(fastDir);
    fs::remove_all(slowDir);
  }
  EXPECT_GT(notesCarried, 50u);
  EXPECT_GT(twoNotesJoined, 5u);
  EXPECT_GT(partOfRemoved, 50u);
  EXPECT_GT(tombstoneChains, 20u);
  EXPECT_GT(loadedFromOtherFile, 20u);
  EXPECT_GT(refusals, 3u);
}

// Larger part-of graphs, mostly acyclic (a relation leads to an entity of
// smaller number) with long chains, shortcuts, twins and self-links, and now
// and then a link back that closes a cycle.
std::string randomPartOf(std::mt19937& random, bool withCycles) {
  size_t nodes = 8 + random() % 40;
  auto id = [](size_t n) { return "n" + std::to_string(n); };
  std::vector<std::string> lines;
  for (size_t n = 1; n < nodes; ++n) {
    lines.push_back(id(n) + "\tpart-of\t" +
                    id(n - 1 - random() % std::min<size_t>(n, 3)));
    if (random() % 3 == 0)  // a shortcut, often implied
      lines.push_back(id(n) + "\tpart-of\t" + id(random() % n) +
                      (random() % 2 ? "\tnote " + std::to_string(n) : ""));
  }
  for (size_t extra = random() % 4; extra > 0; --extra)
    lines.push_back(lines[random() % lines.size()]);  // a twin
  if (random() % 4 == 0)
    lines.push_back(id(random() % nodes) + "\tpart-of\t" +
                    id(random() % nodes));
  if (withCycles) {
    size_t low = random() % nodes, high = random() % nodes;
    lines.push_back(id(std::min(low, high)) + "\tpart-of\t" +
                    id(std::max(low, high)));
  }
  std::shuffle(lines.begin(), lines.end(), random);
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST_F(CleanTest, PartOfReductionAgreesWithTheSlowPassOnLargerGraphs) {
  size_t removedSome = 0, cyclic = 0;
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 random(seed);
    bool withCycles = seed % 3 == 0;
    std::string relations = randomPartOf(random, withCycles);
    BothWays both = cleanBothWays(std::to_string(seed), relations);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", relations:\n" + relations);
    ASSERT_EQ(both.fastText, both.slowText);
    ASSERT_EQ(both.fast.relations, both.slow.relations);
    removedSome += both.fastText.find("(implied by") != std::string::npos;
    cyclic += withCycles && both.fast.relations.size() > 0;
    fs::remove_all(both.fastDir);
    fs::remove_all(both.slowDir);
  }
  EXPECT_GT(removedSome, 150u);
  EXPECT_GT(cyclic, 50u);
}

// Enough relations that the work is shared out in many pieces: the removals,
// their lines and the notes carried onto a typed relation must come out in
// list order whichever piece found them, from a saved list and from a
// shuffled one whose twins lie far apart.
TEST_F(CleanTest, ListsOfManyPiecesAgreeWithTheSlowPasses) {
  struct Case {
    std::string name;
    bool shuffled;
  };
  const std::vector<Case> cases = {{"saved order", false}, {"shuffled", true}};
  for (const Case& c : cases) {
    std::mt19937 random(c.shuffled ? 7 : 3);
    auto id = [](size_t n) { return "e" + std::to_string(n); };
    std::vector<std::string> lines;
    for (size_t k = 0; k < 30000; ++k) {
      size_t a = random() % 2000, b = random() % 2000;
      if (a != b)
        lines.push_back(
            id(a) + (k % 2 ? "	uses	" : "	depends-on	") + id(b));
    }
    // Pairs a typed relation links, some twice, with notes to carry.
    for (size_t k = 0; k < 40; ++k) {
      std::string pair = id(k) + "	relates-to	" + id(k + 3000);
      lines.push_back(id(k + 3000) + "	uses	" + id(k));
      lines.push_back(pair + (k % 3 ? "	note " + std::to_string(k) : ""));
      if (c.shuffled && k % 2) lines.push_back(pair + "	later note");
    }
    // A chain with shortcuts along it.
    for (size_t n = 1; n < 60; ++n) {
      lines.push_back(id(4000 + n) + "	part-of	" + id(4000 + n - 1));
      if (n >= 2 && n % 4 == 0)
        lines.push_back(id(4000 + n) + "	part-of	" + id(4000 + n - 2) +
                        "	shortcut " + std::to_string(n));
    }
    if (c.shuffled) {
      std::shuffle(lines.begin(), lines.end(), random);
    } else {
      // A saved list holds each triple once, in byte order of its fields.
      std::sort(lines.begin(), lines.end());
      std::vector<std::string> once;
      auto triple = [](const std::string& line) {
        size_t second = line.find('\t', line.find('\t') + 1);
        return line.substr(0, line.find('\t', second + 1));
      };
      for (const std::string& line : lines)
        if (once.empty() || triple(once.back()) != triple(line))
          once.push_back(line);
      lines = once;
    }
    std::string relations;
    for (const std::string& line : lines) relations += line + "\n";
    BothWays both = cleanBothWays(std::to_string(c.shuffled), relations);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(both.fastText, both.slowText);
    EXPECT_EQ(both.fast.relations, both.slow.relations);
    EXPECT_EQ(read(fs::path(both.fastDir) / "relations.tsv"),
              read(fs::path(both.slowDir) / "relations.tsv"));
    // The cases the table is for did come up.
    EXPECT_NE(both.fastText.find("(implied by a part-of chain)"),
              std::string::npos);
    EXPECT_NE(both.fastText.find("; note appended to"), std::string::npos);
    EXPECT_EQ(both.fastText.find("later note") != std::string::npos,
              c.shuffled);
  }
}

// Thousands of relates-to relations, so that their removals and lines are
// shared out in many pieces: pairs covered by several typed relations of
// either direction, typed twins, several relates-to on one pair whose notes
// join in list order, and pairs no typed relation links.
TEST_F(CleanTest, ManyRelatesToPiecesAgreeWithTheSlowPasses) {
  struct Case {
    std::string name;
    size_t ids;  // few ids: many relations share each pair
    unsigned seed;
  };
  const std::vector<Case> cases = {{"crowded pairs", 60, 11},
                                   {"sparse pairs", 900, 12}};
  for (const Case& c : cases) {
    std::mt19937 random(c.seed);
    auto id = [](size_t n) { return "r" + std::to_string(n); };
    const std::vector<std::string> typedVerbs = {"uses", "depends-on",
                                                 "part-of", "supersedes"};
    std::vector<std::string> lines;
    for (size_t k = 0; k < 3000; ++k) {
      size_t a = random() % c.ids, b = random() % c.ids;
      if (a == b) continue;
      // Twins carry one note, which the save may fold.
      std::string line = id(a) + "\trelates-to\t" + id(b);
      if ((a + b) % 3 != 0) line += "\tnote " + id(a) + " " + id(b);
      lines.push_back(line);
      // Half the pairs get a typed relation of their own, either way round.
      if (random() % 2 == 0)
        lines.push_back(random() % 2 ? id(a) + "\tuses\t" + id(b)
                                     : id(b) + "\tdepends-on\t" + id(a));
    }
    for (size_t k = 0; k < 1500; ++k) {
      size_t a = random() % c.ids, b = random() % c.ids;
      if (a == b) continue;
      std::string line = id(a) + "\t" +
                         typedVerbs[random() % typedVerbs.size()] + "\t" +
                         id(b);
      lines.push_back(line);
      if (random() % 10 == 0) lines.push_back(line);
    }
    std::shuffle(lines.begin(), lines.end(), random);
    std::string relations;
    for (const std::string& line : lines) relations += line + "\n";
    BothWays both = cleanBothWays(std::to_string(c.seed), relations);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(both.fastText, both.slowText);
    EXPECT_EQ(both.fast.relations, both.slow.relations);
    EXPECT_EQ(read(fs::path(both.fastDir) / "relations.tsv"),
              read(fs::path(both.slowDir) / "relations.tsv"));
    // More removed relates-to lines than one piece takes, some carrying a
    // note, and some relates-to left because nothing typed covers them.
    size_t removedRelatesTo = 0, carried = 0;
    for (std::string_view line : splitLines(both.fastText)) {
      removedRelatesTo += line.find("(pair already linked by a typed verb)") !=
                          std::string_view::npos;
      carried += line.find("; note appended to") != std::string_view::npos;
    }
    EXPECT_GT(removedRelatesTo, 1000u);
    EXPECT_GT(carried, 500u);
    EXPECT_TRUE(
        std::any_of(both.fast.relations.begin(), both.fast.relations.end(),
                    [](const Relation& r) { return r.verb == "relates-to"; }));
  }
}

// A tombstone's references are those the relation passes leave, and only
// relations from its id to itself can all go: whether it then stays must
// be what the literal passes find.
TEST_F(CleanTest,
       TombstonesNamedOnlyByRelationsToThemselvesAgreeWithTheSlowPasses) {
  struct Case {
    std::string name, relations;
    bool stays;
  };
  const std::vector<Case> cases = {
      {"part-of", "t\tpart-of\tt\n", false},
      {"part-of twice", "t\tpart-of\tt\nt\tpart-of\tt\n", false},
      {"relates-to", "t\trelates-to\tt\n", true},
      {"relates-to covered by part-of",
       "t\trelates-to\tt\tnote\nt\tpart-of\tt\n", false},
      {"relates-to covered by uses", "t\trelates-to\tt\nt\tuses\tt\n", true},
      {"part-of and uses", "t\tpart-of\tt\nt\tuses\tt\n", true},
      {"part-of and a chain", "t\tpart-of\tt\nt\tpart-of\tx\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.name;
    std::replace(name.begin(), name.end(), ' ', '-');
    BothWays both;
    both.fastDir = makeDir("fast-" + name);
    both.slowDir = makeDir("slow-" + name);
    for (const std::string& dir : {both.fastDir, both.slowDir}) {
      write(fs::path(dir) / "entities" / "t.md",
            "---\nid: t\ntype: concept\nredirect: x\n---\n");
      write(fs::path(dir) / "entities" / "x.md",
            "---\nid: x\ntype: concept\n---\n");
      write(fs::path(dir) / "relations.tsv", c.relations);
    }
    both.fast = loadStore(both.fastDir);
    both.slow = loadStore(both.slowDir);
    EXPECT_EQ(lintClean(both.fast), slowClean(both.slow));
    EXPECT_EQ(both.fast.entities.contains("t"), c.stays);
    EXPECT_EQ(fs::exists(fs::path(both.fastDir) / "entities" / "t.md"),
              c.stays);
    EXPECT_EQ(listEntities(both.fastDir), listEntities(both.slowDir));
  }
}

TEST_F(CleanTest, TombstonesAreDeletedFromTheFileTheyWereLoadedFrom) {
  std::string dir = makeDir("mem");
  write(fs::path(dir) / "entities" / "old.md",
        "---\nid: t\ntype: concept\nredirect: x\n---\n");
  write(fs::path(dir) / "entities" / "x.md",
        "---\nid: x\ntype: concept\n---\n");
  Store store = loadStore(dir);
  EXPECT_EQ(lintClean(store),
            "removed tombstone entities/old.md (merged into x, unreferenced)");
  EXPECT_EQ(listEntities(dir), std::vector<std::string>{"x.md"});
  EXPECT_EQ(ids(store), std::vector<std::string>{"x"});
}

TEST_F(CleanTest, TombstoneWhoseIdAnotherFileHoldsIsRefusedWithNothingChanged) {
  // old.md holds the tombstone t and sorts before t.md, which then loses as
  // a duplicate of t: deleting old.md would bring t.md's t back, and t.md is
  // someone's data. The covered relation stays too.
  std::string dir = makeDir("mem");
  write(fs::path(dir) / "entities" / "old.md",
        "---\nid: t\ntype: concept\nredirect: x\n---\n");
  write(fs::path(dir) / "entities" / "t.md",
        "---\nid: t\ntype: concept\n---\nkeep me\n");
  write(fs::path(dir) / "entities" / "x.md",
        "---\nid: x\ntype: concept\n---\n");
  std::string relations = "x\tpart-of\ty\nx\trelates-to\ty\n";
  write(fs::path(dir) / "relations.tsv", relations);
  Store store = loadStore(dir);
  EXPECT_EQ(testing::raisedMessage([&] { lintClean(store); }),
            "refusing to change t: 2 files hold its id (entities/old.md, "
            "entities/t.md); keep one of them first");
  EXPECT_EQ(listEntities(dir),
            (std::vector<std::string>{"old.md", "t.md", "x.md"}));
  EXPECT_EQ(read(fs::path(dir) / "relations.tsv"), relations);
  EXPECT_EQ(read(fs::path(dir) / "entities" / "t.md"),
            "---\nid: t\ntype: concept\n---\nkeep me\n");
}

TEST_F(CleanTest, UnsafeIdDeletesOnlyItsOwnFile) {
  std::string dir = makeDir("mem");
  write(fs::path(dir) / "entities" / "evil.md",
        "---\nid: ../schema\ntype: concept\nredirect: x\n---\n");
  Store store = loadStore(dir);
  EXPECT_EQ(lintClean(store),
            "removed tombstone entities/evil.md (merged into x, unreferenced)");
  EXPECT_TRUE(fs::exists(fs::path(dir) / "schema.md"));
  EXPECT_TRUE(listEntities(dir).empty());
}

TEST_F(CleanTest, SelfRedirectingTombstoneCountsAsReferenced) {
  std::string dir = makeDir("mem");
  write(fs::path(dir) / "entities" / "t.md",
        "---\nid: t\ntype: concept\nredirect: t\n---\n");
  Store store = loadStore(dir);
  EXPECT_EQ(lintClean(store), "nothing to clean");
  EXPECT_EQ(listEntities(dir), std::vector<std::string>{"t.md"});
}

TEST_F(CleanTest, RefusesMalformedRelationsBeforeChangingAnything) {
  std::string dir = makeDir("mem");
  write(fs::path(dir) / "entities" / "t.md",
        "---\nid: t\ntype: concept\nredirect: x\n---\n");
  write(fs::path(dir) / "relations.tsv", "a\tpart-of\ta\nbroken line\n");
  Store store = loadStore(dir);
  EXPECT_EQ(testing::raisedMessage([&] { lintClean(store); }),
            "relations.tsv has malformed lines (run lint): line 2: "
            "broken line");
  EXPECT_EQ(read(fs::path(dir) / "relations.tsv"),
            "a\tpart-of\ta\nbroken line\n");
  EXPECT_EQ(listEntities(dir), std::vector<std::string>{"t.md"});
}

}  // namespace
}  // namespace vetkar
