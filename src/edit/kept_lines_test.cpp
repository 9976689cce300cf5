// The commands that rewrite relations.tsv copy the lines of the relations
// they kept from the file the load read: what they write must be what
// formatting their list writes, with hand-edited lines among saved ones and
// the file cut into many stretches.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "edit/link.h"
#include "edit/merge.h"
#include "edit/rm.h"
#include "store/relation_lines.h"
#include "store/store.h"
#include "store/testing.h"

namespace vetkar {
namespace {

class KeptLinesTest : public testing::DataDirTest {
 protected:
  // Every entity file as it was before a command changed some.
  void writeEntities() {
    for (int n = 0; n < 30; ++n)
      write("entities/n" + std::to_string(n) + ".md",
            "---\nid: n" + std::to_string(n) + "\ntype: concept\n---\n");
  }
};

// Sorted lines among n0..n29, one of each kind a hand may leave among them.
std::string handEditedText() {
  std::string text;
  for (int s = 10; s < 30; ++s)
    for (int o = 10; o < 30; ++o) {
      if (o == s) continue;
      std::string line =
          "n" + std::to_string(s) + "\tuses\tn" + std::to_string(o);
      if ((s + o) % 5 == 0) line += "\twhy " + std::to_string(o);
      if (s == 12 && o == 14) line += "\t padded ";
      if (s == 15 && o == 20) line += "\r";
      if (s == 21 && o == 11) line += "\ttab\tbed";
      text += line + "\n";
      if (s == 25 && o == 26) text += "\n";
    }
  return text;
}

TEST_F(KeptLinesTest, CommandsWriteWhatFormattingTheirRelationsWrites) {
  struct Case {
    const char* name;
    std::function<void(Store&)> command;
  };
  const Case cases[] = {
      {"rm --cascade", [](Store& s) { rm(s, "n17", true); }},
      {"merge", [](Store& s) { merge(s, "n13", "n24"); }},
      {"merge into a neighbour", [](Store& s) { merge(s, "n20", "n21"); }},
      {"link", [](Store& s) { link(s, "n16", "uses", "n3", ""); }},
      {"link a note to a kept one",
       [](Store& s) { link(s, "n16", "uses", "n18", "new note"); }},
      {"unlink", [](Store& s) { unlink(s, "n22", "uses", "n23"); }},
  };
  for (const Case& c : cases)
    for (size_t pieceBytes : {size_t{1}, size_t{150}, size_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " +
                   std::to_string(pieceBytes));
      writeEntities();
      writeSettled("relations.tsv", handEditedText());
      Store store = loadStore(dir(), LoadSettings{2, pieceBytes});
      if (pieceBytes == 150) {
        EXPECT_GT(store.savedLines.stretches.size(), 30u);
      }
      c.command(store);
      EXPECT_EQ(read(dir_ / "relations.tsv"), formatRelations(store.relations));
    }
}

}  // namespace
}  // namespace vetkar
