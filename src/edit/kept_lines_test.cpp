// The commands that rewrite relations.tsv copy the lines of the relations
// they kept from the file the load read: what they write must be what
// formatting their list writes, with hand-edited lines among saved ones and
// the file cut into many stretches.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit/link.h"
#include "edit/merge.h"
#include "edit/rm.h"
#include "store/kept_lines_testing.h"
#include "store/relation_lines.h"
#include "store/relations_file.h"
#include "store/store.h"

namespace vetkar {
namespace {

using testing::handEditedText;
using testing::KeptLinesTest;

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
