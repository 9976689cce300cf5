#include "sync/entity_merge.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/error.h"
#include "core/model.h"
#include "core/text.h"
#include "store/entity_file.h"
#include "sync/conflict.h"

namespace vetkar {

namespace {

// One front-matter field of an entity, whichever way it is held.
template <auto Member>
std::string_view fieldOf(const Entity& entity) {
  return entity.*Member;
}
template <auto Member>
void setField(Entity& entity, std::string_view value) {
  entity.*Member = std::remove_reference_t<decltype(entity.*Member)>(value);
}

std::optional<Entity> readSide(std::string_view text, std::string_view stem) {
  try {
    return parseEntity(text, stem);
  } catch (const VetkarError&) {
    return std::nullopt;
  }
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

std::vector<std::string> mergeAliases(const std::vector<std::string>& base,
                                      const std::vector<std::string>& ours,
                                      const std::vector<std::string>& theirs) {
  std::vector<std::string> merged;
  auto keep = [&](const std::string& alias) {
    bool removed = contains(base, alias) &&
                   (!contains(ours, alias) || !contains(theirs, alias));
    if (!removed && !contains(merged, alias)) merged.push_back(alias);
  };
  for (const std::string& alias : ours) keep(alias);
  for (const std::string& alias : theirs) keep(alias);
  return merged;
}

// One front-matter field left in conflict: the line it has on each side.
struct FieldConflict {
  std::string oursLine;    // "" when ours does not write the line
  std::string theirsLine;  // the same for theirs
  std::string key;
};

}  // namespace

std::optional<MergedText> mergeEntities(std::string_view ancestor,
                                        std::string_view ours,
                                        std::string_view theirs,
                                        std::string_view stem,
                                        const BodyMerge& mergeBodies) {
  Entity base;  // no ancestor: every field empty
  if (!trim(ancestor).empty()) {
    std::optional<Entity> parsed = readSide(ancestor, stem);
    if (!parsed) return std::nullopt;
    base = *parsed;
  }
  std::optional<Entity> mine = readSide(ours, stem);
  std::optional<Entity> other = readSide(theirs, stem);
  if (!mine || !other) return std::nullopt;

  MergedText merged;
  Entity result = *mine;
  std::vector<FieldConflict> conflicts;
  // The fields in the order formatEntity writes them; a redirect line is
  // written only when there is one.
  struct Field {
    const char* key;
    std::string_view (*get)(const Entity&);
    void (*set)(Entity&, std::string_view);
    bool optional;  // a redirect line is written only when there is one
  };
  for (const Field& field :
       {Field{"id", &fieldOf<&Entity::id>, &setField<&Entity::id>, false},
        Field{"type", &fieldOf<&Entity::type>, &setField<&Entity::type>, false},
        Field{"label", &fieldOf<&Entity::label>, &setField<&Entity::label>,
              false},
        Field{"created", &fieldOf<&Entity::created>,
              &setField<&Entity::created>, false},
        Field{"redirect", &fieldOf<&Entity::redirect>,
              &setField<&Entity::redirect>, true}}) {
    const std::string_view a = field.get(base);
    const std::string_view o = field.get(*mine);
    const std::string_view t = field.get(*other);
    if (o == t || t == a) continue;  // result holds ours already
    if (o == a) {
      field.set(result, t);
      continue;
    }
    auto line = [&](std::string_view value) {
      bool written = !value.empty() || !field.optional;
      return written ? std::string(field.key) + ": " + std::string(value) + "\n"
                     : std::string();
    };
    conflicts.push_back({line(o), line(t), field.key});
  }
  result.aliases = mergeAliases(base.aliases, mine->aliases, other->aliases);

  const std::string& a = base.body;
  const std::string& o = mine->body;
  const std::string& t = other->body;
  if (o == t || t == a) {
    result.body = o;
  } else if (o == a) {
    result.body = t;
  } else {
    MergedText body = mergeBodies(a, o, t);
    std::string_view text = body.text;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
      text.remove_suffix(1);
    result.body = text;
    merged.conflicted = body.conflicted;
  }

  merged.text = formatEntity(result);
  for (const FieldConflict& conflict : conflicts) {
    std::string block = conflictBlock(conflict.oursLine, conflict.theirsLine);
    // Ours stands in the text; its line becomes the block, or the block
    // goes where the line would be: only a redirect line can be missing,
    // and it is the last before the closing "---".
    size_t at = conflict.oursLine.empty()
                    ? merged.text.find("\n---\n", 4) + 1
                    : merged.text.find("\n" + conflict.key + ": ") + 1;
    merged.text.replace(at, conflict.oursLine.size(), block);
    merged.conflicted = true;
  }
  return merged;
}

}  // namespace vetkar
