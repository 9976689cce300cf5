// vetkar-mcp: the memory as MCP tools over standard input and output, one
// JSON-RPC message per line. Only protocol messages go to standard output.

#include <iostream>
#include <string>

#include "mcp/json_rpc.h"
#include "mcp/server.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  using namespace vetkar;
  std::string dir = platform::environmentVariable("VETKAR_DIR").value_or("");
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (argument.rfind("--dir=", 0) == 0) {
      dir = argument.substr(6);
    } else {
      platform::writeStandardError("usage: vetkar-mcp [--dir <path>]\n");
      return 1;
    }
  }
  if (dir.empty()) {
    platform::writeStandardError(
        "vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR\n");
    return 1;
  }

  mcp::ToolContext context{dir, ""};
  try {
    context.currentDirectory = platform::currentDirectory();
  } catch (const std::exception& error) {
    platform::writeStandardError(std::string("vetkar: error: ") + error.what() +
                                 "\n");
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
