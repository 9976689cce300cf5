#pragma once

// A fixture for the tests of commands that rewrite relations.tsv and copy
// the lines of the relations they kept: entities n0..n29 and a relations
// file with hand-edited lines among saved ones.

#include <string>

#include "store/testing.h"

namespace vetkar::testing {

class KeptLinesTest : public DataDirTest {
 protected:
  // Every entity file as it was before a command changed some.
  void writeEntities() {
    for (int n = 0; n < 30; ++n)
      write("entities/n" + std::to_string(n) + ".md",
            "---\nid: n" + std::to_string(n) + "\ntype: concept\n---\n");
  }
};

// Sorted lines among n0..n29, one of each kind a hand may leave among them.
inline std::string handEditedText() {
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

}  // namespace vetkar::testing
