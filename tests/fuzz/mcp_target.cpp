// vetkar-mcp's message handling: the input is what a client sends, one
// message a line, to a server over a small data directory made anew for
// each input.

#include <filesystem>
#include <fstream>
#include <string>

#include "mcp/json_rpc.h"
#include "mcp/line_reader.h"
#include "mcp/server.h"
#include "platform/platform.h"
#include "store/schema.h"
#include "targets.h"

namespace vetkar::fuzz {

namespace {

namespace fs = std::filesystem;

const fs::path& dataDirectory() {
  static const fs::path dir =
      fs::temp_directory_path() /
      ("vetkar-fuzz-mcp-" + std::to_string(platform::processId())) / "mem";
  return dir;
}

// What every reply must be: one line holding a JSON-RPC response, or an
// array of them.
void checkReply(const std::string& reply) {
  if (reply.find('\n') != std::string::npos) broken("reply spans lines");
  mcp::Json parsed = mcp::Json::parse(reply, nullptr, false);
  if (parsed.is_discarded()) broken("reply is not JSON: " + reply);
  mcp::Json responses = parsed.is_array() ? parsed : mcp::Json::array({parsed});
  if (responses.empty()) broken("empty batch reply");
  for (const mcp::Json& response : responses) {
    if (!response.is_object() || response.value("jsonrpc", "") != "2.0" ||
        !response.contains("id") ||
        response.contains("result") == response.contains("error"))
      broken("not a JSON-RPC response: " + reply);
  }
}

}  // namespace

void mcpTarget(std::string_view input) {
  const fs::path& dir = dataDirectory();
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "schema.md", std::ios::binary) << defaultSchema();

  mcp::Session session{mcp::ToolContext{dir.string(), dir.string()}, "", {}};
  size_t offset = 0;
  // A small bound, so that inputs of fuzzing size reach the long-line path.
  mcp::LineReader reader(
      [&](char* buffer, size_t size) {
        size_t n = std::min(size, input.size() - offset);
        input.copy(buffer, n, offset);
        offset += n;
        return n;
      },
      32768);
  while (std::optional<mcp::InputLine> line = reader.next()) {
    std::optional<std::string> reply =
        line->tooLong ? mcp::tooLongReply()
                      : mcp::handleLine(session, line->text);
    if (reply) checkReply(*reply);
  }
}

}  // namespace vetkar::fuzz
