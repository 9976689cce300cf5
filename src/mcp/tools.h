#pragma once

// The memory as MCP tools: one tool per command, which builds the argument
// list the command line would and goes through the same dispatcher, plus
// show and set-body for agents that cannot read the files.

#include <string>
#include <vector>

#include "mcp/json_rpc.h"

namespace vetkar::mcp {

struct ToolContext {
  std::string dir;               // the data directory
  std::string currentDirectory;  // the server's, the default cwd
};

// The tools/list result: every tool with its JSON Schema and annotations.
Json listTools();

// The tools/call result for `name` with `arguments` (an object or null).
// Raises RpcError(kInvalidParams) for an unknown tool or arguments that do
// not fit its schema; a refusal of the command is a result with isError.
Json callTool(const ToolContext& context, const std::string& name,
              const Json& arguments);

}  // namespace vetkar::mcp
