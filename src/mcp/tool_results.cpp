/*
 * Pairs each tool's answer with the JSON Schema that describes it. An output function calls the
 * query, lint or edit code, or reads the Store after an edit, and builds both the printed text and
 * the record from that outcome. The small schema and record helpers at the top are shared, so a
 * relation or entity has one basic shape across the tools. Objects built by objectOf refuse
 * undeclared properties, so a field added to a record must be added to its schema as well. The
 * warnings list is the exception: it is joined on outside these functions, through withWarnings on
 * the schema side.
 */
#include "mcp/tool_results.h"

#include <initializer_list>
#include <utility>

#include "cli/arguments.h"
#include "context/context.h"
#include "core/error.h"
#include "core/relation_text.h"
#include "edit/body.h"
#include "edit/link.h"
#include "lint/lint_run.h"
#include "query/find.h"
#include "query/path.h"
#include "query/prefs.h"
#include "query/rel.h"
#include "query/show.h"
#include "store/entity_file.h"
#include "store/store.h"

namespace vetkar::mcp {

namespace {

// --- schema pieces ---------------------------------------------------------

Json stringType() { return Json{{"type", "string"}}; }
// For fields that orNull fills: a missing value is sent as null, and the property itself is still
// required.
Json stringOrNull() { return Json{{"type", {"string", "null"}}}; }
Json integerType() { return Json{{"type", "integer"}}; }
Json booleanType() { return Json{{"type", "boolean"}}; }
Json arrayOf(Json items) {
  return Json{{"type", "array"}, {"items", std::move(items)}};
}

// An object with exactly these properties, all required.
Json objectOf(std::initializer_list<std::pair<const char*, Json>> fields) {
  Json properties = Json::object();
  // Starting from an explicit array keeps "required" a list even when no fields are given.
  Json required = Json::array();
  for (const auto& [name, schema] : fields) {
    properties[name] = schema;
    required.push_back(name);
  }
  return Json{{"type", "object"},
              {"properties", properties},
              {"required", required},
              {"additionalProperties", false}};
}

Json relationRecordSchema() {
  return objectOf({{"subject", stringType()},
                   {"verb", stringType()},
                   {"object", stringType()},
                   {"note", stringType()},
                   {"line", stringType()}});
}

// `withBody` has to match the flag passed to entityRecord for the same tool; otherwise the body is
// either missing though required or present though forbidden.
Json entityRecordSchema(bool withBody) {
  Json schema = objectOf({{"id", stringType()},
                          {"type", stringType()},
                          {"label", stringType()},
                          {"aliases", arrayOf(stringType())},
                          {"created", stringType()},
                          {"redirect", stringOrNull()}});
  if (withBody) {
    // A property added after objectOf must go into both places: "properties" to be allowed and
    // "required" to be promised.
    schema["properties"]["body"] = stringType();
    schema["required"].push_back("body");
  }
  return schema;
}

// --- records ---------------------------------------------------------------

Json orNull(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}

// An empty note stays an empty string here, because the schema declares it a plain string, not a
// nullable one. The line is rendered from the same relation, so it cannot disagree with the other
// fields.
Json relationRecord(const Relation& relation) {
  return Json{{"subject", relation.subject},
              {"verb", relation.verb},
              {"object", relation.object},
              {"note", relation.note},
              {"line", relationLine(relation)}};
}

Json entityRecord(const Entity& entity, bool withBody) {
  Json record{{"id", entity.id},
              {"type", entity.type.view()},
              {"label", entity.label},
              {"aliases", entity.aliases},
              {"created", entity.created.view()},
              {"redirect", orNull(entity.redirect.str())}};
  if (withBody) record["body"] = entity.body;
  return record;
}

// Looks the id up as given, so callers resolve redirects beforehand where they want the target.
// The reference points into the Store and should be used before the next edit.
const Entity& entityOf(const Store& store, const std::string& id) {
  const Entity* entity = store.entities.find(id);
  // fail must not return, since the next line dereferences the pointer.
  if (entity == nullptr) fail("entity not found: " + id);
  return *entity;
}

}  // namespace

// Works on its own copy of the schema. The matching "warnings" value is put into the record by the
// code that runs the tool.
Json withWarnings(Json schema) {
  schema["properties"]["warnings"] = arrayOf(stringType());
  schema["required"].push_back("warnings");
  return schema;
}

ToolOutput contextOutput(Store& store, const std::string& currentDirectory) {
  Context context = detectContext(store, currentDirectory);
  // Value and id become null independently, so a detected value that has no entity id still
  // appears, with a null id beside it.
  auto detected = [](const std::string& value, const std::string& id) {
    return Json{{"value", orNull(value)}, {"id", orNull(id)}};
  };
  return {
      formatContext(context),
      Json{{"person", detected(context.person, context.personId)},
           {"machine", detected(context.machine, context.machineId)},
           {"project", detected(projectValue(context), context.projectId)}}};
}

Json contextSchema() {
  Json detected = objectOf({{"value", stringOrNull()}, {"id", stringOrNull()}});
  return objectOf(
      {{"person", detected}, {"machine", detected}, {"project", detected}});
}

ToolOutput relOutput(const Store& store, const std::string& id) {
  RelationsOf listing = relationsOf(store, id);
  // Created as an array so that an entity without relations yields [] and not null. The id in the
  // record is the listing's, not the argument.
  Json relations = Json::array();
  for (const Relation& relation : listing.relations)
    relations.push_back(relationRecord(relation));
  return {formatRelationsOf(listing),
          Json{{"id", listing.id}, {"relations", relations}}};
}

Json relSchema() {
  return objectOf(
      {{"id", stringType()}, {"relations", arrayOf(relationRecordSchema())}});
}

ToolOutput whoOutput(const Store& store, const std::string& verb,
                     const std::string& id) {
  // The verb and id reported below come from this listing, so the record shows what subjectsOf
  // settled on and not the caller's words.
  SubjectsOf listing = subjectsOf(store, verb, id);
  Json ids = Json::array();
  for (const auto& [other, label] : listing.subjects)
    ids.push_back(Json{{"id", other}, {"label", label}});
  return {formatSubjectsOf(listing),
          Json{{"verb", listing.verb}, {"id", listing.id}, {"ids", ids}}};
}

Json whoSchema() {
  return objectOf({{"verb", stringType()},
                   {"id", stringType()},
                   {"ids", arrayOf(objectOf({{"id", stringType()},
                                             {"label", stringType()}}))}});
}

// Splits one list of matches into two, keeping the order within each. "matches" holds the entities
// alone; matching relations go under "relations". The text is formatted from the unsplit list.
ToolOutput findOutput(const Store& store, const std::string& text) {
  std::vector<FindMatch> matches = findMatches(store, text);
  Json entities = Json::array();
  Json relations = Json::array();
  for (const FindMatch& match : matches) {
    if (match.entity != nullptr) {
      entities.push_back(Json{{"id", match.entity->id},
                              {"type", match.entity->type},
                              {"label", match.entity->label},
                              {"matched", match.matched}});
    } else {
      // A match without an entity is taken to be a relation and dereferenced unchecked, so each
      // FindMatch must have one of the two pointers set.
      Json record = relationRecord(*match.relation);
      record["matched"] = match.matched;
      relations.push_back(record);
    }
  }
  return {formatFindMatches(matches),
          Json{{"matches", entities}, {"relations", relations}}};
}

Json findSchema() {
  // Extends the common relation shape with "matched", mirroring what findOutput adds to each
  // relation record.
  Json relation = relationRecordSchema();
  relation["properties"]["matched"] = arrayOf(stringType());
  relation["required"].push_back("matched");
  return objectOf(
      {{"matches", arrayOf(objectOf({{"id", stringType()},
                                     {"type", stringType()},
                                     {"label", stringType()},
                                     {"matched", arrayOf(stringType())}}))},
       {"relations", arrayOf(relation)}});
}

ToolOutput pathOutput(const Store& store,
                      const std::vector<std::string>& words) {
  // words[1] and words[2] are read unconditionally, so at least three words are needed. {"path",
  // "a", "b"} has size 3 and uses the default depth; a fourth word such as "6" goes through
  // parseMaxDepth.
  int64_t maxdepth =
      words.size() > 3 ? parseMaxDepth(words[3]) : kDefaultMaxDepth;
  PathResult result = findPath(store, words[1], words[2], maxdepth);
  Json steps = Json::array();
  for (const PathHop& hop : result.hops)
    steps.push_back(Json{{"from", hop.from},
                         {"verb", hop.relation->verb},
                         {"to", hop.to},
                         {"line", hop.line}});
  // "hops" is the length of "steps", as both come from result.hops. The end points are the ones
  // findPath reports, not the words passed in.
  return {formatPath(result), Json{{"from", result.start},
                                   {"to", result.target},
                                   {"found", result.found},
                                   {"hops", result.hops.size()},
                                   {"steps", steps}}};
}

Json pathSchema() {
  return objectOf({{"from", stringType()},
                   {"to", stringType()},
                   {"found", booleanType()},
                   {"hops", integerType()},
                   {"steps", arrayOf(objectOf({{"from", stringType()},
                                               {"verb", stringType()},
                                               {"to", stringType()},
                                               {"line", stringType()}}))}});
}

ToolOutput prefsOutput(Store& store, const std::string& currentDirectory) {
  PreferenceGroups selection =
      selectPreferences(store, detectContext(store, currentDirectory));
  // Flattens the groups into one list in group order. Each item's "scope" records the group it
  // came from, which the flat list would otherwise lose.
  Json preferences = Json::array();
  for (const auto& [group, members] : selection.groups)
    for (const Entity* preference : members)
      preferences.push_back(Json{{"id", preference->id},
                                 {"label", preference->label},
                                 {"scope", std::string(scopeGroupName(group))},
                                 {"text", preference->body}});
  const Context& context = selection.context;
  return {formatPreferences(selection),
          Json{{"person", orNull(context.personId)},
               {"machine", orNull(context.machineId)},
               {"project", orNull(context.projectId)},
               {"preferences", preferences}}};
}

Json prefsSchema() {
  return objectOf(
      {{"person", stringOrNull()},
       {"machine", stringOrNull()},
       {"project", stringOrNull()},
       {"preferences", arrayOf(objectOf({{"id", stringType()},
                                         {"label", stringType()},
                                         {"scope", stringType()},
                                         {"text", stringType()}}))}});
}

// `clean` and `suggest` pass straight to runLint. The findings are listed with errors before
// warnings, so their order is by level and not by file or line.
ToolOutput lintOutput(Store& store, bool clean, bool suggest) {
  LintRun run = runLint(store, clean, suggest);
  Json findings = Json::array();
  auto add = [&](const char* level, const LintFinding& finding) {
    findings.push_back(
        Json{{"level", level},
             {"file", orNull(finding.file)},
             {"line", finding.line == 0 ? Json(nullptr) : Json(finding.line)},
             {"text", finding.text}});
  };
  for (const LintFinding& finding : run.report.errorFindings)
    add("error", finding);
  for (const LintFinding& finding : run.report.warningFindings)
    add("warning", finding);
  return {formatLintRun(run), Json{{"errors", run.report.errors},
                                   {"warnings", run.report.warnings},
                                   {"findings", findings},
                                   {"changes", run.changes},
                                   {"suggestions", run.suggestions}}};
}

// The "level" enum must list exactly the words that lintOutput passes to its add helper.
Json lintSchema() {
  return objectOf(
      {{"errors", integerType()},
       {"warnings", integerType()},
       {"findings",
        arrayOf(objectOf({{"level", {{"enum", {"error", "warning"}}}},
                          {"file", stringOrNull()},
                          {"line", {{"type", {"integer", "null"}}}},
                          {"text", stringType()}}))},
       {"changes", arrayOf(stringType())},
       {"suggestions", arrayOf(stringType())}});
}

ToolOutput showOutput(const Store& store, const std::string& id) {
  const Entity& entity = shownEntity(store, id);
  return {formatEntity(entity), entityRecord(entity, true)};
}

Json showSchema() { return entityRecordSchema(true); }

// Expects `store` as it stands after the edit and an `id` that is in it. Otherwise entityOf fails
// and the call is reported as an error although the edit has run.
ToolOutput entityOutput(const std::string& text, const Store& store,
                        const std::string& id) {
  return {text, entityRecord(entityOf(store, id), false)};
}

Json entitySchema() { return entityRecordSchema(false); }

namespace {

// Serves both link and unlink: the change carries the relation itself, so the record can be built
// even after the relation has left the Store.
ToolOutput relationOutput(const RelationChange& change) {
  Json record = relationRecord(change.relation);
  record["change"] = change.linked ? "linked" : "unlinked";
  return {relationChangeText(change), record};
}

}  // namespace

ToolOutput linkOutput(Store& store, const std::string& subject,
                      const std::string& verb, const std::string& object,
                      const std::string& note) {
  return relationOutput(link(store, subject, verb, object, note));
}

ToolOutput unlinkOutput(Store& store, const std::string& subject,
                        const std::string& verb, const std::string& object) {
  return relationOutput(unlink(store, subject, verb, object));
}

// Adds the "change" field of relationOutput; the enum has to cover both words used there.
Json relationSchema() {
  Json schema = relationRecordSchema();
  schema["properties"]["change"] = {{"enum", {"linked", "unlinked"}}};
  schema["required"].push_back("change");
  return schema;
}

ToolOutput removalOutput(const std::string& text, const std::string& id,
                         size_t relationsRemoved) {
  return {text, Json{{"id", id}, {"relationsRemoved", relationsRemoved}}};
}

Json removalSchema() {
  return objectOf({{"id", stringType()}, {"relationsRemoved", integerType()}});
}

// `from` must still be in the Store after the merge, as the tombstone whose redirect names the
// surviving entity. "into" is therefore read from the stored result, not from the caller's
// argument.
ToolOutput mergeOutput(const std::string& text, const Store& store,
                       const std::string& from) {
  const Entity& tombstone = entityOf(store, from);
  return {text, Json{{"from", tombstone.id}, {"into", tombstone.redirect}}};
}

Json mergeSchema() {
  return objectOf({{"from", stringType()}, {"into", stringType()}});
}

ToolOutput setBodyOutput(Store& store, const std::string& id,
                         const std::string& body) {
  BodyChange change = setBody(store, id, body);
  // The entity is looked up under the id that setBody reports, since the id given may be a
  // redirect. The record leaves out the body, which the caller has just supplied.
  return {bodyChangeText(change),
          entityRecord(entityOf(store, change.id), false)};
}

// "structuredContent" is left as an open object because each tool has its own shape. "stoppedAt"
// is null when every call ran, otherwise the zero-based index of the refused one. Warnings sit in
// each call's entry, so there is no list at the top level.
Json batchSchema() {
  Json result = objectOf({{"tool", stringType()},
                          {"isError", booleanType()},
                          {"text", stringType()},
                          {"warnings", arrayOf(stringType())},
                          {"structuredContent", {{"type", "object"}}}});
  return objectOf({{"results", arrayOf(result)},
                   {"stoppedAt", {{"type", {"integer", "null"}}}}});
}

}  // namespace vetkar::mcp
