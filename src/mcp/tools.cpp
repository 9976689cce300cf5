/*
 * Lists the server's tools and runs calls to them against the data directory. One table holds each
 * tool's arguments, hints, run function and output schema, and both the listing and the argument
 * checks read from it, so they cannot drift apart. A call is checked first, then the directory is
 * locked, the Store is fetched from the WarmStore, and the tool runs; exceptions become error
 * results. After a writing tool the warm Store is forgotten so the next call loads again. A batch
 * follows the same path but holds one lock and one Store across its calls.
 */
#include "mcp/tools.h"

#include <optional>
#include <vector>

#include "cli/commands.h"
#include "cli/front_end.h"
#include "cli/run.h"
#include "context/context.h"
#include "core/error.h"
#include "core/names.h"
#include "core/text.h"
#include "mcp/tool_results.h"
#include "store/store.h"

namespace vetkar::mcp {

namespace {

// A new type needs a case in both typeName and fits, which turn these values into schema words and
// into checks.
enum class ArgumentType { string, boolean, integer };

struct ToolArgument {
  const char* name;
  ArgumentType type;
  bool required;
  const char* description;
};

// One call as a tool's run function sees it: the Store under the lock
// already taken, and arguments that fit the tool's schema.
struct ToolCall {
  // All three are references and nothing is copied, so a ToolCall must not outlive the runTool
  // call that builds it.
  const ToolContext& context;
  Store& store;
  const Json& arguments;
};

struct Tool {
  const char* name;
  const char* title;
  // The command table row whose usage and summary describe the tool, or
  // nullptr for a tool of the server's own, which says it in `description`.
  const char* row;
  const char* description;
  std::vector<ToolArgument> arguments;
  // More than a hint to clients: it also decides whether the lock is shared or exclusive and
  // whether the warm Store is dropped afterwards. A tool that writes must have false here.
  bool readOnly;
  bool destructive;
  bool idempotent;
  // A plain function pointer, so the table's lambdas cannot capture; whatever they need has to
  // come through the ToolCall.
  ToolOutput (*run)(ToolCall& call);
  // Must describe the record that `run` returns, without "warnings", which listTools adds.
  Json (*outputSchema)();
};

// An absent argument and an empty one both give "". Tools for which the difference matters ask
// contains() first.
std::string text(const Json& arguments, const char* name) {
  return arguments.contains(name) ? arguments[name].get<std::string>() : "";
}

bool flag(const Json& arguments, const char* name) {
  return arguments.contains(name) && arguments[name].get<bool>();
}

// The folder whose git remote names the project, relative to the server's.
std::string workingFolder(const ToolCall& call) {
  // An empty cwd counts as omitted. A relative one is resolved against the server's current
  // directory.
  std::string cwd = text(call.arguments, "cwd");
  if (cwd.empty()) return call.context.currentDirectory;
  return absoluteNormalPath(cwd, call.context.currentDirectory);
}

// Runs a command table row's handler, as the command line would with these
// words, on the call's Store.
std::string runRow(ToolCall& call, const std::vector<std::string>& words) {
  // words[0] must name a row of the command table, as the result is dereferenced unchecked. The
  // handler gets the whole list, command name included, just as it would from a command line.
  const CommandRow* row = findCommand(words[0]);
  int status = 0;
  CommandCall command{
      *row,        words, call.context.dir, call.context.currentDirectory,
      &call.store, status};
  return row->handler(command);
}

// The three booleans of each entry are readOnly, destructive and idempotent, in that order. The
// table is built once and not changed later, so pointers to its entries stay valid.
const std::vector<Tool>& tools() {
  using T = ArgumentType;
  static const ToolArgument kCwd{
      "cwd", T::string, false,
      "Folder whose git remote names the project (default: the server's "
      "current directory)"};
  static const ToolArgument kSuggest{
      "suggest", T::boolean, false,
      "Append read-only numbered candidates (superseded, contradicted, "
      "duplicate, orphan)"};
  static const std::vector<Tool> kTools = {
      {"context",
       "Detected context",
       "context",
       nullptr,
       {kCwd},
       true,
       false,
       true,
       [](ToolCall& call) {
         return contextOutput(call.store, workingFolder(call));
       },
       contextSchema},
      {"new",
       "Create entity",
       "new",
       nullptr,
       {{"id", T::string, true, "Kebab-case id of the new entity"},
        {"type", T::string, true, "One of the types declared in schema.md"},
        {"label", T::string, false, "Human-readable name (default: the id)"}},
       false,
       false,
       false,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         std::vector<std::string> words{"new", text(a, "id"), text(a, "type")};
         // Pushed only when given, so that the command applies its own default for the label. An
         // empty label that was given is still passed on.
         if (a.contains("label")) words.push_back(text(a, "label"));
         std::string output = runRow(call, words);
         return entityOutput(output, call.store, text(a, "id"));
       },
       entitySchema},
      {"label",
       "Change label",
       "label",
       nullptr,
       {{"id", T::string, true, "Entity id (redirects are followed)"},
        {"label", T::string, true, "The new label"}},
       false,
       true,
       true,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         std::string output =
             runRow(call, {"label", text(a, "id"), text(a, "label")});
         // The command follows redirects but entityOutput looks up an id as given, so the id is
         // resolved here to reach the entity that was changed.
         return entityOutput(output, call.store,
                             resolveId(call.store, text(a, "id")));
       },
       entitySchema},
      {"alias",
       "Add alias",
       "alias",
       nullptr,
       {{"id", T::string, true, "Entity id (redirects are followed)"},
        {"alias", T::string, true, "The alias to add"}},
       false,
       false,
       true,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         std::string output =
             runRow(call, {"alias", text(a, "id"), text(a, "alias")});
         // As for label, the record must show the entity behind a redirect, not the redirect
         // itself.
         return entityOutput(output, call.store,
                             resolveId(call.store, text(a, "id")));
       },
       entitySchema},
      {"unalias",
       "Remove alias",
       "unalias",
       nullptr,
       {{"id", T::string, true, "Entity id, used as given"},
        {"alias", T::string, true, "The alias to remove (any ASCII case)"}},
       false,
       true,
       false,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         std::string output =
             runRow(call, {"unalias", text(a, "id"), text(a, "alias")});
         // No resolving here: this command uses the id as given, so the record has to do the same.
         return entityOutput(output, call.store, text(a, "id"));
       },
       entitySchema},
      {"link",
       "Add relation",
       "link",
       nullptr,
       {{"subject", T::string, true, "Subject entity id"},
        {"verb", T::string, false,
         "Verb or inverse name from schema.md (default: relates-to); linking "
         "an existing relation again replaces its note"},
        {"object", T::string, true, "Object entity id"},
        {"note", T::string, false, "A note on the relation"}},
       false,
       true,
       true,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         // The default applies only when the verb is absent; an empty string is passed on as it
         // is. An absent note becomes "".
         std::string verb =
             a.contains("verb") ? text(a, "verb") : std::string(kRelatesTo);
         return linkOutput(call.store, text(a, "subject"), verb,
                           text(a, "object"), text(a, "note"));
       },
       relationSchema},
      {"unlink",
       "Remove relation",
       "unlink",
       nullptr,
       {{"subject", T::string, true, "Subject entity id"},
        {"verb", T::string, true, "Verb or inverse name"},
        {"object", T::string, true, "Object entity id"}},
       false,
       true,
       false,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         return unlinkOutput(call.store, text(a, "subject"), text(a, "verb"),
                             text(a, "object"));
       },
       relationSchema},
      {"rm",
       "Remove entity",
       "rm",
       nullptr,
       {{"id", T::string, true, "Entity id, used as given"},
        {"cascade", T::boolean, false, "Remove its relations too"}},
       false,
       true,
       false,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         std::vector<std::string> words{"rm", text(a, "id")};
         if (flag(a, "cascade")) words.push_back("--cascade");
         // Counted before the command runs, since the number removed is the difference: 10
         // relations before and 7 after give 3. Without cascade the option word is simply left
         // off.
         size_t before = call.store.relations.size();
         std::string output = runRow(call, words);
         return removalOutput(output, text(a, "id"),
                              before - call.store.relations.size());
       },
       removalSchema},
      {"merge",
       "Merge entities",
       "merge",
       nullptr,
       {{"from", T::string, true, "The entity to fold away"},
        {"into", T::string, true, "The entity that stays"}},
       false,
       true,
       false,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         // Resolved before the merge. Afterwards this id redirects to the surviving entity, so
         // resolving it then would give the survivor and not the tombstone that mergeOutput reads.
         std::string from = resolveId(call.store, text(a, "from"));
         std::string output =
             runRow(call, {"merge", text(a, "from"), text(a, "into")});
         return mergeOutput(output, call.store, from);
       },
       mergeSchema},
      {"rel",
       "Relations of an entity",
       "rel",
       nullptr,
       {{"id", T::string, true, "Entity id (redirects are followed)"}},
       true,
       false,
       true,
       [](ToolCall& call) {
         return relOutput(call.store, text(call.arguments, "id"));
       },
       relSchema},
      {"who",
       "Subjects by verb",
       "who",
       nullptr,
       {{"verb", T::string, true, "Verb or inverse name"},
        {"id", T::string, true, "Entity id (redirects are followed)"}},
       true,
       false,
       true,
       [](ToolCall& call) {
         return whoOutput(call.store, text(call.arguments, "verb"),
                          text(call.arguments, "id"));
       },
       whoSchema},
      {"find",
       "Search the memory",
       "find",
       nullptr,
       {{"text", T::string, true, "The text to look for"}},
       true,
       false,
       true,
       [](ToolCall& call) {
         return findOutput(call.store, text(call.arguments, "text"));
       },
       findSchema},
      {"path",
       "Shortest path",
       "path",
       nullptr,
       {{"a", T::string, true, "Start entity id"},
        {"b", T::string, true, "End entity id"},
        {"maxdepth", T::integer, false, "Most hops to try (default 4)"}},
       true,
       false,
       true,
       [](ToolCall& call) {
         const Json& a = call.arguments;
         // The command line's own parsing, so an out-of-range value is
         // refused with the same words.
         std::vector<std::string> words{"path", text(a, "a"), text(a, "b")};
         // dump() writes the integer as decimal digits, so 6 becomes the word "6" and the list
         // grows to four words.
         if (a.contains("maxdepth")) words.push_back(a["maxdepth"].dump());
         return pathOutput(call.store, words);
       },
       pathSchema},
      {"prefs",
       "Effective preferences",
       "prefs",
       nullptr,
       {kCwd},
       true,
       false,
       true,
       [](ToolCall& call) {
         return prefsOutput(call.store, workingFolder(call));
       },
       prefsSchema},
      {"lint",
       "Check the memory",
       "lint",
       "Check data: load problems, relations that break the verb rules, "
       "dangling, duplicate and self relations, cycles, unlinked entities. "
       "Changes nothing. Usage: lint [--suggest]",
       {kSuggest},
       true,
       false,
       true,
       [](ToolCall& call) {
         // The `false` keeps this a check without cleaning, which is what allows the entry to be
         // marked read-only and run under a shared lock.
         return lintOutput(call.store, false, flag(call.arguments, "suggest"));
       },
       lintSchema},
      {"lint-clean",
       "Clean up the memory",
       nullptr,
       "Apply structural fixes (drop unreferenced tombstones, relates-to "
       "duplicated by a typed verb, transitively redundant part-of), print "
       "each change, then check the cleaned data as lint does. Usage: lint "
       "--clean [--suggest]",
       {kSuggest},
       false,
       true,
       true,
       [](ToolCall& call) {
         // The same function with cleaning switched on. It is a separate tool because the
         // read-only flag belongs to a table entry and cannot depend on an argument.
         return lintOutput(call.store, true, flag(call.arguments, "suggest"));
       },
       lintSchema},
      {"show",
       "Show entity",
       nullptr,
       "The entity an id resolves to, as its file text: front-matter and body",
       {{"id", T::string, true, "Entity id (redirects are followed)"}},
       true,
       false,
       true,
       [](ToolCall& call) {
         return showOutput(call.store, text(call.arguments, "id"));
       },
       showSchema},
      {"set-body",
       "Replace body",
       nullptr,
       "Replace the Markdown body of the entity an id resolves to",
       {{"id", T::string, true, "Entity id (redirects are followed)"},
        {"body", T::string, true, "The new body"}},
       false,
       true,
       true,
       [](ToolCall& call) {
         return setBodyOutput(call.store, text(call.arguments, "id"),
                              text(call.arguments, "body"));
       },
       entitySchema},
  };
  return kTools;
}

// Returns nullptr for an unknown name, and for "batch" too, which is not in the table and is
// handled by callTool itself.
const Tool* findTool(std::string_view name) {
  for (const Tool& tool : tools())
    if (name == tool.name) return &tool;
  return nullptr;
}

// "Create entity. Usage: new <id> <type> [label]", from the command table
// for a tool that runs a command.
std::string description(const Tool& tool) {
  // A description in the table wins even when a row is named, as for lint. Without one, `row` must
  // name an existing command.
  if (tool.description != nullptr) return tool.description;
  const CommandRow* row = findCommand(tool.row);
  std::string summary(row->summary);
  // Summaries may span several lines, but a tool description is joined into one.
  for (char& c : summary)
    if (c == '\n') c = ' ';
  // Only an ASCII lower-case first letter is raised; anything else stays as it is. For 'c' the sum
  // is 'c' - 'a' + 'A', which is 'C'.
  if (!summary.empty() && summary[0] >= 'a' && summary[0] <= 'z')
    summary[0] = static_cast<char>(summary[0] - 'a' + 'A');
  return summary + ". Usage: " + std::string(row->usage);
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
      // Only whole-number JSON values pass: 4 fits, while 4.5 and the string "4" do not.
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
    // The question mark marks an optional argument.
    if (!tool.arguments[i].required) text += "?";
  }
  return text;
}

// Why the arguments do not fit the tool's schema, or nothing when they do.
std::optional<std::string> argumentProblem(const Tool& tool,
                                           const Json& arguments) {
  // Nothing below may look up keys before this holds.
  if (!arguments.is_object()) return "arguments must be an object";
  // Goes through the given arguments first, so an unknown or ill-typed one is reported ahead of a
  // missing one, and just the first problem found is returned. An optional argument given as null
  // is refused for its type, not treated as omitted.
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
    // Presence is enough here, because the loop above has checked the type of whatever was given.
    if (argument.required && !arguments.contains(argument.name))
      return std::string("missing argument: ") + argument.name;
  }
  return std::nullopt;
}

Json textItem(const std::string& text) {
  return Json{{"type", "text"}, {"text", text}};
}

// One call's answer, before it is put into a result.
struct Outcome {
  bool isError = false;
  std::string text;  // the output, or "vetkar: error: ..."
  std::vector<std::string> warnings;
  Json structured;  // null when there is none
};

// The output comes first and each warning follows as a text item of its own. A refusal has no
// record, so "structuredContent" is left out instead of being sent as null.
Json resultOf(const Outcome& outcome) {
  Json content = Json::array({textItem(outcome.text)});
  for (const std::string& warning : outcome.warnings)
    content.push_back(textItem("warning: " + warning));
  Json result{{"content", content}, {"isError", outcome.isError}};
  if (!outcome.structured.is_null())
    result["structuredContent"] = outcome.structured;
  return result;
}

// errorLine gives the message the form the command line prints. The record stays null, which
// resultOf and batchCallRecord test for.
Outcome refusal(const std::string& message) {
  return Outcome{true, errorLine(message), {}, Json()};
}

// `arguments` already fit the tool.
Outcome runTool(const ToolContext& context, const Tool& tool, Store& store,
                const Json& arguments) {
  ToolCall call{context, store, arguments};
  Outcome outcome;
  try {
    ToolOutput output = tool.run(call);
    outcome.text = std::move(output.text);
    outcome.structured = std::move(output.structured);
    // The warnings are copied into the record here, before they are moved out of the Store below;
    // the other order would leave the record's list empty.
    if (outcome.structured.is_object())
      outcome.structured["warnings"] = store.warnings;
  } catch (const std::exception& error) {
    // A refusal (VetkarError) or an operating-system error: the same text
    // the command line would print.
    outcome = refusal(error.what());
  }
  // Reached after success and failure alike, so warnings gathered before an exception are still
  // reported. The clear is needed because a moved-from vector has no guaranteed content, and the
  // Store may serve another call.
  outcome.warnings = std::move(store.warnings);
  store.warnings.clear();
  return outcome;
}

// Holds the lock for as long as it lives and gives the Store under it.
struct LockedStore {
  // Stays empty when the data directory does not exist.
  std::unique_ptr<platform::DirectoryLock> lock;
  // Points to the Store that the WarmStore hands out; this struct does not own it.
  Store* store = nullptr;
};

LockedStore lockAndLoad(const ToolContext& context, WarmStore& warm,
                        bool exclusive) {
  LockedStore locked;
  // A missing directory is the load's to report.
  if (platform::isDirectory(context.dir))
    locked.lock = lockDataDir(context.dir, exclusive);
  // Fetched after the lock is taken, so that files are not read while another holder of an
  // exclusive lock is changing them.
  locked.store = &warm.get(context.dir);
  return locked;
}

// Arguments are checked before anything is locked or loaded, so a malformed call costs no disk
// work and leaves the warm Store as it was. The refusal ends with the tool's signature, such as
// "(rel takes id)".
Outcome callOne(const ToolContext& context, WarmStore& warm, const Tool& tool,
                const Json& arguments) {
  // The model chose the arguments, so it is the one told what is wrong.
  if (std::optional<std::string> problem = argumentProblem(tool, arguments))
    return refusal(*problem + " (" + signature(tool) + ")");
  try {
    // Lives until the function returns, so the lock covers the run and also the forget that
    // follows a write.
    LockedStore locked = lockAndLoad(context, warm, !tool.readOnly);
    Outcome outcome = runTool(context, tool, *locked.store, arguments);
    // The files a writing call touched have new stamps, and a write may
    // have failed part way: the next call loads.
    if (!tool.readOnly) warm.forget();
    return outcome;
  } catch (const std::exception& error) {
    // A failed lock or load may leave the warm copy in doubt, so the next call starts from a fresh
    // load. A refusal by the tool itself does not come here, because runTool catches it.
    warm.forget();
    return refusal(error.what());
  }
}

// The calls of a batch, checked as far as they can be before any runs.
struct BatchCall {
  // Can be set although `problem` is too, when the tool is known but the rest of the call is
  // wrong. Whether a call may run is decided by `problem` alone.
  const Tool* tool = nullptr;
  std::string name;
  Json arguments;
  std::string problem;  // why it cannot run, "" when it can
};

// Keeps two levels of error apart. A malformed batch sets `problem`, which must be empty on entry,
// and nothing runs. A malformed call is noted in its own BatchCall, so the calls ahead of it still
// run.
std::vector<BatchCall> batchCalls(const Json& arguments, std::string& problem) {
  std::vector<BatchCall> calls;
  if (!arguments.is_object()) {
    problem = "arguments must be an object";
    return calls;
  }
  for (const auto& [key, value] : arguments.items())
    if (key != "calls") {
      problem = "unknown argument: " + key;
      return calls;
    }
  if (!arguments.contains("calls")) {
    problem = "missing argument: calls";
    return calls;
  }
  if (!arguments["calls"].is_array()) {
    problem = "argument calls must be an array";
    return calls;
  }
  for (const Json& item : arguments["calls"]) {
    BatchCall call;
    // The order matters: an item must be an object holding "tool" before item["tool"] may be read.
    if (!item.is_object() || !item.contains("tool") ||
        !item["tool"].is_string()) {
      call.problem = "each call needs a tool name";
    } else {
      call.name = item["tool"].get<std::string>();
      // "batch" is not in the table, so a batch inside a batch is refused as an unknown tool.
      call.tool = findTool(call.name);
      // Omitted arguments become an empty object, which suits tools with nothing required, such as
      // context.
      call.arguments =
          item.contains("arguments") ? item["arguments"] : Json::object();
      for (const auto& [key, value] : item.items())
        if (key != "tool" && key != "arguments")
          call.problem = "unknown key in a call: " + key;
      // An unknown tool replaces a complaint about a stray key. The arguments are checked only
      // when the tool is known and no other problem was found.
      if (call.tool == nullptr)
        call.problem = "unknown tool: " + call.name;
      else if (call.problem.empty())
        if (std::optional<std::string> wrong =
                argumentProblem(*call.tool, call.arguments))
          call.problem = *wrong + " (" + signature(*call.tool) + ")";
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

Json batchCallRecord(const BatchCall& call, const Outcome& outcome) {
  Json record{{"tool", call.name},
              {"isError", outcome.isError},
              {"text", outcome.text},
              {"warnings", outcome.warnings}};
  // The output schema requires an object here, so a refused call gets {} where resultOf would
  // leave the field out.
  record["structuredContent"] =
      outcome.structured.is_null() ? Json::object() : outcome.structured;
  return record;
}

Json callBatch(const ToolContext& context, WarmStore& warm,
               const Json& arguments) {
  std::string problem;
  std::vector<BatchCall> calls = batchCalls(arguments, problem);
  if (!problem.empty())
    return resultOf(refusal(problem + " (batch takes calls)"));

  // The lock is taken once for the whole batch, so its kind must be known beforehand: one writing
  // tool anywhere in the list makes it exclusive. Calls with an unknown tool do not count.
  bool writes = false;
  for (const BatchCall& call : calls)
    writes = writes || (call.tool != nullptr && !call.tool->readOnly);

  Json records = Json::array();
  Json stoppedAt = nullptr;
  std::vector<std::string> texts;
  try {
    LockedStore locked = lockAndLoad(context, warm, writes);
    for (size_t i = 0; i < calls.size(); ++i) {
      // runTool empties the Store's warnings, so they have to be set again before each call and
      // not once before the loop.
      const BatchCall& call = calls[i];
      // Each call reports the load's warnings, as a call of its own would.
      locked.store->warnings = warm.loadWarnings();
      Outcome outcome =
          call.problem.empty()
              ? runTool(context, *call.tool, *locked.store, call.arguments)
              : refusal(call.problem);
      // The refused call is recorded as well, so a batch stopped at index 1 returns two results.
      records.push_back(batchCallRecord(call, outcome));
      std::string block = outcome.text;
      for (const std::string& warning : outcome.warnings)
        block += "\nwarning: " + warning;
      texts.push_back(std::move(block));
      if (outcome.isError) {
        stoppedAt = i;
        break;
      }
    }
  } catch (const std::exception& error) {
    // The lock or the load failed: no call ran.
    warm.forget();
    return resultOf(refusal(error.what()));
  }
  // Done once after the loop, not after each write: later calls must see earlier edits in the same
  // Store, and the lock and load are shared.
  if (writes) warm.forget();
  // An empty list of calls reaches this point with no texts and counts as a success with empty
  // results. The warnings are already in the texts and records, so the outcome's own list stays
  // empty.
  Outcome outcome;
  outcome.isError = !stoppedAt.is_null();
  outcome.text = join(texts, "\n");
  // The text counts from one while "stoppedAt" counts from zero: index 1 in a batch of three reads
  // "batch stopped at call 2 of 3".
  if (outcome.isError)
    outcome.text += "\nbatch stopped at call " +
                    std::to_string(stoppedAt.get<size_t>() + 1) + " of " +
                    std::to_string(calls.size());
  outcome.structured = Json{{"results", records}, {"stoppedAt", stoppedAt}};
  return resultOf(outcome);
}

// States the same rules that batchCalls enforces by hand, so a key added to a call must be added
// in both places.
Json batchInputSchema() {
  return Json{
      {"type", "object"},
      {"properties",
       {{"calls",
         {{"type", "array"},
          {"description",
           "The calls to run in order, each {tool, arguments}; they stop at "
           "the first that is refused"},
          {"items",
           {{"type", "object"},
            {"properties",
             {{"tool", {{"type", "string"}, {"description", "A tool name"}}},
              {"arguments",
               {{"type", "object"},
                {"description", "That tool's arguments"}}}}},
            {"required", {"tool"}},
            {"additionalProperties", false}}}}}}},
      {"required", {"calls"}},
      {"additionalProperties", false}};
}

// openWorldHint is false for every tool, as they work on the local memory and not on an open set
// of outside systems.
Json annotations(bool readOnly, bool destructive, bool idempotent) {
  return Json{{"readOnlyHint", readOnly},
              {"destructiveHint", destructive},
              {"idempotentHint", idempotent},
              {"openWorldHint", false}};
}

}  // namespace

Json listTools() {
  Json list = Json::array();
  for (const Tool& tool : tools()) {
    // An explicit object, so that a tool without arguments would still list {} and not null.
    Json properties = Json::object();
    Json required = Json::array();
    for (const ToolArgument& argument : tool.arguments) {
      properties[argument.name] = Json{{"type", typeName(argument.type)},
                                       {"description", argument.description}};
      if (argument.required) required.push_back(argument.name);
    }
    Json schema{{"type", "object"}, {"properties", properties}};
    if (!required.empty()) schema["required"] = required;
    // Matches argumentProblem, which refuses undeclared arguments.
    schema["additionalProperties"] = false;
    Json entry{{"name", tool.name},
               {"title", tool.title},
               {"description", description(tool)},
               {"inputSchema", schema}};
    if (tool.outputSchema != nullptr)
      entry["outputSchema"] = withWarnings(tool.outputSchema());
    entry["annotations"] =
        annotations(tool.readOnly, tool.destructive, tool.idempotent);
    list.push_back(entry);
  }
  // Added by hand because the table does not hold it. Its output schema skips withWarnings, since
  // each call's entry carries its own warnings.
  list.push_back(Json{
      {"name", "batch"},
      {"title", "Run several calls"},
      {"description",
       "Run several tool calls in order under one lock and one load of the "
       "memory, stopping at the first refusal; each call's files are saved "
       "as it completes. Returns each call's result and which call stopped "
       "the batch"},
      {"inputSchema", batchInputSchema()},
      {"outputSchema", batchSchema()},
      // A batch is as harmful as the calls in it.
      {"annotations", annotations(false, true, false)}});
  return Json{{"tools", list}};
}

Json callTool(const ToolContext& context, WarmStore& warm,
              const std::string& name, const Json& arguments) {
  // A call sent without arguments is treated as one with an empty object, so the object check
  // further on does not refuse it.
  Json given = arguments.is_null() ? Json::object() : arguments;
  if (name == "batch") return callBatch(context, warm, given);
  const Tool* tool = findTool(name);
  // An unknown tool is thrown as a protocol error to the caller, whereas bad arguments to a known
  // tool come back as a normal result with isError set.
  if (tool == nullptr) throw RpcError(kInvalidParams, "Unknown tool: " + name);
  return resultOf(callOne(context, warm, *tool, given));
}

}  // namespace vetkar::mcp
