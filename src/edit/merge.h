#pragma once

// Merge: folds one entity into another and leaves a tombstone whose redirect
// keeps the old id working.

#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"
#include "store/relations_file.h"

namespace vetkar {

// The relations once `from` is folded into `target`, in canonical order:
// every end naming `from` names `target`, relations of an entity to itself
// are dropped, every relation of a symmetric verb has its smaller id first,
// and duplicate triples collapse. Verbs are kept as stored, inverse names
// and undeclared verbs included. Works inside the list it is given; the two
// ids must not point into it. A list the caller knows to be in saved order
// is sorted by moving only the relations that changed. With `changed`, says
// there which relations of the list it was given it dropped or rewrote, and
// what the rewritten ones became.
std::vector<Relation> mergedRelations(
    const std::vector<VerbDecl>& verbs, std::vector<Relation> relations,
    std::string_view from, std::string_view target,
    RelationsOrder order = RelationsOrder::unknown,
    RelationsChange* changed = nullptr);

// Adds to `into` each alias of `from` that `into` lacks, ignoring ASCII case,
// in order and spelled as in `from`.
void carryAliases(const std::vector<std::string>& from,
                  std::vector<std::string>& into);

// The merge command. `from` is taken as a key (a tombstone is refused),
// `into` is resolved through redirects. Refuses, before writing anything, a
// merge into itself, one that would close a part-of or supersedes cycle and
// one whose ids cannot be written; a refusal may leave the Store's relations
// rewritten in memory. Warns when the types differ. Writes the target
// entity, the tombstone, then relations.tsv, and returns
// "merged <from> into <target>".
std::string merge(Store& store, const std::string& from,
                  const std::string& into);

}  // namespace vetkar
