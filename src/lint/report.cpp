#include "lint/report.h"

#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/names.h"
#include "core/relation_text.h"
#include "core/text.h"
#include "store/cycles.h"
#include "store/relations_file.h"
#include "store/verbs.h"

namespace vetkar {

namespace {

// For each relation, whether an identical triple comes before it in the
// list. Sorting positions costs 4 bytes a relation where a hash set of the
// triples costs some 80.
std::vector<bool> laterDuplicates(const std::vector<Relation>& relations) {
  std::vector<bool> duplicate(relations.size(), false);
  std::vector<uint32_t> order = sortedPositions(relations);
  // The sort is stable, so the first of identical triples leads its run.
  for (size_t k = 1; k < order.size(); ++k)
    if (sameTriple(relations[order[k]], relations[order[k - 1]]))
      duplicate[order[k]] = true;
  return duplicate;
}

// The loader keeps a problem of one line as a message that starts with the
// line's number ("schema.md:3: ...", "line 4: ..."); 0 for any other.
size_t lineNumberAfter(std::string_view message, std::string_view prefix) {
  if (!startsWith(message, prefix)) return 0;
  size_t number = 0, i = prefix.size();
  if (i == message.size() || message[i] < '0' || message[i] > '9') return 0;
  for (; i < message.size() && message[i] >= '0' && message[i] <= '9'; ++i)
    number = number * 10 + static_cast<size_t>(message[i] - '0');
  return i < message.size() && message[i] == ':' ? number : 0;
}

}  // namespace

LintReport lintReport(const Store& store) {
  std::vector<LintFinding> errors, warnings;
  auto error = [&](std::string file, std::string text) {
    errors.push_back({std::move(file), std::move(text)});
  };
  auto warn = [&](std::string file, std::string text) {
    warnings.push_back({std::move(file), std::move(text)});
  };

  for (const std::string& message : store.schemaErrors) {
    error("schema.md", message);
    errors.back().line = lineNumberAfter(message, "schema.md:");
  }
  // These name their file in the text; the Store keeps no other record of
  // it.
  for (const std::string& message : store.entityErrors) error("", message);
  for (const std::string& message : store.malformedLines) {
    error("relations.tsv", "relations.tsv: malformed " + message);
    errors.back().line = lineNumberAfter(message, "line ");
  }

  VerbLookup verbs(store.verbs);
  // The entities some relation names, as found for the checks below.
  std::unordered_set<const Entity*> referenced;
  referenced.reserve(store.entities.size());
  std::vector<bool> duplicate = laterDuplicates(store.relations);
  const Entity* subject = nullptr;
  for (size_t i = 0; i < store.relations.size(); ++i) {
    const Relation& r = store.relations[i];
    // The list is sorted by subject: most subjects are the one before.
    if (i == 0 || r.subject != store.relations[i - 1].subject)
      subject = store.entities.find(r.subject);
    const VerbMatch* match = verbs.find(r.verb);
    if (!match) {
      error("relations.tsv", "unknown verb: " + relationText(r));
    } else if (match->viaInverse) {
      error("relations.tsv",
            "relation uses inverse verb name (store canonical '" +
                match->verb->name + "'): " + relationText(r));
    }
    const Entity* object = store.entities.find(r.object);
    auto checkEnd = [&](Atom id, const Entity* entity) {
      if (entity == nullptr)
        error("relations.tsv", "dangling id " + id + " in: " + relationText(r));
      else if (isTombstone(*entity))
        warn("relations.tsv", "relation references merged tombstone " + id +
                                  ": " + relationText(r));
    };
    checkEnd(r.subject, subject);
    checkEnd(r.object, object);
    if (subject != nullptr) referenced.insert(subject);
    if (object != nullptr) referenced.insert(object);
    if (r.subject == r.object)
      error("relations.tsv", "self relation: " + relationText(r));
    if (duplicate[i])
      error("relations.tsv", "duplicate relation: " + relationText(r));
    if (!match) continue;
    if (!inStoredOrder(*match->verb, r.subject, r.object))
      error("relations.tsv",
            "non-canonical symmetric relation (subject must sort first): " +
                relationText(r));
    if (subject == nullptr || object == nullptr) continue;
    std::string problem =
        domainRangeProblem(r, *subject, *object, *match->verb);
    if (!problem.empty()) warn("relations.tsv", std::move(problem));
  }

  for (std::string& message : findCycles(store.relations))
    error("relations.tsv", std::move(message));

  std::unordered_set<std::string_view> typeNames;
  for (const TypeDecl& type : store.types) typeNames.insert(type.name);
  for (const Entity& entity : store.entities) {
    bool live = !isTombstone(entity);
    const std::string entityFile = "entities/" + entity.file + ".md";
    if (live && entity.type != kPreferenceType && !referenced.contains(&entity))
      warn(entityFile, "orphan entity: " + entity.id);
    if (entity.id != entity.file)
      warn(entityFile, "entity id " + entity.id + " differs from filename " +
                           entity.file + ".md");
    if (live && !typeNames.contains(entity.type))
      warn(entityFile,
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
