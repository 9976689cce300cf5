#include "store/entity_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/error.h"
#include "core/testing.h"

namespace vetkar {
namespace {

std::string parseError(const std::string& text) {
  return testing::raisedMessage([&] { parseEntity(text, "stem"); }, "(parsed)");
}

TEST(EntityFile, RefusedFiles) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "missing front-matter"},
      {"\n---\nid: a\ntype: b\n---\n", "missing front-matter"},
      {"\xef\xbb\xbf---\nid: a\ntype: b\n---\n", "missing front-matter"},
      {"---\nid: a\ntype: b\n", "unterminated front-matter"},
      {"---\nid: a\n----\n", "unterminated front-matter"},
      {"---\n---\n", "front-matter has no id"},
      {"---\nid:\ntype: b\n---\n", "front-matter has no id"},
      {"---\nid: a\n---\n", "front-matter has no type"},
      {"---\nno colon here \ntype: b\n---\n",
       "bad front-matter line: no colon here "},
      // An unclosed block is told before a bad line in it, and of two bad
      // lines the first.
      {"---\nno colon\nid: a\n", "unterminated front-matter"},
      {"---\nid: a\nfirst\nsecond\n---\n", "bad front-matter line: first"},
      {"---\nid: a\n \t\nlast\n---", "bad front-matter line: last"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parseError(c.text), c.message) << c.text;
}

TEST(EntityFile, LenientReading) {
  Entity e = parseEntity(
      " --- \r\nID: Notes\r\ntype: project\r\n\r\nextra: kept? no\r\n"
      "aliases: , a ,,b: c,\r\nlabel: x\r\nlabel:  Notes: app \r\n---  \r\n"
      "\r\n\r\n  first\r\n\r\nlast\rstays\r\n\r\n",
      "file");
  EXPECT_EQ(e.id, "Notes");
  EXPECT_EQ(e.type, "project");
  EXPECT_EQ(e.label, "Notes: app");
  EXPECT_EQ(e.aliases, (std::vector<std::string>{"a", "b: c"}));
  EXPECT_EQ(e.body, "  first\n\nlast\rstays");
  EXPECT_EQ(fileStem(e), "file");
  EXPECT_EQ(e.redirect, "");
}

TEST(EntityFile, FileStemIsTheNameReadFromWhateverTheId) {
  const std::string text = "---\nid: a-b\ntype: concept\nlabel: x\n---\n";
  // The stem a file was read from, the id's own or another, or none.
  for (const char* stem : {"a-b", "a-b-old", "A-B", "", "a"}) {
    Entity e = parseEntity(text, stem);
    EXPECT_EQ(fileStem(e), stem);
    Entity copy = e;
    copy.label = "y";
    EXPECT_EQ(fileStem(copy), stem);
  }
}

// A body given on its own (set through a front end) takes the form the
// parser gives a body read from a file, and a saved body of that form reads
// back as it is.
TEST(EntityFile, NormalizedBody) {
  struct Case {
    const char* given;
    const char* body;
  } cases[] = {
      {"", ""},
      {"\r\n\n\r", ""},
      {"one line", "one line"},
      {"\n\r\n  indented\r\n\r\nlast\n\n", "  indented\n\nlast"},
      {"a\rb\r\nc", "a\rb\nc"},
      {"trailing spaces  \r\n", "trailing spaces  "},
      {"\r\nends in cr\r", "ends in cr"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bodyAsRead(c.given), c.body) << c.given;
    Entity e;
    e.id = "a";
    e.type = "t";
    e.body = bodyAsRead(c.given);
    EXPECT_EQ(parseEntity(formatEntity(e), "a").body, c.body) << c.given;
  }
}

// Every field of a parse, or its failure, as one text.
std::string parsed(const std::string& text) {
  try {
    Entity e = parseEntity(text, "stem");
    std::string aliases;
    for (const std::string& alias : e.aliases) aliases += "[" + alias + "]";
    return e.id + "|" + e.type + "|" + e.label + "|" + e.created + "|" +
           e.redirect + "|" + std::string(fileStem(e)) + "|" + aliases + "|" +
           e.body;
  } catch (const VetkarError& error) {
    return std::string("error: ") + error.what();
  }
}

// A file without carriage returns is read where it lies; the same file
// with CR-LF breaks goes through the normalized copy. Both must agree on
// every field and every failure.
TEST(EntityFile, CrLfReadsAsLf) {
  std::vector<std::string> texts = {
      "",
      "---",
      "---\n",
      " --- \nid: a\ntype: t\n---",
      "---\nid: a\ntype: t\n---\n",
      "---\nid: a\ntype: t\n---\n\n\n",
      "---\nid: a\ntype: t\n--- \nbody\n\n more\n\n",
      "---\nID: a\nTyPe: t\nAliases: x,, y ,\naliases: z\nlabel: \n---\nb",
      "---\nid: a\nid: b\ntype: t\n\n  \nredirect: c\ncreated: d\n---\n",
      "---\nid: a\ntype: t\nwhat is this\n---\n",
      "---\nid: a\ntype: t\n---x\n",
      "---\n---\n",
      "\n---\nid: a\ntype: t\n---\n",
  };
  namespace fs = std::filesystem;
  for (const char* folder : {"corpus", "regressions"}) {
    fs::path path = fs::path(VETKAR_FUZZ_INPUTS) / folder / "entity";
    if (!fs::is_directory(path)) continue;
    for (const auto& entry : fs::directory_iterator(path)) {
      std::ifstream in(entry.path(), std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>());
    }
  }
  for (std::string text : texts) {
    std::erase(text, '\r');
    std::string crlf;
    for (char c : text)
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(parsed(crlf), parsed(text)) << text;
  }
  // A lone carriage return stays in the body and in a value it ends.
  EXPECT_EQ(parsed("---\r\nid: a\r\ntype: t\r\n---\r\nx\ry\r\r\n"),
            "a|t|a|||stem||x\ry");
}

TEST(EntityFile, FieldsAreTrimmedWhateverTheSpacing) {
  struct Case {
    const char* typeLine;
    const char* type;
  } cases[] = {
      {"type: t", "t"},
      {"type:t", "t"},
      {"type:  t", "t"},
      {"type: t ", "t"},
      {"type:\tt\t", "t"},
      {" type : t", "t"},
      {"type: \tt", "t"},
      {"type:\t t \t", "t"},
      {"type: a b", "a b"},
      {"TYPE: concept", "concept"},
      {"type:   longer type  ", "longer type"},
      {"type: \v\fx\r", "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parsed("---\nid: a\n" + std::string(c.typeLine) + "\n---\n"),
              "a|" + std::string(c.type) + "|a|||stem||")
        << c.typeLine;
  // The closing line, with spaces about it or not.
  for (const char* closing : {"---", " ---", "--- ", "\t---\t", " \v--- "})
    EXPECT_EQ(parsed("---\nid: a\ntype: t\n" + std::string(closing) + "\nb"),
              "a|t|a|||stem||b")
        << closing;
}

// Types and dates come back from file to file and are remembered between
// parses: more of them than are remembered, each file twice, must still
// give every file its own.
TEST(EntityFile, ManyDatesAndTypesEachKeepTheirOwn) {
  auto fields = [](int i) {
    std::string date = std::to_string(2000 + i % 30) + "-" +
                       std::to_string(10 + i / 30 % 12) + "-" +
                       std::to_string(10 + i / 360);
    std::string type = i % 3 == 0 ? "t" + std::to_string(i % 97)
                                  : "a-longer-type-" + std::to_string(i % 89);
    return std::make_pair(date, type);
  };
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 6000; ++i) {
      auto [date, type] = fields(i);
      Entity e = parseEntity(
          "---\nid: e\ntype: " + type + "\ncreated: " + date + "\n---\n", "e");
      ASSERT_EQ(e.created, date) << i;
      ASSERT_EQ(e.type, type) << i;
    }
}

TEST(EntityFile, EmptyLabelBecomesTheId) {
  EXPECT_EQ(parseEntity("---\nid: a\ntype: t\nlabel:\n---", "a").label, "a");
}

TEST(EntityFile, CanonicalFormAndRoundTrip) {
  Entity e;
  e.id = "notes-app";
  e.type = "project";
  e.label = "Notes app";
  e.aliases = {"notes", "notes tool"};
  e.created = "2024-05-01";
  e.body = "Main repository of the notes tool.";
  e.file = "notes-app";
  std::string text = formatEntity(e);
  EXPECT_EQ(text,
            "---\nid: notes-app\ntype: project\nlabel: Notes app\n"
            "aliases: notes, notes tool\ncreated: 2024-05-01\n---\n"
            "Main repository of the notes tool.\n");
  Entity back = parseEntity(text, "notes-app");
  EXPECT_EQ(formatEntity(back), text);
  EXPECT_EQ(back.aliases, e.aliases);

  Entity tomb;
  tomb.id = "old";
  tomb.type = "concept";
  tomb.label = "old";
  tomb.redirect = "new";
  EXPECT_EQ(formatEntity(tomb),
            "---\nid: old\ntype: concept\nlabel: old\naliases: \ncreated: \n"
            "redirect: new\n---\n");
  EXPECT_EQ(parseEntity(formatEntity(tomb), "old").redirect, "new");
}

TEST(EntityFile, UnsafeIds) {
  for (const std::string& id : std::vector<std::string>{
           "", ".", "..", "a/b", "..\\x", std::string("a\0b", 3)})
    EXPECT_FALSE(isSafeEntityId(id)) << id;
  for (std::string id : {"a", "Foo Bar", "...", "a.b"})
    EXPECT_TRUE(isSafeEntityId(id));
}

}  // namespace
}  // namespace vetkar
