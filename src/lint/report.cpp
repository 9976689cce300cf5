#include "lint/report.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/chunks.h"
#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "lint/acyclic.h"
#include "store/cycles.h"
#include "store/relations_file.h"
#include "store/verbs.h"

namespace vetkar {

namespace {

// Relations handed to one task of the report at a time.
constexpr size_t kReportPiece = 8192;

// How many relations ahead of the one in hand the report asks for the
// memory of its ends.
constexpr size_t kReportAhead = 8;

// For each relation, whether an identical triple comes before it in the
// list. A list in sorted order (as every save leaves it) has its identical
// triples side by side, which the pieces see at once; any other list is
// sorted by position, 4 bytes a relation where a hash set of the triples
// costs some 80.
std::vector<uint8_t> laterDuplicates(const std::vector<Relation>& relations,
                                     WorkerPool& pool) {
  std::vector<uint8_t> duplicate(relations.size(), 0);
  std::vector<uint8_t> sortedPiece(pieceCount(relations.size(), kReportPiece),
                                   1);
  forEachPiece(pool, relations.size(), kReportPiece,
               [&](size_t piece, size_t first, size_t last) {
                 for (size_t k = first > 0 ? first : 1; k < last; ++k) {
                   int c = compareRelations(relations[k - 1], relations[k]);
                   if (c > 0) {
                     sortedPiece[piece] = 0;
                     return;
                   }
                   duplicate[k] = c == 0;
                 }
               });
  bool sorted = std::all_of(sortedPiece.begin(), sortedPiece.end(),
                            [](uint8_t s) { return s != 0; });
  if (sorted) return duplicate;
  std::fill(duplicate.begin(), duplicate.end(), 0);
  std::vector<uint32_t> order = sortedPositions(relations);
  // The sort is stable, so the first of identical triples leads its run.
  for (size_t k = 1; k < order.size(); ++k)
    if (sameTriple(relations[order[k]], relations[order[k - 1]]))
      duplicate[order[k]] = 1;
  return duplicate;
}

// Whether no relation of part-of or of supersedes lies on a cycle of its
// verb: then the search that names each one that does has nothing to find.
bool everyAcyclicVerbIsAcyclic(
    const std::vector<Relation>& relations, const EntityIndex& index,
    const RelationEnds& ends,
    const std::vector<std::array<std::vector<uint32_t>, kAcyclicVerbs.size()>>&
        pieceAcyclic,
    bool haveEnds) {
  // An entity's node is its position; an id without one gets a number
  // after them.
  std::unordered_map<Atom, uint32_t> others;
  auto node = [&](uint32_t position, Atom id) {
    if (position != EntityIndex::kNone) return position;
    return others
        .try_emplace(id, static_cast<uint32_t>(index.size() + others.size()))
        .first->second;
  };
  for (size_t k = 0; k < kAcyclicVerbs.size(); ++k) {
    std::vector<Edge> edges;
    for (const auto& piece : pieceAcyclic)
      for (uint32_t i : piece[k])
        edges.push_back(
            {node(haveEnds ? ends.subject[i] : index.find(relations[i].subject),
                  relations[i].subject),
             node(haveEnds ? ends.object[i] : index.find(relations[i].object),
                  relations[i].object)});
    if (!isAcyclic(index.size() + others.size(), edges)) return false;
  }
  return true;
}

// A name that finds a declared verb, with what the domain and range
// check needs of it as atoms: a million relations then compare integers.
struct KnownVerb {
  Atom name;
  VerbMatch match;
  bool fromAny, toAny;
  Atom from, to;
  // Whether ends of these types pass the check that domainRangeProblem
  // makes; only a relation that fails it has the message made.
  bool fits(Atom subjectType, Atom objectType) const {
    auto fromFits = [&](Atom type) { return fromAny || type == from; };
    auto toFits = [&](Atom type) { return toAny || type == to; };
    if (fromFits(subjectType) && toFits(objectType)) return true;
    return match.verb->symmetric && fromFits(objectType) && toFits(subjectType);
  }
};

// Every name findVerb knows: a verb's own name before any inverse name, and
// of two verbs with one name the first.
std::vector<KnownVerb> knownVerbs(const std::vector<VerbDecl>& verbs) {
  std::vector<KnownVerb> known;
  auto add = [&](const std::string& name, const VerbDecl& verb,
                 bool viaInverse) {
    if (name.empty()) return;
    Atom atom = name;
    for (const KnownVerb& k : known)
      if (k.name == atom) return;
    known.push_back({atom, VerbMatch{&verb, viaInverse}, verb.from == kAnyType,
                     verb.to == kAnyType, Atom(verb.from), Atom(verb.to)});
  };
  for (const VerbDecl& verb : verbs) add(verb.name, verb, false);
  for (const VerbDecl& verb : verbs) add(verb.inverse, verb, true);
  return known;
}

}  // namespace

LintReport lintReport(const Store& store) {
  WorkerPool& pool = sharedPool();
  EntityIndex index(store.entities, pool);
  return lintReport(store, index, findEnds(index, store.relations, pool), pool,
                    store.relationsInSavedOrder);
}

LintReport lintReport(const Store& store, const EntityIndex& index,
                      const RelationEnds& ends, WorkerPool& pool,
                      bool savedOrder) {
  std::vector<LintFinding> errors, warnings;
  auto error = [&](std::string file, std::string text) {
    errors.push_back({std::move(file), std::move(text)});
  };
  auto warn = [&](std::string file, std::string text) {
    warnings.push_back({std::move(file), std::move(text)});
  };

  for (const LineProblem& problem : store.schemaErrors) {
    error("schema.md", problem.message);
    errors.back().line = problem.line;
  }
  // These name their file in the text; the Store keeps no other record of
  // it.
  for (const std::string& message : store.entityErrors) error("", message);
  for (const LineProblem& problem : store.malformedLines) {
    error("relations.tsv", "relations.tsv: malformed " + problem.message);
    errors.back().line = problem.line;
  }

  // Each piece of the list keeps its own findings; joined in piece order
  // they are in list order, as one pass would give them.
  const std::vector<Relation>& relations = store.relations;
  const bool haveEnds = ends.subject.size() == relations.size();
  // A list in saved order has none, and needs no mark for each relation.
  const std::vector<uint8_t> duplicate =
      savedOrder ? std::vector<uint8_t>() : laterDuplicates(relations, pool);
  size_t pieces = pieceCount(relations.size(), kReportPiece);
  std::vector<std::vector<LintFinding>> pieceErrors(pieces),
      pieceWarnings(pieces);
  // The relations of each verb that must not form a cycle, per piece.
  std::vector<std::array<std::vector<uint32_t>, kAcyclicVerbs.size()>>
      pieceAcyclic(pieces);
  const std::vector<KnownVerb> known = knownVerbs(store.verbs);
  std::array<Atom, kAcyclicVerbs.size()> acyclic;
  for (size_t k = 0; k < kAcyclicVerbs.size(); ++k)
    acyclic[k] = kAcyclicVerbs[k];
  // The entities some relation names, marked as the relations go: marks
  // set from several threads all say the same. A mark already set is not
  // written again, which keeps the threads from taking its cache line from
  // one another.
  std::vector<uint8_t> referenced(index.size(), 0);
  auto markReferenced = [&](uint32_t position) {
    if (position == EntityIndex::kNone) return;
    std::atomic_ref<uint8_t> mark(referenced[position]);
    if (mark.load(std::memory_order_relaxed) == 0)
      mark.store(1, std::memory_order_relaxed);
  };
  forEachPiece(
      pool, relations.size(), kReportPiece,
      [&](size_t piece, size_t first, size_t last) {
        auto error = [&](std::string text) {
          pieceErrors[piece].push_back({"relations.tsv", std::move(text)});
        };
        auto warn = [&](std::string text) {
          pieceWarnings[piece].push_back({"relations.tsv", std::move(text)});
        };
        // Neighbours mostly share their verb: the last one found is tried
        // first.
        const KnownVerb* lastKnown = nullptr;
        auto verbOf = [&](Atom name) -> const KnownVerb* {
          if (lastKnown != nullptr && lastKnown->name == name) return lastKnown;
          for (const KnownVerb& verb : known)
            if (verb.name == name) return lastKnown = &verb;
          return nullptr;
        };
        auto endsOf = [&](size_t i) {
          const Relation& r = relations[i];
          return std::pair<uint32_t, uint32_t>(
              haveEnds ? ends.subject[i] : index.find(r.subject),
              haveEnds ? ends.object[i] : index.find(r.object));
        };
        auto prefetchMark = [&](uint32_t position) {
          if (position == EntityIndex::kNone) return;
          index.prefetchFacts(position);
          __builtin_prefetch(referenced.data() + position);
        };
        for (size_t i = first; i < last; ++i) {
          if (!haveEnds && i + 2 * kReportAhead < last) {
            index.prefetchFind(relations[i + 2 * kReportAhead].subject);
            index.prefetchFind(relations[i + 2 * kReportAhead].object);
          }
          if (i + kReportAhead < last) {
            const auto [subject, object] = endsOf(i + kReportAhead);
            prefetchMark(subject);
            prefetchMark(object);
          }
          const Relation& r = relations[i];
          for (size_t k = 0; k < acyclic.size(); ++k)
            if (r.verb == acyclic[k])
              pieceAcyclic[piece][k].push_back(static_cast<uint32_t>(i));
          const KnownVerb* verb = verbOf(r.verb);
          if (verb == nullptr) {
            error("unknown verb: " + relationText(r));
          } else if (verb->match.viaInverse) {
            error("relation uses inverse verb name (store canonical '" +
                  verb->match.verb->name + "'): " + relationText(r));
          }
          // Plain variables, not a structured binding: the lambdas below
          // capture them, which not every compiler takes of a binding.
          const std::pair<uint32_t, uint32_t> found = endsOf(i);
          const uint32_t subject = found.first, object = found.second;
          markReferenced(subject);
          markReferenced(object);
          auto checkEnd = [&](Atom id, uint32_t position) {
            if (position == EntityIndex::kNone)
              error("dangling id " + std::string(id) +
                    " in: " + relationText(r));
            else if (index.isTombstone(position))
              warn("relation references merged tombstone " + std::string(id) +
                   ": " + relationText(r));
          };
          checkEnd(r.subject, subject);
          checkEnd(r.object, object);
          if (r.subject == r.object) error("self relation: " + relationText(r));
          if (!duplicate.empty() && duplicate[i])
            error("duplicate relation: " + relationText(r));
          if (verb == nullptr) continue;
          // Only a symmetric verb has an order to keep, and only when the
          // starts of two entities' ids are the same are the ids' bytes
          // read.
          auto inOrder = [&] {
            if (subject != EntityIndex::kNone && object != EntityIndex::kNone) {
              int c = index.compareIdStarts(subject, object);
              if (c != 0) return c < 0;
            }
            return inStoredOrder(*verb->match.verb, r.subject, r.object);
          };
          if (verb->match.verb->symmetric && !inOrder())
            error(
                "non-canonical symmetric relation (subject must sort first): " +
                relationText(r));
          if (subject == EntityIndex::kNone || object == EntityIndex::kNone)
            continue;
          if (verb->fits(index.type(subject), index.type(object))) continue;
          std::string problem = domainRangeProblem(
              r, index[subject], index[object], *verb->match.verb);
          if (!problem.empty()) warn(std::move(problem));
        }
      });
  auto append = [](std::vector<LintFinding>& all,
                   std::vector<std::vector<LintFinding>>& some) {
    for (std::vector<LintFinding>& findings : some)
      for (LintFinding& finding : findings) all.push_back(std::move(finding));
  };
  append(errors, pieceErrors);
  append(warnings, pieceWarnings);

  if (!everyAcyclicVerbIsAcyclic(store.relations, index, ends, pieceAcyclic,
                                 haveEnds))
    for (std::string& message : findCycles(store.relations))
      error("relations.tsv", std::move(message));

  std::vector<Atom> typeNames;
  for (const TypeDecl& type : store.types) typeNames.push_back(type.name);
  const Atom preference = kPreferenceType;
  // What is asked of every entity is kept in the index, side by side: only
  // an entity with something to say is read itself, from memory no cache
  // holds.
  for (uint32_t position = 0; position < index.size(); ++position) {
    const Atom type = index.type(position);
    const bool live = !index.isTombstone(position);
    const bool orphan = live && type != preference && !referenced[position];
    const bool typeKnown =
        !live ||
        std::find(typeNames.begin(), typeNames.end(), type) != typeNames.end();
    if (!orphan && index.fileIsId(position) && typeKnown) continue;
    const Entity& entity = index[position];
    const std::string_view file = fileStem(entity);
    auto entityFile = [&] { return "entities/" + std::string(file) + ".md"; };
    if (orphan) warn(entityFile(), "orphan entity: " + entity.id);
    if (entity.id != file)
      warn(entityFile(), "entity id " + entity.id + " differs from filename " +
                             std::string(file) + ".md");
    if (!typeKnown)
      warn(entityFile(),
           "entity " + entity.id + " has type not in schema: " + entity.type);
  }

  std::string text;
  for (const LintFinding& e : errors) text += "error: " + e.text + "\n";
  for (const LintFinding& w : warnings) text += "warning: " + w.text + "\n";
  text += std::to_string(errors.size()) + " errors, " +
          std::to_string(warnings.size()) + " warnings";
  return {std::move(text), errors.size(), warnings.size(), std::move(errors),
          std::move(warnings)};
}

}  // namespace vetkar
