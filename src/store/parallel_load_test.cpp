// Loading on many threads must give the Store that one thread gives: every
// field, every message and every order. Checked on the fuzzers' kept inputs
// and on generated directories where damaged files sit among good ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/chunks.h"
#include "core/error.h"
#include "core/model.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

namespace fs = std::filesystem;

// Every field of a Store as text, in order, or the failure that ended the
// load: two loads agree exactly when these agree.
std::string describeLoad(const std::string& dir, const LoadSettings& settings) {
  Store store;
  try {
    store = loadStore(dir, settings);
  } catch (const IoError& error) {
    return std::string("IoError: ") + error.what();
  } catch (const VetkarError& error) {
    return std::string("VetkarError: ") + error.what();
  }
  std::string text = "dir " + store.dir + "\n";
  auto field = [&](const std::string& name, const std::string& value) {
    text += name + " [" + value + "]\n";
  };
  for (const TypeDecl& t : store.types)
    field("type", t.name + "|" + t.description);
  for (const VerbDecl& v : store.verbs)
    field("verb", v.name + "|" + v.inverse + "|" + v.from + "|" + v.to + "|" +
                      v.description + "|" + (v.symmetric ? "s" : "-"));
  for (const LineProblem& e : store.schemaErrors)
    field("schema error", std::to_string(e.line) + "|" + e.message);
  field("entities", std::to_string(store.entities.size()));
  for (const Entity& e : store.entities) {
    std::string aliases;
    for (const std::string& a : e.aliases) aliases += a + ",";
    field("entity", e.id + "|" + e.type + "|" + e.label + "|" + e.created +
                        "|" + e.redirect + "|" + e.body + "|" + e.file + "|" +
                        (e.fileIsId ? "=" : "") + "|" + aliases);
  }
  for (const Relation& r : store.relations)
    field("relation", r.subject + "|" + r.verb + "|" + r.object + "|" + r.note);
  field("in saved order", store.relationsInSavedOrder ? "yes" : "no");
  for (const LineProblem& m : store.malformedLines)
    field("malformed", std::to_string(m.line) + "|" + m.message);
  for (const std::string& e : store.entityErrors) field("entity error", e);
  for (const std::string& w : store.warnings) field("warning", w);
  return text;
}

// One thread against several, with pieces of relations.tsv small enough to
// cut the lines at every kind of place, and the size the load would choose.
void expectSameOnAnyThreads(const std::string& dir) {
  std::string alone = describeLoad(dir, LoadSettings{1});
  // The process's own pool, twice: the threads of one load are those of
  // the next.
  for (int load = 0; load < 2; ++load)
    EXPECT_EQ(describeLoad(dir, LoadSettings{sharedPool().size()}), alone);
  for (unsigned threads : {2u, 3u, 8u, 16u})
    for (size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{0}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " +
                   std::to_string(piece));
      EXPECT_EQ(describeLoad(dir, LoadSettings{threads, piece}), alone);
    }
}

std::vector<std::string> corpus(const std::string& kind) {
  std::vector<std::string> texts;
  for (const char* folder : {"corpus", "regressions"}) {
    fs::path path = fs::path(VETKAR_FUZZ_INPUTS) / folder / kind;
    if (!fs::is_directory(path)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(path))
      files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>());
    }
  }
  return texts;
}

using ParallelLoadTest = testing::DataDirTest;

TEST_F(ParallelLoadTest, FuzzInputsLoadTheSameOnAnyThreads) {
  std::vector<std::string> entities = corpus("entity");
  std::vector<std::string> relations = corpus("relations");
  ASSERT_GT(entities.size(), 3u);
  ASSERT_GT(relations.size(), 3u);
  // Each entity input several times under names that sort apart, so that
  // ids repeat and the first of them must win.
  for (size_t copy = 0; copy < 40; ++copy)
    for (size_t i = 0; i < entities.size(); ++i)
      write("entities/" + std::to_string(copy * 7 % 40) + "-" +
                std::to_string(i) + ".md",
            entities[i]);
  std::string all;
  for (const std::string& text : relations) {
    write("relations.tsv", text);
    expectSameOnAnyThreads(dir());
    all += text;
  }
  write("relations.tsv", all);
  expectSameOnAnyThreads(dir());
}

TEST_F(ParallelLoadTest, DamagedFilesAmongGoodOnesLoadTheSameOnAnyThreads) {
  std::mt19937 random(7);
  const std::vector<std::string> damaged = {
      "",
      "no front-matter\n",
      "---\nid: x\ntype: concept\n",  // unterminated
      "---\ntype: concept\n---\n",    // no id
      "---\nid: typeless\n---\n",
      "---\nid: x\nthis line has no colon\n---\n",
  };
  size_t written = 0;
  for (size_t n = 0; n < 600; ++n) {
    std::string id = "e" + std::to_string(random() % 450);
    std::string text;
    switch (random() % 8) {
      case 0:
        text = damaged[random() % damaged.size()];
        break;
      case 1:  // CRLF and a body larger than any first read
        text = "---\r\nid: " + id + "\r\ntype: concept\r\n---\r\n" +
               std::string(70000 + random() % 70000, 'b') + "\r\n";
        break;
      default:
        text = "---\nid: " + id + "\ntype: concept\nlabel: L" +
               std::to_string(n) + "\naliases: a" + std::to_string(n) +
               ", b\n---\nbody " + std::to_string(n) + "\n";
    }
    write("entities/" + std::to_string(random() % 1000) + "-" +
              std::to_string(n) + ".md",
          text);
    ++written;
  }
  std::string relations;
  const std::vector<std::string> breaks = {"\n", "\r\n", "\r"};
  for (size_t n = 0; n < 5000; ++n) {
    switch (random() % 10) {
      case 0:
        relations += "malformed line " + std::to_string(n);
        break;
      case 1:
        relations += "  ";
        break;
      case 2:
        relations += "a\t\tb";
        break;
      default:
        relations += "e" + std::to_string(random() % 450) + "\tuses\te" +
                     std::to_string(random() % 450) +
                     (random() % 3 == 0 ? "\tnote\twith tab " : "");
    }
    relations += breaks[random() % 4 == 0 ? random() % 3 : 0];
  }
  relations += "last line without a break\tuses\tx";
  write("relations.tsv", relations);
  ASSERT_EQ(written, 600u);
  expectSameOnAnyThreads(dir());
}

TEST_F(ParallelLoadTest, OddEntriesAreNamedInOrderOnAnyThreads) {
  for (size_t n = 0; n < 300; ++n)
    write("entities/e" + std::to_string(1000 + n) + ".md",
          "---\nid: e" + std::to_string(n) + "\ntype: concept\n---\n");
  // A directory named like an entity file and links are never opened, only
  // named among the other messages. Where links cannot be made, the
  // directory alone must still leave the load the same.
  fs::create_directory(dir_ / "entities" / "e1150x.md");
  std::error_code error;
  fs::create_symlink(dir_ / "nowhere-1", dir_ / "entities" / "e1200a.md",
                     error);
  fs::create_symlink(dir_ / "nowhere-2", dir_ / "entities" / "e1100a.md",
                     error);
  std::string alone = describeLoad(dir(), LoadSettings{1});
  EXPECT_NE(alone.find("e1150x.md"), std::string::npos) << alone;
  if (!error) {
    EXPECT_NE(alone.find("e1100a.md"), std::string::npos) << alone;
  }
  for (unsigned threads : {2u, 5u, 16u})
    EXPECT_EQ(describeLoad(dir(), LoadSettings{threads}), alone);
}

TEST_F(ParallelLoadTest, FailuresAreTheSameOnAnyThreads) {
  // Whatever the entities and relations.tsv both meet, the entities'
  // failure is the one raised, as when they are read first.
  struct Case {
    const char* name;
    bool entitiesLink;
    bool relationsDirectory;
    bool relationsLink;
    const char* expected;
  };
  const Case cases[] = {
      {"relations.tsv is a directory", false, true, false, "relations.tsv"},
      {"relations.tsv is a link", false, false, true,
       "relations.tsv is a symbolic link"},
      {"both fail", true, true, false, "entities is a symbolic link"},
      {"entities link, relations link", true, false, true,
       "entities is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    write("schema.md", std::string(defaultSchema()));
    // What the links lead to lies beside the data directory.
    fs::path elsewhere = dir_.string() + "-elsewhere";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere / "entities");
    auto put = [](const fs::path& path, const std::string& text) {
      std::ofstream(path, std::ios::binary) << text;
    };
    fs::path entities = dir_ / "entities";
    std::error_code error;
    if (c.entitiesLink)
      fs::create_symlink(elsewhere / "entities", entities, error);
    else
      fs::create_directories(entities);
    for (size_t n = 0; n < 200; ++n)
      put((c.entitiesLink ? elsewhere / "entities" : entities) /
              ("e" + std::to_string(n) + ".md"),
          "---\nid: e" + std::to_string(n) + "\ntype: concept\n---\n");
    if (c.relationsDirectory) fs::create_directories(dir_ / "relations.tsv");
    if (c.relationsLink) {
      put(elsewhere / "relations.tsv", "a\tuses\tb\n");
      fs::create_symlink(elsewhere / "relations.tsv", dir_ / "relations.tsv",
                         error);
    }
    // Where links cannot be made, only the cases without them run.
    if (error) {
      fs::remove_all(elsewhere);
      continue;
    }
    std::string alone = describeLoad(dir(), LoadSettings{1});
    EXPECT_NE(alone.find(c.expected), std::string::npos) << alone;
    EXPECT_EQ(alone.rfind("dir ", 0), std::string::npos) << alone;
    for (unsigned threads : {2u, 5u, 16u, sharedPool().size()})
      EXPECT_EQ(describeLoad(dir(), LoadSettings{threads}), alone) << threads;
    fs::remove_all(elsewhere);
  }
}

}  // namespace
}  // namespace vetkar
