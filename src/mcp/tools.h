#pragma once

// The memory as MCP tools: one tool per command of the command table, each
// running that command's handler on the locked Store, plus show and
// set-body for agents that cannot read the files, and batch, which runs
// several calls under one lock and one load.

#include <string>

#include "mcp/json_rpc.h"
#include "mcp/warm_store.h"

namespace vetkar::mcp {

struct ToolContext {
  std::string dir;               // the data directory
  std::string currentDirectory;  // the server's, the default cwd
};

// The tools/list result: every tool with its title, JSON Schemas and
// annotations.
Json listTools();

// The tools/call result for `name` with `arguments` (an object or null),
// with the Store from `warm`. Raises RpcError(kInvalidParams) for an unknown
// tool; arguments that do not fit and refusals are results with isError.
Json callTool(const ToolContext& context, WarmStore& warm,
              const std::string& name, const Json& arguments);

}  // namespace vetkar::mcp
