// vetkar-mcp: the memory as MCP tools over standard input and output, one
// JSON-RPC message per line. Only protocol messages go to standard output.

#include <exception>
#include <string>
#include <vector>

#include "cli/front_end.h"
#include "cli/version.h"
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
  mcp::Session session;
  try {
    CommandLine line = readCommandLine(argc, argv);
    for (const std::string& word : line.arguments) {
      if (asksForHelp(word)) {
        platform::writeStandardOutput(kUsage);
        return 0;
      }
      if (asksForVersion(word)) {
        platform::writeStandardOutput("vetkar-mcp " + std::string(kVersion) +
                                      "\n");
        return 0;
      }
      platform::writeStandardError(kUsage);
      return 1;
    }
    requireDirGiven(line.dir);
    // A server that would refuse every call says so once, at the start.
    requireDataDir(line.dir);
    session.context = mcp::ToolContext{line.dir, platform::currentDirectory()};
  } catch (const std::exception& error) {
    platform::writeStandardError(errorLine(error.what()) + "\n");
    return 1;
  }

  mcp::LineReader reader(platform::readStandardInput, mcp::kMaxMessageBytes);
  try {
    while (std::optional<mcp::InputLine> line = reader.next()) {
      std::optional<std::string> reply =
          line->tooLong ? mcp::tooLongReply()
                        : mcp::handleLine(session, line->text);
      if (reply) platform::writeStandardOutput(*reply + "\n");
    }
  } catch (const IoError& error) {
    // A read that fails is not the end of the input: a server that stopped
    // quietly with status 0 would look like a client that hung up.
    platform::writeStandardError(errorLine(error.what()) + "\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return serve(argc, argv); }
