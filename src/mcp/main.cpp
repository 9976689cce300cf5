// vetkar-mcp: the memory as MCP tools over standard input and output, one
// JSON-RPC message per line. Only protocol messages go to standard output.

#include <exception>
#include <iostream>
#include <string>

#include "cli/front_end.h"
#include "mcp/json_rpc.h"
#include "mcp/server.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  using namespace vetkar;
  mcp::ToolContext context;
  try {
    CommandLine line =
        takeDirOption(platform::commandLineArguments(argc, argv),
                      platform::environmentVariable("VETKAR_DIR").value_or(""));
    if (!line.arguments.empty()) {
      platform::writeStandardError("usage: vetkar-mcp [--dir <path>]\n");
      return 1;
    }
    requireDataDir(line.dir);
    context.dir = line.dir;
    context.currentDirectory = platform::currentDirectory();
  } catch (const std::exception& error) {
    platform::writeStandardError(errorLine(error.what()) + "\n");
    return 1;
  }
  auto handler = [&](const std::string& method, const mcp::Json& params) {
    return mcp::handleMethod(context, method, params);
  };
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto reply = mcp::handleMessageLine(line, handler))
      platform::writeStandardOutput(*reply + "\n");
  }
  return 0;
}
