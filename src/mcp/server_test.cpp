#include "mcp/server.h"

#include <gtest/gtest.h>

namespace vetkar::mcp {
namespace {

std::string errorOf(const std::string& method, const Json& params) {
  try {
    handleMethod(ToolContext{"unused", "/"}, method, params);
  } catch (const RpcError& error) {
    return std::to_string(error.code()) + " " + error.what();
  }
  return "(answered)";
}

TEST(McpServer, InitializeAnswersTheVersionAskedForWhenKnown) {
  ToolContext context{"unused", "/"};
  for (const char* version :
       {"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"}) {
    Json result =
        handleMethod(context, "initialize", Json{{"protocolVersion", version}});
    EXPECT_EQ(result["protocolVersion"], version);
  }
  Json result = handleMethod(context, "initialize",
                             Json{{"protocolVersion", "1999-01-01"}});
  EXPECT_EQ(result["protocolVersion"], kLatestProtocolVersion);
  EXPECT_EQ(result["serverInfo"]["name"], "vetkar");
  EXPECT_EQ(result["serverInfo"]["version"], "0.1.4");
  EXPECT_TRUE(result["capabilities"].contains("tools"));
  EXPECT_NE(result["instructions"].get<std::string>().find("prefs"),
            std::string::npos);
}

TEST(McpServer, ToolListHasOneSchemaPerTool) {
  Json tools =
      handleMethod(ToolContext{"unused", "/"}, "tools/list", Json())["tools"];
  std::vector<std::string> names;
  for (const Json& tool : tools) {
    names.push_back(tool["name"]);
    EXPECT_EQ(tool["inputSchema"]["type"], "object") << tool["name"];
    EXPECT_FALSE(tool["description"].get<std::string>().empty());
    EXPECT_TRUE(tool["annotations"].contains("readOnlyHint"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{
                       "context", "new", "label", "alias", "unalias", "link",
                       "unlink", "rm", "merge", "rel", "who", "find", "path",
                       "prefs", "lint", "show", "set-body"}));
  const Json& path = tools[12];
  EXPECT_EQ(path["inputSchema"]["required"], Json({"a", "b"}));
  EXPECT_EQ(path["inputSchema"]["properties"]["maxdepth"]["type"], "integer");
  EXPECT_EQ(tools[9]["annotations"]["readOnlyHint"], true);     // rel
  EXPECT_EQ(tools[7]["annotations"]["destructiveHint"], true);  // rm
}

TEST(McpServer, BadCallsAreProtocolErrors) {
  EXPECT_EQ(errorOf("tools/call", Json::object()),
            "-32602 Invalid params: tools/call needs a name");
  EXPECT_EQ(errorOf("tools/call", Json{{"name", "frob"}}),
            "-32602 Unknown tool: frob");
  EXPECT_EQ(errorOf("tools/call",
                    Json{{"name", "rel"}, {"arguments", Json::object()}}),
            "-32602 Invalid params: rel needs 'id'");
  EXPECT_EQ(
      errorOf("tools/call", Json{{"name", "rel"}, {"arguments", {{"id", 3}}}}),
      "-32602 Invalid params: 'id' must be a string");
  EXPECT_EQ(
      errorOf("tools/call",
              Json{{"name", "path"},
                   {"arguments", {{"a", "x"}, {"b", "y"}, {"maxdepth", "4"}}}}),
      "-32602 Invalid params: 'maxdepth' must be an integer");
  EXPECT_EQ(
      errorOf("tools/call", Json{{"name", "rel"},
                                 {"arguments", {{"id", "x"}, {"extra", 1}}}}),
      "-32602 Invalid params: rel takes no argument 'extra'");
  EXPECT_EQ(errorOf("resources/list", Json()),
            "-32601 Method not found: resources/list");
}

}  // namespace
}  // namespace vetkar::mcp
