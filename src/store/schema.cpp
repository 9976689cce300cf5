/*
 * Turns the text of schema.md into type and verb declarations plus a list of problems, and
 * supplies the text for a new one. parseSchema goes line by line, cuts the rest of a declaration
 * at "|" into trimmed cells and checks them with isSlug and fieldValue. A malformed line is
 * reported and skipped, so later declarations still count. A second pass over the accepted verbs
 * reports repeated names.
 */
#include "store/schema.h"

#include <unordered_set>

#include "core/text.h"

namespace vetkar {

namespace {

std::vector<std::string_view> trimmedCells(std::string_view text) {
  std::vector<std::string_view> cells = split(text, '|');
  for (std::string_view& cell : cells) cell = trim(cell);
  return cells;
}

std::optional<VerbDecl> parseVerbCells(const std::vector<std::string_view>& p) {
  // The cells are read by position: name, inverse, symmetric, from, to. What follows is
  // description and may be absent.
  if (p.size() < 5 || !isSlug(p[0])) return std::nullopt;
  auto inverse = fieldValue(p[1], "inverse");
  auto symmetric = fieldValue(p[2], "symmetric");
  auto from = fieldValue(p[3], "from");
  auto to = fieldValue(p[4], "to");
  // A key in the wrong place gives nullopt, so the order of the fields is fixed. An empty value
  // passes here: "from:" is kept as an empty string, while an empty inverse or symmetric fails the
  // checks below.
  if (!inverse || !symmetric || !from || !to) return std::nullopt;
  if (*symmetric != "yes" && *symmetric != "no") return std::nullopt;
  if (*inverse != "-" && !isSlug(*inverse)) return std::nullopt;
  VerbDecl verb;
  verb.name = std::string(p[0]);
  verb.symmetric = *symmetric == "yes";
  verb.from = std::string(*from);
  verb.to = std::string(*to);
  // The description may itself contain "|": the cells from index 5 on are put together again.
  verb.description = join(p, " | ", 5);
  // A symmetric verb drops its inverse even when one is given, so that name does not count in the
  // duplicate check either.
  if (*inverse != "-" && !verb.symmetric) verb.inverse = std::string(*inverse);
  return verb;
}

}  // namespace

bool isSlug(std::string_view text) {
  if (text.empty() || text.front() == '-' || text.back() == '-') return false;
  char previous = '\0';
  for (char c : text) {
    bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!allowed || (c == '-' && previous == '-')) return false;
    previous = c;
  }
  return true;
}

std::optional<std::string_view> fieldValue(std::string_view cell,
                                           std::string_view key) {
  // The size test comes first because it guarantees that cell[key.size()] exists.
  if (cell.size() <= key.size() || !startsWith(cell, key) ||
      cell[key.size()] != ':')
    return std::nullopt;
  return trim(cell.substr(key.size() + 1));
}

Schema parseSchema(std::string_view text) {
  Schema schema;
  LineReader reader(text);
  std::string_view line;
  size_t lineNumber = 0;
  auto malformed = [&](std::string_view kind, std::string_view text) {
    schema.schemaErrors.push_back(
        {lineNumber, "schema.md:" + std::to_string(lineNumber) +
                         ": malformed " + std::string(kind) +
                         " line: " + std::string(text)});
  };
  while (reader.next(line)) {
    ++lineNumber;
    std::string_view t = trim(line);
    if (startsWith(t, "- type:")) {
      // 7 is the length of "- type:", and of "- verb:" below.
      std::vector<std::string_view> cells = trimmedCells(t.substr(7));
      if (!isSlug(cells[0])) {
        malformed("type", t);
        continue;
      }
      schema.types.push_back(
          TypeDecl{std::string(cells[0]), join(cells, " | ", 1)});
    } else if (startsWith(t, "- verb:")) {
      std::optional<VerbDecl> verb = parseVerbCells(trimmedCells(t.substr(7)));
      if (!verb) {
        malformed("verb", t);
        continue;
      }
      schema.verbs.push_back(std::move(*verb));
    }
  }

  // Verb names and inverse names share one namespace.
  std::unordered_set<std::string> seen;
  auto note = [&](const std::string& name) {
    if (!seen.insert(name).second)
      schema.schemaErrors.push_back(
          {0, "schema.md: verb name used twice: " + name});
  };
  for (const VerbDecl& verb : schema.verbs) {
    note(verb.name);
    // Verbs without an inverse must be skipped, or the second of them would be reported as
    // repeating the empty name.
    if (!verb.inverse.empty()) note(verb.inverse);
  }
  return schema;
}

std::string_view defaultSchema() {
  return R"(# Schema

Free markdown is allowed; only the `- type:` and `- verb:` lines are read.

## Types
- type: person | A human
- type: machine | A computer
- type: project | A code repository or project; aliases hold its git URLs
- type: preference | A rule or habit; scope given by applies-to
- type: concept | Anything else worth remembering

## Verbs
- verb: relates-to | inverse: - | symmetric: yes | from: any | to: any | Generic association
- verb: part-of | inverse: contains | symmetric: no | from: any | to: any | Subject is a component of object
- verb: applies-to | inverse: scope-of | symmetric: no | from: preference | to: any | Preference applies to object (none = everywhere)
- verb: supersedes | inverse: superseded-by | symmetric: no | from: any | to: any | Subject replaces object
- verb: contradicts | inverse: contradicted-by | symmetric: no | from: any | to: any | Subject contradicts object; subject is the newer statement
- verb: depends-on | inverse: required-by | symmetric: no | from: any | to: any | Subject needs object
- verb: uses | inverse: used-by | symmetric: no | from: any | to: any | Subject uses object
- verb: owns | inverse: owned-by | symmetric: no | from: person | to: any | Subject owns object
)";
}

}  // namespace vetkar
