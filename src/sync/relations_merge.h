#pragma once

// The three-way merge of relations.tsv that git runs as a merge driver: the
// relations are merged as a set keyed by (subject, verb, object), so that two
// sides adding neighbouring lines never conflict.

#include <optional>
#include <string>
#include <string_view>

namespace vetkar {

struct MergedText {
  std::string text;
  bool conflicted = false;  // the text holds conflict blocks
};

// Merges ours and theirs against their common ancestor. A relation added on
// either side is in the result; one removed on either side is not, even when
// the other side changed its note; a note changed on one side takes that
// change. A triple whose note the two sides set differently (changed, or
// added with different notes) is a conflict: both lines, between conflict
// markers, stand where the triple sorts. The rest is written as
// saveRelations writes it.
//
// Returns std::nullopt, and the caller merges the texts line by line
// instead, when a text has a line parseRelations cannot read (conflict
// markers of an earlier merge among them) or holds one triple twice with
// two different notes: a set merge would hide the one or drop the other.
std::optional<MergedText> mergeRelations(std::string_view ancestor,
                                         std::string_view ours,
                                         std::string_view theirs);

}  // namespace vetkar
