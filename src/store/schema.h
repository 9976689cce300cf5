#pragma once

// schema.md: a Markdown document in which only "- type:" and "- verb:" lines
// are read.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model.h"

namespace vetkar {

struct Schema {
  std::vector<TypeDecl> types;
  std::vector<VerbDecl> verbs;
  std::vector<LineProblem> schemaErrors;
};

// Never fails: every problem becomes a message in schemaErrors.
Schema parseSchema(std::string_view text);

// When `cell` starts with `key` and ":", the rest after the colon, trimmed.
std::optional<std::string_view> fieldValue(std::string_view cell,
                                           std::string_view key);

// Non-empty; only a-z, 0-9 and "-"; no "-" at either end and no "--".
bool isSlug(std::string_view text);

// The schema.md that init writes.
std::string_view defaultSchema();

}  // namespace vetkar
