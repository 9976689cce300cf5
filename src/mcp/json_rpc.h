#pragma once

// The message layer of vetkar-mcp: one JSON-RPC 2.0 message per line in, at
// most one per line out. It knows nothing of the tools; the method handler
// does.

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vetkar::mcp {

using Json = nlohmann::ordered_json;

constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;

// The arguments of every tool are flat, so this is far more nesting than a
// real message has; deeper ones are refused before they are parsed.
constexpr int kMaxNestingDepth = 64;
// The longest message line read; a longer one is skipped to its end and
// answered with tooLongReply().
constexpr size_t kMaxMessageBytes = size_t{16} * 1024 * 1024;

// Raised by a method handler to answer with a JSON-RPC error.
class RpcError : public std::runtime_error {
 public:
  RpcError(int code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// Given a method name and its params (an object, or null when absent),
// returns the result or raises RpcError. Called for notifications too; their
// result and errors are dropped.
using MethodHandler =
    std::function<Json(const std::string& method, const Json& params)>;

// Handles one input line. Returns the response line (without a line break),
// or nothing for a notification, a response from the client or a blank line.
// A JSON array is a batch of messages, answered with an array of the replies
// when `acceptBatches` (the 2025-03-26 revision has them), refused otherwise.
// Never raises: whatever the line holds, the answer is a JSON-RPC message.
std::optional<std::string> handleMessageLine(std::string_view line,
                                             const MethodHandler& handler,
                                             bool acceptBatches = false);

// The answer to a line longer than kMaxMessageBytes.
std::string tooLongReply();

// Serialises compactly on one line; bytes that are not UTF-8 (a hand-edited
// file may hold them) become U+FFFD instead of failing.
std::string serializeMessage(const Json& message);

}  // namespace vetkar::mcp
