/*
 * Builds and detects git-style conflict blocks; both versions are copied unchanged, so each brings
 * its own final line break.
 */
#include "sync/conflict.h"

#include "core/text.h"

namespace vetkar {

std::string conflictBlock(std::string_view ours, std::string_view theirs) {
  std::string block = "<<<<<<< ours\n";
  block += ours;
  block += "=======\n";
  block += theirs;
  block += ">>>>>>> theirs\n";
  return block;
}

bool hasConflictMarkers(std::string_view text) {
  LineReader lines(text);
  std::string_view line;
  while (lines.next(line)) {
    if (!startsWith(line, "<<<<<<<") && !startsWith(line, ">>>>>>>")) continue;
    // The size test must come first: line[7] needs an eighth character.
    if (line.size() == 7 || line[7] == ' ') return true;
  }
  return false;
}

}  // namespace vetkar
