// vetkar-mcp: the memory as MCP tools over standard input and output, one
// JSON-RPC message per line. Only protocol messages go to standard output.

#include <exception>
#include <string>
#include <vector>

#include "cli/help.h"
#include "core/error.h"
#include "mcp/line_reader.h"
#include "mcp/server.h"
#include "platform/platform.h"
#include "store/store.h"

namespace {

const char kUsage[] =
    "usage: vetkar-mcp [--dir <path>]\n"
    "Serves the vetkar memory in <path> (default: $VETKAR_DIR) as MCP tools\n"
    "over standard input and output, one JSON-RPC message per line.\n";

int serve(int argc, char** argv) {
  using namespace vetkar;
  std::string dir = platform::environmentVariable("VETKAR_DIR").value_or("");
  std::vector<std::string> arguments =
      platform::commandLineArguments(argc, argv);
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      platform::writeStandardOutput(kUsage);
      return 0;
    }
    if (argument == "--version" || argument == "-V") {
      std::string version(versionText());  // "vetkar <version>"
      platform::writeStandardOutput("vetkar-mcp" +
                                    version.substr(version.find(' ')) + "\n");
      return 0;
    }
    if (argument == "--dir" && i + 1 < arguments.size()) {
      dir = arguments[++i];
    } else if (argument.rfind("--dir=", 0) == 0) {
      dir = argument.substr(6);
    } else {
      platform::writeStandardError(kUsage);
      return 1;
    }
  }

  mcp::Session session;
  try {
    if (dir.empty()) fail("no data dir: pass --dir <path> or set VETKAR_DIR");
    // A server that would refuse every call says so once, at the start.
    requireDataDir(dir);
    session.context = mcp::ToolContext{dir, platform::currentDirectory()};
  } catch (const std::exception& error) {
    platform::writeStandardError(std::string("vetkar: error: ") + error.what() +
                                 "\n");
    return 1;
  }

  mcp::LineReader reader(platform::readStandardInput, mcp::kMaxMessageBytes);
  while (std::optional<mcp::InputLine> line = reader.next()) {
    std::optional<std::string> reply =
        line->tooLong ? mcp::tooLongReply()
                      : mcp::handleLine(session, line->text);
    if (reply) platform::writeStandardOutput(*reply + "\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return serve(argc, argv); }
