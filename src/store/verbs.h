#pragma once

// The verb rules the whole system applies to relations, as the schema
// declares them: lookup by name or inverse name, the one stored form of a
// relation and the domain/range check.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/model.h"

namespace vetkar {

struct VerbMatch {
  const VerbDecl* verb = nullptr;  // points into the list that was searched
  bool viaInverse = false;
};

// A verb's own name wins over another verb's inverse name; of two verbs with
// the same name the first in schema order wins. Nothing when no verb has the
// name.
std::optional<VerbMatch> findVerb(const std::vector<VerbDecl>& verbs,
                                  std::string_view name);

// findVerb for a verb the user named: raises "unknown verb: " + name.
VerbMatch lookupVerb(const std::vector<VerbDecl>& verbs, std::string_view name);

// findVerb for the relations of a whole file, a million of them under a
// handful of verb names: each distinct name is looked up once.
class VerbLookup {
 public:
  explicit VerbLookup(const std::vector<VerbDecl>& verbs) : verbs_(verbs) {}
  // The match for `name`, or nullptr when no verb has that name. Valid as
  // long as the lookup and the list of verbs.
  const VerbMatch* find(std::string_view name);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  const std::vector<VerbDecl>& verbs_;
  std::unordered_map<std::string, std::optional<VerbMatch>, Hash,
                     std::equal_to<>>
      matches_;
};

// The stored form of what a user typed: the verb's own name, the ends swapped
// for an inverse name, the smaller id first for a symmetric verb. The note is
// empty. Raises like lookupVerb.
Relation canonicalRelation(const std::vector<VerbDecl>& verbs,
                           std::string_view subject, std::string_view verbName,
                           std::string_view object);

// Whether a relation of the verb between the two ids is in its stored
// order: for a symmetric verb, the smaller id first; any order otherwise.
bool inStoredOrder(const VerbDecl& verb, std::string_view subject,
                   std::string_view object);

bool typeMatches(std::string_view declared, std::string_view actual);

// The "domain/range mismatch: ..." text, or "" when the relation fits its
// verb, names a missing entity, or has an undeclared verb.
std::string domainRangeProblem(const Store& store, const Relation& relation);
// The same for a relation whose ends and verb (as lookupVerb finds it) are
// already at hand.
std::string domainRangeProblem(const Relation& relation, const Entity& subject,
                               const Entity& object, const VerbDecl& verb);

}  // namespace vetkar
