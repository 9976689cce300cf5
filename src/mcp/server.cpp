/*
 * Maps MCP method names to their answers and keeps the agreed protocol revision in the session. A
 * line enters at handleLine, is parsed by handleMessageLine, and comes back through the lambda to
 * handleMethod, which answers or raises RpcError. initialize stores the revision, and handleLine
 * reads it on later lines to decide whether a JSON array is accepted as a batch.
 */
#include "mcp/server.h"

#include "cli/version.h"

namespace vetkar::mcp {

const char kLatestProtocolVersion[] = "2025-11-25";

namespace {

const char* const kSupportedVersions[] = {"2025-11-25", "2025-06-18",
                                          "2025-03-26", "2024-11-05"};

const char kInstructions[] =
    "vetkar is long-term memory kept as a knowledge graph in plain files: "
    "entities (people, machines, projects, preferences, concepts) and typed "
    "relations between them.\n"
    "At the start of a task call prefs for the preferences that apply here "
    "and context for the detected person, machine and project.\n"
    "Before creating an entity, look for it with find; read an entity's "
    "relations with rel and its text with show.\n"
    "Record what you learn with new, link (verbs and types are declared in "
    "the memory's schema.md) and set-body; run lint to check the memory.\n"
    "Several steps can go in one batch call, which runs them in order and "
    "stops at the first refusal.";

Json initialize(const Json& params) {
  // An absent, non-string or unknown revision falls back to the latest without an error:
  // "1999-01-01" is answered with "2025-11-25".
  std::string version = kLatestProtocolVersion;
  if (params.is_object() && params.contains("protocolVersion") &&
      params["protocolVersion"].is_string()) {
    std::string asked = params["protocolVersion"].get<std::string>();
    for (const char* supported : kSupportedVersions)
      if (asked == supported) version = asked;
  }
  return Json{{"protocolVersion", version},
              {"capabilities", {{"tools", {{"listChanged", false}}}}},
              {"serverInfo", {{"name", "vetkar"}, {"version", kVersion}}},
              {"instructions", kInstructions}};
}

}  // namespace

Json handleMethod(Session& session, const std::string& method,
                  const Json& params) {
  if (method == "initialize") {
    Json result = initialize(params);
    session.protocolVersion = result["protocolVersion"];
    return result;
  }
  if (method == "ping") return Json::object();
  if (method == "tools/list") return listTools();
  if (method == "tools/call") {
    if (!params.is_object() || !params.contains("name") ||
        !params["name"].is_string())
      throw RpcError(kInvalidParams, "Invalid params: tools/call needs a name");
    // Absent arguments reach callTool as null, not as an empty object.
    Json arguments =
        params.contains("arguments") ? params["arguments"] : Json();
    return callTool(session.context, session.store,
                    params["name"].get<std::string>(), arguments);
  }
  // Any name with this prefix is accepted. The null is dropped when the message has no id; with
  // one, it is sent as the result.
  if (method.rfind("notifications/", 0) == 0) return Json();
  throw RpcError(kMethodNotFound, "Method not found: " + method);
}

// The revision is read before the line is handled, so an initialize changes the treatment of
// arrays from the next line on.
std::optional<std::string> handleLine(Session& session, std::string_view line) {
  // JSON-RPC batches were part of the 2025-03-26 revision alone.
  bool batches = session.protocolVersion == "2025-03-26";
  return handleMessageLine(
      line,
      [&](const std::string& method, const Json& params) {
        return handleMethod(session, method, params);
      },
      batches);
}

}  // namespace vetkar::mcp
