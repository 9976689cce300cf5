#include "query/rel.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/atom.h"
#include "core/chunks.h"
#include "core/error.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "store/store.h"
#include "store/verbs.h"

namespace vetkar {

namespace {

constexpr size_t kRelPiece = 16384;

// The entity's relations among relations[begin, end), as read from its side,
// in stored order.
std::vector<Relation> relationsFrom(const Store& store, Atom entity,
                                    size_t begin, size_t end) {
  // A memory holds a handful of verbs and up to a million relations, so each
  // distinct verb is looked up once, and then found again by its atom.
  VerbLookup verbs(store.verbs);
  std::vector<std::pair<Atom, const VerbMatch*>> known;
  auto matchOf = [&](Atom name) {
    for (const auto& [verb, match] : known)
      if (verb == name) return match;
    const VerbMatch* match = verbs.find(name);
    if (match == nullptr) fail("unknown verb: " + name.str());
    known.emplace_back(name, match);
    return match;
  };
  std::vector<Relation> seen;
  for (size_t i = begin; i < end; ++i) {
    const Relation& relation = store.relations[i];
    const VerbDecl& verb = *matchOf(relation.verb)->verb;

    // The subject test comes first, so a relation from the entity to itself
    // is listed once, as stored.
    if (relation.subject == entity) {
      seen.push_back(relation);
    } else if (relation.object == entity) {
      if (verb.symmetric || !verb.inverse.empty()) {
        Relation turned{entity, relation.verb, relation.subject, relation.note};
        if (!verb.symmetric) turned.verb = verb.inverse;
        seen.push_back(std::move(turned));
      } else {
        seen.push_back(relation);
      }
    }
  }
  return seen;
}

}  // namespace

RelationsOf relationsOf(const Store& store, const std::string& id) {
  const std::string entity = resolveId(store, id);
  // An undeclared verb anywhere fails the listing, not only on the entity's
  // own relations, so a broken schema shows whichever entity is asked about.
  // Every relation is looked at, in runs on every thread; the first run to
  // fail is the one whose error a single pass would have met.
  const Atom entityAtom = entity;
  std::vector<std::vector<Relation>> found(
      pieceCount(store.relations.size(), kRelPiece));
  forEachPiece(sharedPool(), store.relations.size(), kRelPiece,
               [&](size_t run, size_t begin, size_t end) {
                 found[run] = relationsFrom(store, entityAtom, begin, end);
               });

  std::vector<std::pair<std::string, Relation>> lines;
  for (std::vector<Relation>& run : found) {
    for (Relation& seen : run) {
      std::string line = relationLine(seen);
      lines.emplace_back(std::move(line), std::move(seen));
    }
  }
  std::sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  RelationsOf listing{entity, {}};
  listing.relations.reserve(lines.size());
  for (auto& [line, relation] : lines)
    listing.relations.push_back(std::move(relation));
  return listing;
}

std::string formatRelationsOf(const RelationsOf& listing) {
  if (listing.relations.empty()) return "no relations for " + listing.id;
  std::vector<std::string> lines;
  lines.reserve(listing.relations.size());
  for (const Relation& relation : listing.relations)
    lines.push_back(relationLine(relation));
  return join(lines, "\n");
}

std::string rel(const Store& store, const std::string& id) {
  return formatRelationsOf(relationsOf(store, id));
}

SubjectsOf subjectsOf(const Store& store, const std::string& verb,
                      const std::string& id) {
  const std::string entity = resolveId(store, id);
  VerbMatch match = lookupVerb(store.verbs, verb);
  const VerbDecl& declaration = *match.verb;
  // Compared by atom, one integer for each end of a million relations.
  const Atom entityAtom = entity, verbAtom = declaration.name;
  // The ends found in relations[begin, end), in stored order.
  auto othersIn = [&](size_t begin, size_t end) {
    std::vector<std::string_view> others;
    for (size_t i = begin; i < end; ++i) {
      const Relation& relation = store.relations[i];
      if (relation.verb != verbAtom) continue;
      if (declaration.symmetric) {
        // Either end may hold the entity, whichever name was asked for.
        if (relation.object == entityAtom)
          others.push_back(relation.subject);
        else if (relation.subject == entityAtom)
          others.push_back(relation.object);
      } else if (!match.viaInverse) {
        if (relation.object == entityAtom) others.push_back(relation.subject);
      } else {
        if (relation.subject == entityAtom) others.push_back(relation.object);
      }
    }
    return others;
  };
  std::vector<std::vector<std::string_view>> found(
      pieceCount(store.relations.size(), kRelPiece));
  forEachPiece(sharedPool(), store.relations.size(), kRelPiece,
               [&](size_t run, size_t begin, size_t end) {
                 found[run] = othersIn(begin, end);
               });
  std::vector<std::string_view> ids;
  for (const std::vector<std::string_view>& run : found)
    ids.insert(ids.end(), run.begin(), run.end());
  std::sort(ids.begin(), ids.end());
  SubjectsOf listing{verb, entity, {}};
  listing.subjects.reserve(ids.size());
  for (std::string_view other : ids) {
    // The label of exactly this id, without following a redirect; an id
    // that names no entity stands for its own label.
    const Entity* found = store.entities.find(other);
    std::string_view label =
        found != nullptr ? std::string_view(found->label) : other;
    listing.subjects.emplace_back(std::string(other), std::string(label));
  }
  return listing;
}

std::string formatSubjectsOf(const SubjectsOf& listing) {
  if (listing.subjects.empty()) return "none";
  std::vector<std::string> lines;
  lines.reserve(listing.subjects.size());
  for (const auto& [other, label] : listing.subjects)
    lines.push_back(other + " (" + label + ")");
  return join(lines, "\n");
}

std::string who(const Store& store, const std::string& verb,
                const std::string& id) {
  return formatSubjectsOf(subjectsOf(store, verb, id));
}

}  // namespace vetkar
