#include "mcp/json_rpc.h"

#include "core/text.h"

namespace vetkar::mcp {

namespace {

Json errorResponse(const Json& id, int code, const std::string& message) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"error", Json{{"code", code}, {"message", message}}}};
}

// Whether arrays and objects nest deeper than `limit` anywhere outside
// strings. Scanned before parsing so that a hostile message costs neither
// recursion nor a stack of partial values, however deep it goes. For valid
// JSON the count is exact; invalid JSON fails to parse either way.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// The answer to one parsed message, or nothing for a notification or a
// response from the client.
std::optional<Json> answer(const Json& message, const MethodHandler& handler) {
  if (!message.is_object())
    return errorResponse(nullptr, kInvalidRequest, "Invalid Request");

  // An id must be a string or an integer; anything else cannot be echoed.
  bool hasId = message.contains("id");
  Json id = hasId ? message["id"] : Json(nullptr);
  if (hasId && !id.is_string() && !id.is_number_integer())
    return errorResponse(nullptr, kInvalidRequest, "Invalid Request: bad id");

  if (!message.contains("method")) {
    // A response to a request of ours; this server sends none, so drop it.
    if (message.contains("result") || message.contains("error"))
      return std::nullopt;
    if (!hasId) return std::nullopt;
    return errorResponse(id, kInvalidRequest, "Invalid Request: no method");
  }
  const Json& method = message["method"];
  bool versionOk = message.contains("jsonrpc") && message["jsonrpc"] == "2.0";
  if (!method.is_string() || !versionOk) {
    if (!hasId) return std::nullopt;
    return errorResponse(id, kInvalidRequest, "Invalid Request");
  }
  Json params = message.contains("params") ? message["params"] : Json(nullptr);
  if (!params.is_null() && !params.is_object()) {
    if (!hasId) return std::nullopt;
    return errorResponse(id, kInvalidParams, "Invalid params: not an object");
  }

  Json result;
  try {
    result = handler(method.get<std::string>(), params);
  } catch (const RpcError& error) {
    if (!hasId) return std::nullopt;
    return errorResponse(id, error.code(), error.what());
  } catch (const std::exception& error) {
    if (!hasId) return std::nullopt;
    return errorResponse(id, kInternalError, error.what());
  }
  if (!hasId) return std::nullopt;
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

}  // namespace

std::string serializeMessage(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string tooLongReply() {
  return serializeMessage(errorResponse(
      nullptr, kInvalidRequest,
      "Invalid Request: message longer than " +
          std::to_string(kMaxMessageBytes / (1024 * 1024)) + " MiB"));
}

std::optional<std::string> handleMessageLine(std::string_view line,
                                             const MethodHandler& handler,
                                             bool acceptBatches) {
  if (trim(line).empty()) return std::nullopt;
  if (nestsDeeperThan(line, kMaxNestingDepth))
    return serializeMessage(
        errorResponse(nullptr, kInvalidRequest,
                      "Invalid Request: nested deeper than " +
                          std::to_string(kMaxNestingDepth) + " levels"));
  Json message;
  try {
    message = Json::parse(line);
  } catch (const Json::exception&) {
    // Bad syntax, bytes that are not UTF-8, or a number too large for any
    // of the parser's types.
    return serializeMessage(errorResponse(nullptr, kParseError, "Parse error"));
  }
  if (!message.is_array()) {
    std::optional<Json> reply = answer(message, handler);
    if (!reply) return std::nullopt;
    return serializeMessage(*reply);
  }
  if (!acceptBatches || message.empty())
    return serializeMessage(
        errorResponse(nullptr, kInvalidRequest, "Invalid Request"));
  Json replies = Json::array();
  for (const Json& item : message)
    if (std::optional<Json> reply = answer(item, handler))
      replies.push_back(std::move(*reply));
  if (replies.empty()) return std::nullopt;
  return serializeMessage(replies);
}

}  // namespace vetkar::mcp
