#pragma once

// The conflict markers every merge of vetkar writes: git's own, so that
// git, editors and `git diff` recognise them.

#include <string>
#include <string_view>

namespace vetkar {

// The two versions of one piece of text between "<<<<<<< ours", "=======" and
// ">>>>>>> theirs". Each version is a whole number of lines, each ending with
// "\n".
std::string conflictBlock(std::string_view ours, std::string_view theirs);

// Whether the text holds a line that opens or closes a conflict ("<<<<<<<" or
// ">>>>>>>" alone or followed by a space and a label). "=======" alone is no
// sign of one: Markdown underlines a heading with it.
bool hasConflictMarkers(std::string_view text);

}  // namespace vetkar
