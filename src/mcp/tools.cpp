#include "mcp/tools.h"

#include <functional>
#include <optional>

#include "cli/front_end.h"
#include "cli/run.h"
#include "core/error.h"
#include "core/names.h"
#include "core/text.h"
#include "platform/platform.h"
#include "store/entity_file.h"
#include "store/store.h"

namespace vetkar::mcp {

namespace {

enum class ArgumentType { string, boolean, integer };

struct ToolArgument {
  const char* name;
  ArgumentType type;
  bool required;
  const char* description;
};

// What a call runs: a command line through the dispatcher, or an operation
// of its own on the locked Store.
struct Invocation {
  std::vector<std::string> commandLine;
  std::string currentDirectory;
  std::function<std::string(Store&)> onStore;  // set for show and set-body
  bool writes = false;
};

struct Tool {
  const char* name;
  const char* description;
  std::vector<ToolArgument> arguments;
  bool readOnly;
  bool destructive;
  bool idempotent;
  std::function<Invocation(const ToolContext&, const Json&)> invocation;
};

std::string text(const Json& arguments, const char* name) {
  return arguments.contains(name) ? arguments[name].get<std::string>() : "";
}

bool flag(const Json& arguments, const char* name) {
  return arguments.contains(name) && arguments[name].get<bool>();
}

bool isAbsolute(const std::string& path) {
  return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
         (path.size() > 1 && path[1] == ':');
}

// The folder whose git remote names the project; relative to the server's.
std::string workingFolder(const ToolContext& context, const Json& arguments) {
  std::string cwd = text(arguments, "cwd");
  if (cwd.empty()) return context.currentDirectory;
  if (isAbsolute(cwd)) return cwd;
  return platform::joinPath(context.currentDirectory, cwd);
}

Invocation command(const ToolContext& context, std::vector<std::string> words) {
  return Invocation{std::move(words), context.currentDirectory, {}, false};
}

// The body as a reload of the saved file would give it back.
std::string normalizedBody(const std::string& body) {
  std::string unix;
  unix.reserve(body.size());
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
    unix += body[i];
  }
  size_t first = unix.find_first_not_of("\r\n");
  if (first == std::string::npos) return "";
  size_t last = unix.find_last_not_of("\r\n");
  return unix.substr(first, last - first + 1);
}

const std::vector<Tool>& tools() {
  using T = ArgumentType;
  static const std::vector<Tool> kTools = {
      {"context",
       "Detected person, machine and project, and whether an entity matches "
       "each. Usage: context",
       {{"cwd", T::string, false,
         "Folder whose git remote names the project (default: the server's "
         "current directory)"}},
       true,
       false,
       true,
       [](const ToolContext& c, const Json& a) {
         Invocation call = command(c, {"context"});
         call.currentDirectory = workingFolder(c, a);
         return call;
       }},
      {"new",
       "Create an entity. Usage: new <id> <type> [label]",
       {{"id", T::string, true, "Kebab-case id of the new entity"},
        {"type", T::string, true, "One of the types declared in schema.md"},
        {"label", T::string, false, "Human-readable name (default: the id)"}},
       false,
       false,
       false,
       [](const ToolContext& c, const Json& a) {
         std::vector<std::string> words{"new", text(a, "id"), text(a, "type")};
         if (a.contains("label")) words.push_back(text(a, "label"));
         return command(c, words);
       }},
      {"label",
       "Change the label of an entity. Usage: label <id> <new label>",
       {{"id", T::string, true, "Entity id (redirects are followed)"},
        {"label", T::string, true, "The new label"}},
       false,
       true,
       true,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"label", text(a, "id"), text(a, "label")});
       }},
      {"alias",
       "Add an alias to an entity. Usage: alias <id> <alias>",
       {{"id", T::string, true, "Entity id (redirects are followed)"},
        {"alias", T::string, true, "The alias to add"}},
       false,
       false,
       true,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"alias", text(a, "id"), text(a, "alias")});
       }},
      {"unalias",
       "Remove an alias from an entity. Usage: unalias <id> <alias>",
       {{"id", T::string, true, "Entity id, used as given"},
        {"alias", T::string, true, "The alias to remove (any ASCII case)"}},
       false,
       true,
       false,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"unalias", text(a, "id"), text(a, "alias")});
       }},
      {"link",
       "Add a relation (default verb: relates-to); linking an existing "
       "relation again replaces its note. Usage: link <s> [verb] <o> [note]",
       {{"subject", T::string, true, "Subject entity id"},
        {"verb", T::string, false,
         "Verb or inverse name from schema.md (default: relates-to)"},
        {"object", T::string, true, "Object entity id"},
        {"note", T::string, false, "A note on the relation"}},
       false,
       true,
       true,
       [](const ToolContext& c, const Json& a) {
         std::string subject = text(a, "subject"), object = text(a, "object");
         if (!a.contains("verb") && !a.contains("note"))
           return command(c, {"link", subject, object});
         std::string verb =
             a.contains("verb") ? text(a, "verb") : std::string(kRelatesTo);
         std::vector<std::string> words{"link", subject, verb, object};
         if (a.contains("note")) words.push_back(text(a, "note"));
         return command(c, words);
       }},
      {"unlink",
       "Remove a relation. Usage: unlink <s> <verb> <o>",
       {{"subject", T::string, true, "Subject entity id"},
        {"verb", T::string, true, "Verb or inverse name"},
        {"object", T::string, true, "Object entity id"}},
       false,
       true,
       false,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"unlink", text(a, "subject"), text(a, "verb"),
                            text(a, "object")});
       }},
      {"rm",
       "Delete an entity; refuses if it has relations (cascade removes them "
       "too), if it is the only applies-to target of a preference, if "
       "tombstones point to it, or for tombstones still referenced. Usage: rm "
       "<id> [--cascade]",
       {{"id", T::string, true, "Entity id, used as given"},
        {"cascade", T::boolean, false, "Remove its relations too"}},
       false,
       true,
       false,
       [](const ToolContext& c, const Json& a) {
         std::vector<std::string> words{"rm", text(a, "id")};
         if (flag(a, "cascade")) words.push_back("--cascade");
         return command(c, words);
       }},
      {"merge",
       "Merge an entity into another, leaving a redirect tombstone. Usage: "
       "merge <from> <into>",
       {{"from", T::string, true, "The entity to fold away"},
        {"into", T::string, true, "The entity that stays"}},
       false,
       true,
       false,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"merge", text(a, "from"), text(a, "into")});
       }},
      {"rel",
       "All relations of an entity, read from its side. Usage: rel <id>",
       {{"id", T::string, true, "Entity id (redirects are followed)"}},
       true,
       false,
       true,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"rel", text(a, "id")});
       }},
      {"who",
       "Subjects having <verb> relation to id. Usage: who <verb> <id>",
       {{"verb", T::string, true, "Verb or inverse name"},
        {"id", T::string, true, "Entity id (redirects are followed)"}},
       true,
       false,
       true,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"who", text(a, "verb"), text(a, "id")});
       }},
      {"find",
       "Search ids, labels, aliases, bodies and notes (ASCII "
       "case-insensitive). "
       "Usage: find <text>",
       {{"text", T::string, true, "The text to look for"}},
       true,
       false,
       true,
       [](const ToolContext& c, const Json& a) {
         return command(c, {"find", text(a, "text")});
       }},
      {"path",
       "Shortest undirected path between two entities. Usage: path <a> <b> "
       "[maxdepth=4]",
       {{"a", T::string, true, "Start entity id"},
        {"b", T::string, true, "End entity id"},
        {"maxdepth", T::integer, false, "Most hops to try (default 4)"}},
       true,
       false,
       true,
       [](const ToolContext& c, const Json& a) {
         std::vector<std::string> words{"path", text(a, "a"), text(a, "b")};
         if (a.contains("maxdepth")) words.push_back(a["maxdepth"].dump());
         return command(c, words);
       }},
      {"prefs",
       "Effective preferences for the current context (person, machine, "
       "project), grouped by scope. Usage: prefs",
       {{"cwd", T::string, false,
         "Folder whose git remote names the project (default: the server's "
         "current directory)"}},
       true,
       false,
       true,
       [](const ToolContext& c, const Json& a) {
         Invocation call = command(c, {"prefs"});
         call.currentDirectory = workingFolder(c, a);
         return call;
       }},
      {"lint",
       "Check the data: errors and warnings with a count line. clean applies "
       "structural fixes first; suggest appends numbered review candidates. "
       "Usage: lint [--clean] [--suggest]",
       {{"clean", T::boolean, false,
         "Drop unreferenced tombstones, relates-to duplicated by a typed verb "
         "and transitively redundant part-of, printing each change"},
        {"suggest", T::boolean, false,
         "Append read-only numbered candidates (superseded, contradicted, "
         "duplicate, orphan)"}},
       false,
       true,
       true,
       [](const ToolContext& c, const Json& a) {
         std::vector<std::string> words{"lint"};
         if (flag(a, "clean")) words.push_back("--clean");
         if (flag(a, "suggest")) words.push_back("--suggest");
         return command(c, words);
       }},
      {"show",
       "The entity an id resolves to, as its file text: front-matter and body",
       {{"id", T::string, true, "Entity id (redirects are followed)"}},
       true,
       false,
       true,
       [](const ToolContext&, const Json& a) {
         std::string id = text(a, "id");
         Invocation call;
         call.onStore = [id](Store& store) {
           return formatEntity(*store.entities.find(resolveId(store, id)));
         };
         return call;
       }},
      {"set-body",
       "Replace the Markdown body of the entity an id resolves to",
       {{"id", T::string, true, "Entity id (redirects are followed)"},
        {"body", T::string, true, "The new body"}},
       false,
       true,
       true,
       [](const ToolContext&, const Json& a) {
         std::string id = text(a, "id");
         std::string body = normalizedBody(text(a, "body"));
         Invocation call;
         call.writes = true;
         call.onStore = [id, body](Store& store) {
           Entity entity = *store.entities.find(resolveId(store, id));
           entity.body = body;
           saveEntity(store, entity);
           return "body of " + entity.id + " saved";
         };
         return call;
       }},
  };
  return kTools;
}

const char* typeName(ArgumentType type) {
  switch (type) {
    case ArgumentType::string:
      return "string";
    case ArgumentType::boolean:
      return "boolean";
    case ArgumentType::integer:
      return "integer";
  }
  return "string";
}

bool fits(const Json& value, ArgumentType type) {
  switch (type) {
    case ArgumentType::string:
      return value.is_string();
    case ArgumentType::boolean:
      return value.is_boolean();
    case ArgumentType::integer:
      return value.is_number_integer();
  }
  return false;
}

// "new takes id, type, label?": what a refusal of the arguments points to.
std::string signature(const Tool& tool) {
  std::string text = std::string(tool.name) + " takes ";
  if (tool.arguments.empty()) return text + "no arguments";
  for (size_t i = 0; i < tool.arguments.size(); ++i) {
    if (i > 0) text += ", ";
    text += tool.arguments[i].name;
    if (!tool.arguments[i].required) text += "?";
  }
  return text;
}

// Why the arguments do not fit the tool's schema, or nothing when they do.
std::optional<std::string> argumentProblem(const Tool& tool,
                                           const Json& arguments) {
  if (!arguments.is_object()) return "arguments must be an object";
  for (const auto& [key, value] : arguments.items()) {
    const ToolArgument* declared = nullptr;
    for (const ToolArgument& argument : tool.arguments)
      if (key == argument.name) declared = &argument;
    if (declared == nullptr) return "unknown argument: " + key;
    if (!fits(value, declared->type))
      return "argument " + key + " must be " +
             (declared->type == ArgumentType::integer ? "an " : "a ") +
             typeName(declared->type);
  }
  for (const ToolArgument& argument : tool.arguments) {
    if (argument.required && !arguments.contains(argument.name))
      return std::string("missing argument: ") + argument.name;
  }
  return std::nullopt;
}

// "N errors, M warnings", the last such line of a lint report.
std::optional<Json> lintCounts(const std::string& output) {
  std::optional<Json> counts;
  for (std::string_view line : splitLines(output)) {
    size_t errorsEnd = line.find(" errors, ");
    if (errorsEnd == std::string_view::npos || !endsWith(line, " warnings"))
      continue;
    std::string_view errors = line.substr(0, errorsEnd);
    std::string_view warnings =
        line.substr(errorsEnd + 9, line.size() - errorsEnd - 9 - 9);
    auto digits = [](std::string_view s) {
      return !s.empty() &&
             s.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (digits(errors) && digits(warnings))
      counts = Json{{"errors", std::stoull(std::string(errors))},
                    {"warnings", std::stoull(std::string(warnings))}};
  }
  return counts;
}

Json textItem(const std::string& text) {
  return Json{{"type", "text"}, {"text", text}};
}

}  // namespace

Json listTools() {
  Json list = Json::array();
  for (const Tool& tool : tools()) {
    Json properties = Json::object();
    Json required = Json::array();
    for (const ToolArgument& argument : tool.arguments) {
      properties[argument.name] = Json{{"type", typeName(argument.type)},
                                       {"description", argument.description}};
      if (argument.required) required.push_back(argument.name);
    }
    Json schema{{"type", "object"}, {"properties", properties}};
    if (!required.empty()) schema["required"] = required;
    schema["additionalProperties"] = false;
    Json entry{{"name", tool.name},
               {"description", tool.description},
               {"inputSchema", schema}};
    if (std::string(tool.name) == "lint") {
      entry["outputSchema"] = Json{{"type", "object"},
                                   {"properties",
                                    {{"errors", {{"type", "integer"}}},
                                     {"warnings", {{"type", "integer"}}}}},
                                   {"required", {"errors", "warnings"}}};
    }
    entry["annotations"] = Json{{"readOnlyHint", tool.readOnly},
                                {"destructiveHint", tool.destructive},
                                {"idempotentHint", tool.idempotent},
                                {"openWorldHint", false}};
    list.push_back(entry);
  }
  return Json{{"tools", list}};
}

Json callTool(const ToolContext& context, const std::string& name,
              const Json& arguments) {
  const Tool* tool = nullptr;
  for (const Tool& candidate : tools())
    if (name == candidate.name) tool = &candidate;
  if (tool == nullptr) throw RpcError(kInvalidParams, "Unknown tool: " + name);
  Json given = arguments.is_null() ? Json::object() : arguments;
  // The model chose the arguments, so it is the one told what is wrong.
  if (std::optional<std::string> problem = argumentProblem(*tool, given))
    return Json{{"content", Json::array({textItem(errorLine(
                                *problem + " (" + signature(*tool) + ")"))})},
                {"isError", true}};

  Invocation invocation = tool->invocation(context, given);
  RunResult result;
  Json content = Json::array();
  auto addWarnings = [&] {
    for (const std::string& warning : result.warnings)
      content.push_back(textItem("warning: " + warning));
  };
  try {
    if (invocation.onStore)
      runOnStore(context.dir, invocation.writes, invocation.onStore, result);
    else
      run(context.dir, invocation.commandLine, invocation.currentDirectory,
          result);
  } catch (const std::exception& error) {
    // A refusal (VetkarError) or an operating-system error: the same text
    // the command line would print.
    content.push_back(textItem(errorLine(error.what())));
    addWarnings();
    return Json{{"content", content}, {"isError", true}};
  }
  content.push_back(textItem(result.output));
  addWarnings();
  Json reply{{"content", content}, {"isError", false}};
  // lint's exit status 1 means errors were found: that report is the answer.
  if (name == "lint") {
    if (std::optional<Json> counts = lintCounts(result.output))
      reply["structuredContent"] = *counts;
  }
  return reply;
}

}  // namespace vetkar::mcp
