#pragma once

// The MCP methods vetkar-mcp answers: initialize, ping, tools/list,
// tools/call, and the notifications it accepts silently.

#include <optional>
#include <string>
#include <string_view>

#include "mcp/json_rpc.h"
#include "mcp/tools.h"

namespace vetkar::mcp {

// The newest protocol revision spoken; older ones a client asks for are
// answered with the revision asked for.
extern const char kLatestProtocolVersion[];

// One client's connection: what it was started on and what it agreed to.
struct Session {
  ToolContext context;
  std::string protocolVersion;  // agreed at initialize; empty before it
  WarmStore store;
};

// Answers one method for the memory in session.context.dir. Raises RpcError.
Json handleMethod(Session& session, const std::string& method,
                  const Json& params);

// Answers one input line as handleMessageLine does, through handleMethod.
std::optional<std::string> handleLine(Session& session, std::string_view line);

}  // namespace vetkar::mcp
