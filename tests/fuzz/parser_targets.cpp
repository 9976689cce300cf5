// The three file readers, each checked against the writer it pairs with.

#include <string>

#include "core/error.h"
#include "core/text.h"
#include "store/entity_file.h"
#include "store/relations_file.h"
#include "store/schema.h"
#include "targets.h"

namespace vetkar::fuzz {

namespace {

// A lone "\r" counts as a line break here, unlike in isCleanEntityValue.
bool hasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A single-line value as the readers hand it out: trimmed, no line break.
bool isCleanValue(std::string_view text) {
  return trim(text) == text && !hasLineBreak(text);
}

// Entity files break lines only at "\n": a lone "\r" may stand inside a
// value.
bool isCleanEntityValue(std::string_view text) {
  return trim(text) == text && text.find('\n') == std::string_view::npos;
}

// What one more read does to a body: its "\r\n" pairs become "\n", in one
// pass from the left (so "\r\r\n" becomes "\r\n").
std::string rereadBody(std::string_view body) {
  std::string result;
  for (size_t i = 0; i < body.size(); ++i) {
    // For "\r\r\n" the first "\r" is followed by another "\r" and stays, the second is followed by
    // "\n" and goes. The bound on i + 1 keeps a "\r" that ends the body.
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    result += body[i];
  }
  return result;
}

}  // namespace

// There is no try around the parse: problems in the text are expected in schemaErrors, and an
// exception would escape to the fuzzer.
void schemaTarget(std::string_view input) {
  Schema schema = parseSchema(input);
  for (const TypeDecl& type : schema.types) {
    if (!isSlug(type.name)) broken("type name is not a slug");
    // Descriptions are the later cells joined with " | ", so an empty
    // first cell leaves them starting with a space.
    if (hasLineBreak(type.description)) broken("type description not clean");
  }
  for (const VerbDecl& verb : schema.verbs) {
    if (!isSlug(verb.name)) broken("verb name is not a slug");
    if (!verb.inverse.empty() && !isSlug(verb.inverse))
      broken("inverse name is not a slug");
    if (verb.symmetric && !verb.inverse.empty())
      broken("symmetric verb with an inverse");
    // from and to must be trimmed as well, while the description is only held to one line, like
    // that of a type.
    if (!isCleanValue(verb.from) || !isCleanValue(verb.to) ||
        hasLineBreak(verb.description))
      broken("verb field not clean");
  }
  for (const LineProblem& error : schema.schemaErrors) {
    std::string place = error.line
                            ? "schema.md:" + std::to_string(error.line) + ":"
                            : std::string("schema.md: ");
    if (!startsWith(error.message, place))
      broken("schema error without its line's place");
  }
}

void entityTarget(std::string_view input) {
  Entity entity;
  try {
    entity = parseEntity(input, "stem");
  } catch (const VetkarError&) {
    // Refusing the input with a VetkarError is a valid outcome; any other exception still escapes.
    return;
  }
  if (entity.id.empty() || entity.type.empty() || entity.label.empty())
    broken("entity without id, type or label");
  // An empty created or redirect passes this test, as only id, type and label are required above.
  for (std::string_view value :
       {std::string_view(entity.id), entity.type.view(),
        std::string_view(entity.label), entity.created.view(),
        entity.redirect.view()})
    if (!isCleanEntityValue(value)) broken("front-matter value not clean");
  for (const std::string& alias : entity.aliases)
    if (alias.empty() || !isCleanEntityValue(alias) ||
        alias.find(',') != std::string::npos)
      broken("alias not clean");
  // The test for an empty body comes first because size() - 1 would wrap around on it.
  if (!entity.body.empty() &&
      (hasLineBreak(std::string_view(entity.body).substr(0, 1)) ||
       hasLineBreak(
           std::string_view(entity.body).substr(entity.body.size() - 1))))
    broken("body starts or ends with a line break");
  if (fileStem(entity) != "stem") broken("file is not the stem");

  // The second read is given the id as its stem, so fileStem must now return the id where it
  // returned "stem" before. The body is compared with rereadBody because the first read can leave
  // a "\r\n" that the second one shortens.
  Entity back = parseEntity(formatEntity(entity), entity.id);
  if (back.id != entity.id || back.type != entity.type ||
      back.label != entity.label || back.created != entity.created ||
      back.redirect != entity.redirect || back.aliases != entity.aliases ||
      back.body != rereadBody(entity.body) || fileStem(back) != entity.id)
    broken("entity does not read back as written");
}

void relationsTarget(std::string_view input) {
  ParsedRelations parsed = parseRelations(input);
  for (const Relation& r : parsed.relations) {
    // An end need not be trimmed, only hold more than blanks. A tab or line break inside it would
    // be taken for a separator when the line is read again.
    for (std::string_view end :
         {r.subject.view(), r.verb.view(), r.object.view()})
      if (trim(end).empty() || hasLineBreak(end) ||
          end.find('\t') != std::string::npos)
        broken("relation end empty or holding a separator");
    if (!isCleanValue(r.note) || r.note.view().find('\t') != std::string::npos)
      broken("note not clean");
  }
  // Lines count from 1, so a 0 means that the number was never set.
  for (const LineProblem& line : parsed.malformedLines)
    if (line.line == 0 ||
        !startsWith(line.message, "line " + std::to_string(line.line) + ": "))
      broken("malformed line without its number");

  // This compares the lists before normalizing, so the order and any repeated relations must
  // survive the round trip too.
  ParsedRelations back = parseRelations(formatRelations(parsed.relations));
  if (back.relations != parsed.relations || !back.malformedLines.empty())
    broken("relations do not read back as written");

  std::vector<Relation> normalized = normalizeRelations(parsed.relations);
  // Neighbours must strictly increase, so an equal pair fails as a duplicate. Starting at 1 lets
  // lists of no or one relation pass.
  for (size_t i = 1; i < normalized.size(); ++i)
    if (compareRelations(normalized[i - 1], normalized[i]) >= 0)
      broken("normalized relations out of order or duplicated");
  if (normalizeRelations(normalized) != normalized)
    broken("normalizing twice changes the relations");
}

}  // namespace vetkar::fuzz
