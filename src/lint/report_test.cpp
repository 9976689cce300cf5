#include "lint/report.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/relation_text.h"
#include "core/testing.h"
#include "core/text.h"
#include "store/schema.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

using LintReportTest = testing::DataDirTest;

// Agents act on a finding by opening its file at its line, so the number
// must be the line of that file, and absent for a finding about no one line.
TEST_F(LintReportTest, FindingsCarryTheLineTheyAreAbout) {
  write("schema.md", std::string(defaultSchema()) + "- verb: broken\n");
  write("relations.tsv",
        "a\trelates-to\tb\n<<<<<<< ours\nline 7: not a relation\n");
  write("entities/a.md", "---\nid: a\ntype: person\nlabel: A\n---\n");
  write("entities/b.md", "---\nid: b\ntype: person\nlabel: B\n---\n");
  write("entities/c.md", "no front matter\n");
  LintReport report = lintReport(loadStore(dir()));

  struct Expected {
    std::string file;
    size_t line;
  };
  std::vector<Expected> expected;
  for (const LintFinding& finding : report.errorFindings)
    expected.push_back({finding.file, finding.line});
  ASSERT_EQ(expected.size(), 4u) << report.text;
  size_t schemaLines = 0;
  for (char c : defaultSchema()) schemaLines += c == '\n';
  EXPECT_EQ(expected[0].file, "schema.md");
  EXPECT_EQ(expected[0].line, schemaLines + 1);
  EXPECT_EQ(expected[1].file, "");  // the entity error names its own file
  EXPECT_EQ(expected[1].line, 0u);
  EXPECT_EQ(expected[2].file, "relations.tsv");
  EXPECT_EQ(expected[2].line, 2u);
  // A line whose own text starts like a number is still numbered by place.
  EXPECT_EQ(expected[3].line, 3u);
  for (const LintFinding& finding : report.warningFindings)
    EXPECT_EQ(finding.line, 0u) << finding.text;
}

// The relations are checked in pieces of a few thousand on every thread, and
// a duplicate is found by its neighbour when the list is sorted, by a sort
// otherwise. Faults placed at the seams of the pieces and far apart must
// come out in list order, each once, on any number of threads.
TEST(LintReportPieces, FindingsKeepListOrderAcrossPiecesAndThreads) {
  Schema schema = parseSchema(defaultSchema());
  Store base;
  base.types = schema.types;
  base.verbs = schema.verbs;
  auto id = [](int n) {
    std::string digits = std::to_string(n);
    return "c" + std::string(3 - digits.size(), '0') + digits;
  };
  for (int n = 0; n < 300; ++n) base.entities.put(testing::testEntity(id(n)));
  // Sorted, each triple once; subjects 100 to 169 also name themselves.
  for (int i = 0; i < 20000; ++i)
    base.relations.push_back({id(i / 70), "uses", id(i % 70 + 100), ""});

  struct Case {
    std::string name;
    std::function<void(std::vector<Relation>&)> change;
    std::vector<size_t> duplicates, dangling;  // positions after the change
  };
  const std::vector<Case> cases = {
      {"as generated", [](std::vector<Relation>&) {}, {}, {}},
      {"sorted, faults at the seams",
       [](std::vector<Relation>& r) {
         r[8192] = r[8191];
         r[16384] = r[16383];
         // The last of its subject's run, so the list stays sorted.
         r[16379].object = "ghost";
       },
       {8192, 16384},
       {16379}},
      {"unsorted, a twin far behind its first",
       [](std::vector<Relation>& r) {
         r[19000] = r[3];
         r[5].object = "ghost";
       },
       {19000},
       {5}},
  };
  for (const Case& c : cases) {
    Store store;
    store.types = base.types;
    store.verbs = base.verbs;
    for (const Entity& entity : base.entities) store.entities.put(entity);
    store.relations = base.relations;
    c.change(store.relations);

    std::string expected;
    size_t errors = 0;
    for (size_t i = 0; i < store.relations.size(); ++i) {
      const Relation& r = store.relations[i];
      auto has = [&](const std::vector<size_t>& list) {
        return std::find(list.begin(), list.end(), i) != list.end();
      };
      std::string text = relationText(r);
      std::vector<std::string> lines;
      if (has(c.dangling)) lines.push_back("dangling id ghost in: " + text);
      if (r.subject == r.object) lines.push_back("self relation: " + text);
      if (has(c.duplicates)) lines.push_back("duplicate relation: " + text);
      for (const std::string& line : lines) expected += "error: " + line + "\n";
      errors += lines.size();
    }
    ASSERT_GT(errors, c.duplicates.size() + c.dangling.size()) << c.name;

    for (unsigned threads : {1u, 3u}) {
      WorkerPool pool(threads);
      EntityIndex index(store.entities, pool);
      LintReport report = lintReport(
          store, index, findEnds(index, store.relations, pool), pool);
      std::string errorText =
          report.text.substr(0, report.text.find("warning: "));
      EXPECT_EQ(errorText.substr(0, errorText.rfind('\n') + 1), expected)
          << c.name << ", " << threads << " threads";
      EXPECT_EQ(report.errors, errors) << c.name;
      // Without the ends the report looks each id up as it goes, and must
      // say the same, orphans among it.
      EXPECT_EQ(lintReport(store, index, RelationEnds(), pool).text,
                report.text)
          << c.name << ", " << threads << " threads";
    }
  }
}

// Each entity is judged by what the index keeps of it, and read itself only
// when it has something to say: every mix of a file named by the id or not
// (and then the same text or another), linked or orphan, a type the schema
// has or not, live or a tombstone, a preference, must give the warnings the
// rules give, in map order.
TEST(LintReportEntities, EveryMixOfFileLinkTypeAndTombstoneIsJudged) {
  Schema schema = parseSchema(defaultSchema());
  Store store;
  store.types = schema.types;
  store.verbs = schema.verbs;
  struct Case {
    std::string id, file;
    bool fileIsId;
    std::string type, redirect;
    bool linked;
  };
  const std::vector<Case> cases = {
      {"plain", "", true, "person", "", true},
      {"alone", "", true, "person", "", false},
      {"odd-type", "", true, "gadget", "", true},
      {"odd-alone", "", true, "gadget", "", false},
      {"same-text", "same-text", false, "person", "", true},
      {"other-file", "Other-File", false, "person", "", true},
      {"other-alone", "x", false, "gadget", "", false},
      {"gone", "", true, "gadget", "plain", false},
      {"gone-file", "elsewhere", false, "person", "plain", false},
      {"liked", "", true, "preference", "", false},
  };
  for (const Case& c : cases) {
    Entity entity = testing::testEntity(c.id, c.type, c.redirect);
    entity.fileIsId = c.fileIsId;
    entity.file = c.fileIsId ? "" : c.file;
    store.entities.put(entity);
    if (c.linked) store.relations.push_back({"plain", "knows", c.id, ""});
  }
  std::string expected;
  for (const Case& c : cases) {
    const std::string file = c.fileIsId ? c.id : c.file;
    const bool live = c.redirect.empty();
    const bool linked = c.linked || c.id == "plain";
    if (live && c.type != "preference" && !linked)
      expected += "warning: orphan entity: " + c.id + "\n";
    if (file != c.id)
      expected += "warning: entity id " + c.id + " differs from filename " +
                  file + ".md\n";
    if (live && c.type == "gadget")
      expected +=
          "warning: entity " + c.id + " has type not in schema: gadget\n";
  }
  for (unsigned threads : {1u, 3u}) {
    WorkerPool pool(threads);
    EntityIndex index(store.entities, pool);
    LintReport report = lintReport(store, index, RelationEnds(), pool);
    std::string found;
    for (const LintFinding& warning : report.warningFindings)
      if (warning.text.rfind("relation", 0) != 0 &&
          warning.text.find("domain") == std::string::npos &&
          warning.text.find("range") == std::string::npos)
        found += "warning: " + warning.text + "\n";
    EXPECT_EQ(found, expected) << threads << " threads";
  }
}

// A symmetric relation is in order when its subject's bytes sort first.
// The ids below part inside their first sixteen bytes and after them, one
// begins another, one has a byte above 127, and one names no entity: each
// relation, both ways round, must be judged as its ids' bytes judge it.
TEST(LintReportOrder, SymmetricRelationsAreJudgedByTheirIdsBytes) {
  Schema schema = parseSchema(defaultSchema());
  Store store;
  store.types = schema.types;
  store.verbs = schema.verbs;
  const std::vector<std::string> ids = {"a",
                                        "a-b",
                                        "ab",
                                        "service-graph-paginu-x",
                                        "\xc3\xa9t\xc3\xa9",
                                        "service-graph-paginu-y",
                                        "service-graph-pa",
                                        "service-graph-zz",
                                        "ghost"};
  for (const std::string& id : ids)
    if (id != "ghost") store.entities.put(testing::testEntity(id));
  for (const std::string& subject : ids)
    for (const std::string& object : ids)
      if (subject != object)
        store.relations.push_back({subject, "relates-to", object, ""});

  std::string expected;
  for (const Relation& r : store.relations)
    if (compareBytes(r.subject, r.object) > 0)
      expected +=
          "error: non-canonical symmetric relation (subject must sort "
          "first): " +
          relationText(r) + "\n";
  for (unsigned threads : {1u, 3u}) {
    WorkerPool pool(threads);
    EntityIndex index(store.entities, pool);
    LintReport report =
        lintReport(store, index, findEnds(index, store.relations, pool), pool);
    std::string found;
    for (const LintFinding& error : report.errorFindings)
      if (error.text.rfind("non-canonical", 0) == 0)
        found += "error: " + error.text + "\n";
    EXPECT_EQ(found, expected) << threads << " threads";
  }
}

}  // namespace
}  // namespace vetkar
