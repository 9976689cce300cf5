#pragma once

// The three-way merge of one entity file that git runs as a merge driver:
// the front matter field by field, the aliases as a set, the body as text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sync/relations_merge.h"

namespace vetkar {

// Merges three bodies line by line, as git merge-file does. Called only when
// all three differ.
using BodyMerge = std::function<MergedText(
    std::string_view ancestor, std::string_view ours, std::string_view theirs)>;

// Merges ours and theirs against their common ancestor; an empty ancestor
// (the file added on both sides) has no field at all. A field changed on one
// side takes that change; changed differently on both sides, its line on
// each side stands between conflict markers. An alias added on either side
// is kept and one removed on either side is dropped, ours in their order
// first. The result is written as saveEntity writes it.
//
// Returns std::nullopt, and the caller merges the texts line by line
// instead, when a text is not an entity file parseEntity can read (conflict
// markers of an earlier merge in its front matter among them). `stem` is the
// file's name without ".md".
std::optional<MergedText> mergeEntities(std::string_view ancestor,
                                        std::string_view ours,
                                        std::string_view theirs,
                                        std::string_view stem,
                                        const BodyMerge& mergeBodies);

}  // namespace vetkar
