#include "mcp/json_rpc.h"

#include "core/text.h"

namespace vetkar::mcp {

namespace {

Json errorResponse(const Json& id, int code, const std::string& message) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"error", Json{{"code", code}, {"message", message}}}};
}

}  // namespace

std::string serializeMessage(const Json& message) {
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::string> handleMessageLine(std::string_view line,
                                             const MethodHandler& handler) {
  if (trim(line).empty()) return std::nullopt;
  Json message;
  try {
    message = Json::parse(line);
  } catch (const Json::parse_error&) {
    return serializeMessage(errorResponse(nullptr, kParseError, "Parse error"));
  }
  if (!message.is_object())
    return serializeMessage(
        errorResponse(nullptr, kInvalidRequest, "Invalid Request"));

  // An id must be a string or an integer; anything else cannot be echoed.
  bool hasId = message.contains("id");
  Json id = hasId ? message["id"] : Json(nullptr);
  if (hasId && !id.is_string() && !id.is_number_integer())
    return serializeMessage(
        errorResponse(nullptr, kInvalidRequest, "Invalid Request: bad id"));

  if (!message.contains("method")) {
    // A response to a request of ours; this server sends none, so drop it.
    if (message.contains("result") || message.contains("error"))
      return std::nullopt;
    if (!hasId) return std::nullopt;
    return serializeMessage(
        errorResponse(id, kInvalidRequest, "Invalid Request: no method"));
  }
  const Json& method = message["method"];
  bool versionOk = message.contains("jsonrpc") && message["jsonrpc"] == "2.0";
  if (!method.is_string() || !versionOk) {
    if (!hasId) return std::nullopt;
    return serializeMessage(
        errorResponse(id, kInvalidRequest, "Invalid Request"));
  }
  Json params = message.contains("params") ? message["params"] : Json(nullptr);
  if (!params.is_null() && !params.is_object()) {
    if (!hasId) return std::nullopt;
    return serializeMessage(
        errorResponse(id, kInvalidParams, "Invalid params: not an object"));
  }

  Json result;
  try {
    result = handler(method.get<std::string>(), params);
  } catch (const RpcError& error) {
    if (!hasId) return std::nullopt;
    return serializeMessage(errorResponse(id, error.code(), error.what()));
  } catch (const std::exception& error) {
    if (!hasId) return std::nullopt;
    return serializeMessage(errorResponse(id, kInternalError, error.what()));
  }
  if (!hasId) return std::nullopt;
  return serializeMessage(
      Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

}  // namespace vetkar::mcp
