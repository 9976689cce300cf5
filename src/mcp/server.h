#pragma once

// The MCP methods vetkar-mcp answers: initialize, ping, tools/list,
// tools/call, and the notifications it accepts silently.

#include <string>

#include "mcp/json_rpc.h"
#include "mcp/tools.h"

namespace vetkar::mcp {

// The newest protocol revision spoken; older ones a client asks for are
// answered with the revision asked for.
extern const char kLatestProtocolVersion[];

// Answers one method for the memory in context.dir. Raises RpcError.
Json handleMethod(const ToolContext& context, const std::string& method,
                  const Json& params);

}  // namespace vetkar::mcp
