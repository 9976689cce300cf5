/*
 * Drives handleMethod and handleLine directly, on sessions whose directory is a placeholder, so
 * the cases stay with what is answered without a stored memory: the handshake, the tool list, and
 * calls refused for their arguments. Failures come in two kinds that are tested apart: protocol
 * errors are raised as RpcError and read through errorOf, while bad tool arguments come back as an
 * ordinary result with isError set. Batches need handleLine, since the session's revision is
 * turned into acceptBatches there.
 */
#include "mcp/server.h"

#include <gtest/gtest.h>

namespace vetkar::mcp {
namespace {

Session unusedDir() { return Session{ToolContext{"unused", "/"}, "", {}}; }

// Turns a raised RpcError into "code message" text; "(answered)" means the method returned, so a
// missing error shows up as a mismatch.
std::string errorOf(const std::string& method, const Json& params) {
  try {
    Session session = unusedDir();
    handleMethod(session, method, params);
  } catch (const RpcError& error) {
    return std::to_string(error.code()) + " " + error.what();
  }
  return "(answered)";
}

TEST(McpServer, InitializeAnswersTheVersionAskedForWhenKnown) {
  Session context = unusedDir();
  for (const char* version :
       {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"}) {
    Json result =
        handleMethod(context, "initialize", Json{{"protocolVersion", version}});
    EXPECT_EQ(result["protocolVersion"], version);
  }
  // An unknown revision is not refused: the server offers its latest, and the client decides
  // whether to go on.
  Json result = handleMethod(context, "initialize",
                             Json{{"protocolVersion", "1999-01-01"}});
  EXPECT_EQ(result["protocolVersion"], kLatestProtocolVersion);
  EXPECT_EQ(result["serverInfo"]["name"], "vetkar");
  // Pinned to the literal, so this line has to change together with kVersion.
  EXPECT_EQ(result["serverInfo"]["version"], "0.1.4");
  EXPECT_TRUE(result["capabilities"].contains("tools"));
  EXPECT_NE(result["instructions"].get<std::string>().find("prefs"),
            std::string::npos);
}

TEST(McpServer, ToolListHasOneSchemaPerTool) {
  Session session = unusedDir();
  Json tools = handleMethod(session, "tools/list", Json())["tools"];
  std::vector<std::string> names;
  for (const Json& tool : tools) {
    names.push_back(tool["name"]);
    EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool["name"];
    EXPECT_FALSE(tool["title"].get<std::string>().empty()) << tool["name"];
    EXPECT_EQ(tool["outputSchema"]["type"], "object") << tool["name"];
    EXPECT_TRUE(tool["annotations"].contains("readOnlyHint"));
  }
  // The order counts too: the checks below pick tools by position in this list, so a tool added
  // before them shifts their indices (rm is 7, rel 9, path 12, lint 14, lint-clean 15).
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "context", "new", "label", "alias", "unalias", "link", "unlink",
                "rm", "merge", "rel", "who", "find", "path", "prefs", "lint",
                "lint-clean", "show", "set-body", "batch"}));
  const Json& path = tools[12];
  // maxdepth is optional, so it is among the properties but not in required.
  EXPECT_EQ(path["inputSchema"]["required"], Json({"a", "b"}));
  EXPECT_EQ(path["inputSchema"]["properties"]["maxdepth"]["type"], "integer");
  // The descriptions of the commands' tools come from the command table.
  EXPECT_EQ(path["description"],
            "Shortest undirected path. Usage: path <a> <b> [maxdepth=4]");
  EXPECT_EQ(tools[9]["annotations"]["readOnlyHint"], true);     // rel
  EXPECT_EQ(tools[7]["annotations"]["destructiveHint"], true);  // rm
  // Reading and cleaning are two tools, so each one's hints hold for every
  // call of it.
  EXPECT_EQ(tools[14]["annotations"]["readOnlyHint"], true);   // lint
  EXPECT_EQ(tools[15]["annotations"]["readOnlyHint"], false);  // lint-clean
  EXPECT_EQ(tools[15]["annotations"]["destructiveHint"], true);
}

TEST(McpServer, UnknownToolsAndMethodsAreProtocolErrors) {
  EXPECT_EQ(errorOf("tools/call", Json::object()),
            "-32602 Invalid params: tools/call needs a name");
  // The name is a string, so handleMethod passes it on and the refusal comes from callTool.
  EXPECT_EQ(errorOf("tools/call", Json{{"name", "frob"}}),
            "-32602 Unknown tool: frob");
  EXPECT_EQ(errorOf("resources/list", Json()),
            "-32601 Method not found: resources/list");
}

// The model picked the arguments, so it gets the refusal as a result it can
// act on; the directory is never reached.
TEST(McpServer, ArgumentsThatDoNotFitAreToolErrors) {
  // Each text names what is wrong and then the tool's signature, where "?" marks an optional
  // argument. Values are not converted to fit: the string "4" and the number 2.5 are both refused
  // for maxdepth.
  struct Case {
    const char* tool;
    Json arguments;
    const char* text;
  } cases[] = {
      {"rel", Json::object(),
       "vetkar: error: missing argument: id (rel takes id)"},
      {"new", Json{{"type", "person"}},
       "vetkar: error: missing argument: id (new takes id, type, label?)"},
      {"rel", Json{{"id", 3}},
       "vetkar: error: argument id must be a string (rel takes id)"},
      {"path", Json{{"a", "x"}, {"b", "y"}, {"maxdepth", "4"}},
       "vetkar: error: argument maxdepth must be an integer "
       "(path takes a, b, maxdepth?)"},
      {"path", Json{{"a", "x"}, {"b", "y"}, {"maxdepth", 2.5}},
       "vetkar: error: argument maxdepth must be an integer "
       "(path takes a, b, maxdepth?)"},
      {"rm", Json{{"id", "x"}, {"cascade", "yes"}},
       "vetkar: error: argument cascade must be a boolean "
       "(rm takes id, cascade?)"},
      {"rel", Json{{"id", "x"}, {"extra", 1}},
       "vetkar: error: unknown argument: extra (rel takes id)"},
      {"rel", Json::array({"x"}),
       "vetkar: error: arguments must be an object (rel takes id)"},
  };
  for (const Case& c : cases) {
    Session session = unusedDir();
    Json result =
        handleMethod(session, "tools/call",
                     Json{{"name", c.tool}, {"arguments", c.arguments}});
    EXPECT_EQ(result, (Json{{"content", {{{"type", "text"}, {"text", c.text}}}},
                            {"isError", true}}))
        << c.tool << " " << c.arguments.dump();
  }
}

TEST(McpServer, BatchesOnlyForTheRevisionThatHasThem) {
  const std::string batch =
      R"([{"jsonrpc":"2.0","id":1,"method":"ping"},)"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"},)"
      R"({"jsonrpc":"2.0","id":2,"method":"nope"}])";
  const std::string refused =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})";
  struct Case {
    const char* version;  // "" for no initialize yet
    std::string reply;
  } cases[] = {
      {"", refused},
      {"2025-11-25", refused},
      {"2025-06-18", refused},
      {"2024-11-05", refused},
      {"2025-03-26",
       R"([{"jsonrpc":"2.0","id":1,"result":{}},)"
       R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: nope"}}])"},
  };
  for (const Case& c : cases) {
    Session session = unusedDir();
    // An empty version skips initialize and leaves the session's revision empty, which must refuse
    // batches like the revisions without them.
    if (*c.version)
      handleMethod(session, "initialize", Json{{"protocolVersion", c.version}});
    // ping and the unknown method each get a reply and the notification none, so the accepted
    // batch of three gives two replies.
    EXPECT_EQ(handleLine(session, batch).value_or("(none)"), c.reply)
        << c.version;
    EXPECT_EQ(handleLine(session, "[]").value_or("(none)"), refused);
  }
  Session session = unusedDir();
  handleMethod(session, "initialize", Json{{"protocolVersion", "2025-03-26"}});
  // A batch of notifications alone gives no output line, even where batches are accepted.
  EXPECT_EQ(
      handleLine(session, R"([{"jsonrpc":"2.0","method":"notifications/x"}])"),
      std::nullopt);
}

}  // namespace
}  // namespace vetkar::mcp
