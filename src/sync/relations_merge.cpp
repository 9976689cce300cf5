#include "sync/relations_merge.h"

#include <vector>

#include "core/model.h"
#include "store/relations_file.h"
#include "sync/conflict.h"

namespace vetkar {

namespace {

// One side's relations in canonical order, or std::nullopt when the text
// cannot be merged as a set without hiding or dropping something.
std::optional<std::vector<Relation>> readSide(std::string_view text) {
  ParsedRelations parsed = parseRelations(text);
  if (!parsed.malformedLines.empty()) return std::nullopt;
  if (findDroppedNote(parsed.relations) != nullptr) return std::nullopt;
  return normalizeRelations(std::move(parsed.relations));
}

// Walks one canonical list alongside the others.
struct Cursor {
  const std::vector<Relation>& relations;
  size_t next = 0;
  const Relation* peek() const {
    return next < relations.size() ? &relations[next] : nullptr;
  }
  // The relation with this triple, consumed, or nullptr.
  const Relation* take(const Relation& triple) {
    const Relation* r = peek();
    if (r == nullptr || compareRelations(*r, triple) != 0) return nullptr;
    ++next;
    return r;
  }
};

bool sameVersion(const Relation* a, const Relation* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return a->note == b->note;
}

}  // namespace

std::optional<MergedText> mergeRelations(std::string_view ancestor,
                                         std::string_view ours,
                                         std::string_view theirs) {
  std::optional<std::vector<Relation>> base = readSide(ancestor);
  std::optional<std::vector<Relation>> mine = readSide(ours);
  std::optional<std::vector<Relation>> other = readSide(theirs);
  if (!base || !mine || !other) return std::nullopt;

  MergedText merged;
  std::vector<Relation> clean;  // merged relations not yet written
  Cursor a{*base}, o{*mine}, t{*other};
  while (true) {
    // The least triple still ahead on any side.
    const Relation* least = nullptr;
    for (const Cursor* c : {&a, &o, &t}) {
      const Relation* r = c->peek();
      if (r != nullptr &&
          (least == nullptr || compareRelations(*r, *least) < 0))
        least = r;
    }
    if (least == nullptr) break;
    Relation triple = *least;
    const Relation* inBase = a.take(triple);
    const Relation* inOurs = o.take(triple);
    const Relation* inTheirs = t.take(triple);

    const Relation* result = nullptr;
    if (sameVersion(inOurs, inTheirs)) {
      result = inOurs;
    } else if (inBase != nullptr &&
               (inOurs == nullptr || inTheirs == nullptr)) {
      // Removed on one side: a removal is a decision about the relation,
      // whatever the other side did to its note.
      result = nullptr;
    } else if (sameVersion(inOurs, inBase)) {
      result = inTheirs;
    } else if (sameVersion(inTheirs, inBase)) {
      result = inOurs;
    } else {
      merged.text += formatRelations(clean);
      clean.clear();
      merged.text += conflictBlock(formatRelations({*inOurs}),
                                   formatRelations({*inTheirs}));
      merged.conflicted = true;
      continue;
    }
    if (result != nullptr) clean.push_back(*result);
  }
  merged.text += formatRelations(clean);
  return merged;
}

}  // namespace vetkar
