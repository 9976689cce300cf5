/*
 * Feeds raw lines to handleMessageLine and compares the replies as text, so key order and spacing
 * are checked as well as values. The echo handler stands in for the server: it returns what it was
 * given, or fails in one of two ways when the method name asks for it. Single messages go through
 * reply(), which leaves batches off and shows a missing answer as "(none)"; the batch test makes
 * its own call with them on.
 */
#include "mcp/json_rpc.h"

#include <gtest/gtest.h>

namespace vetkar::mcp {
namespace {

// Echoes the method and params, fails on request.
Json echo(const std::string& method, const Json& params) {
  if (method == "bad") throw RpcError(kInvalidParams, "Invalid params: x");
  if (method == "boom") throw std::runtime_error("exploded");
  // The literal is split because a hex escape swallows the hex digits after it, and "e" is one:
  // unsplit, the escape would read c3e and not fit a char.
  if (method == "bytes")
    return Json(
        "caf\xc3"
        "e");  // not UTF-8
  return Json{{"method", method}, {"params", params}};
}

std::string reply(std::string_view line) {
  return handleMessageLine(line, echo).value_or("(none)");
}

// An integer id must come back as a number and a string id as a string; absent params reach the
// handler as null.
TEST(JsonRpc, RequestsAreAnsweredWithTheirOwnId) {
  EXPECT_EQ(
      reply(R"({"jsonrpc":"2.0","id":7,"method":"m","params":{"a":1}})"),
      R"({"jsonrpc":"2.0","id":7,"result":{"method":"m","params":{"a":1}}})");
  EXPECT_EQ(
      reply(R"({"jsonrpc":"2.0","id":"x-1","method":"m"})"),
      R"({"jsonrpc":"2.0","id":"x-1","result":{"method":"m","params":null}})");
}

// The id is echoed once it has been read and accepted, as with 3, 4, 5, 6 and 8; before that the
// reply carries null.
TEST(JsonRpc, ErrorCodes) {
  struct Case {
    const char* line;
    const char* response;
  } cases[] = {
      {"{not json",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      // Invalid UTF-8 inside a string cannot be parsed.
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"m\xff\"}",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})"},
      {"[1,2]",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {R"({"jsonrpc":"2.0","id":{"a":1},"method":"m"})",
       R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: bad id"}})"},
      {R"({"jsonrpc":"1.0","id":3,"method":"m"})",
       R"({"jsonrpc":"2.0","id":3,"error":{"code":-32600,"message":"Invalid Request"}})"},
      {R"({"jsonrpc":"2.0","id":4})",
       R"({"jsonrpc":"2.0","id":4,"error":{"code":-32600,"message":"Invalid Request: no method"}})"},
      {R"({"jsonrpc":"2.0","id":5,"method":"m","params":[1]})",
       R"({"jsonrpc":"2.0","id":5,"error":{"code":-32602,"message":"Invalid params: not an object"}})"},
      {R"({"jsonrpc":"2.0","id":6,"method":"bad"})",
       R"({"jsonrpc":"2.0","id":6,"error":{"code":-32602,"message":"Invalid params: x"}})"},
      {R"({"jsonrpc":"2.0","id":8,"method":"boom"})",
       R"({"jsonrpc":"2.0","id":8,"error":{"code":-32603,"message":"exploded"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(reply(c.line), c.response) << c.line;
}

// Messages built to break a parser: each gets its error, and the next
// message is still answered.
TEST(JsonRpc, HostileMessagesAreAnsweredWithErrors) {
  // Puts `depth` arrays inside params, so the whole message nests depth + 2 deep: 62 gives exactly
  // 64, 63 gives 65.
  auto nested = [](int depth) {
    return R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"a":)" +
           std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  const std::string tooDeep =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request: nested deeper than 64 levels"}})";
  const std::string parseError =
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})";
  struct Case {
    std::string line;
    std::string response;
  } cases[] = {
      // The message object and params take two levels of the 64.
      {nested(62), "(answered)"},
      {nested(63), tooDeep},
      {std::string(100000, '['), tooDeep},
      {nested(100000), tooDeep},
      // Brackets inside strings are text, not nesting.
      {R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"a":")" +
           std::string(1000, '[') + R"(\""}})",
       "(answered)"},
      {R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"n":)" +
           std::string(10000, '9') + "}}",
       parseError},
      {R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"n":1e400}})",
       parseError},
      {R"({"jsonrpc":"2.0","id":)" + std::string(10000, '7') +
           R"(,"method":"m"})",
       parseError},
      {"{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xc3\x28\"}", parseError},
  };
  for (const Case& c : cases) {
    std::string got = reply(c.line);
    // Success is checked by prefix alone, since rfind from position 0 matches only at the start;
    // the echoed params can be long and are not compared.
    if (c.response == "(answered)")
      EXPECT_EQ(got.rfind(R"({"jsonrpc":"2.0","id":1,"result":)", 0), 0u)
          << got.substr(0, 200);
    else
      EXPECT_EQ(got, c.response) << c.line.substr(0, 80);
  }
  EXPECT_EQ(
      reply(R"({"jsonrpc":"2.0","id":2,"method":"m"})"),
      R"({"jsonrpc":"2.0","id":2,"result":{"method":"m","params":null}})");
}

TEST(JsonRpc, BatchesWhenAccepted) {
  auto batch = [](std::string_view line) {
    return handleMessageLine(line, echo, true).value_or("(none)");
  };
  // Four items give three replies: 7 is not an object and gets an error with a null id, and the
  // notification adds nothing to the array.
  EXPECT_EQ(
      batch(R"([{"jsonrpc":"2.0","id":1,"method":"m"},7,)"
            R"({"jsonrpc":"2.0","method":"note"},)"
            R"({"jsonrpc":"2.0","id":2,"method":"bad"}])"),
      R"([{"jsonrpc":"2.0","id":1,"result":{"method":"m","params":null}},)"
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}},)"
      R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"Invalid params: x"}}])");
  EXPECT_EQ(
      batch("[]"),
      R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Invalid Request"}})");
  EXPECT_EQ(batch(R"([{"jsonrpc":"2.0","method":"note"}])"), "(none)");
}

// The handler does run for "bad" and "boom" and raises, but without an id the error is dropped.
// The line with a result has an id and no method, so it never reaches the handler.
TEST(JsonRpc, NotificationsResponsesAndBlankLinesGetNoAnswer) {
  for (const char* line :
       {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
        R"({"jsonrpc":"2.0","method":"bad"})",
        R"({"jsonrpc":"2.0","method":"boom"})",
        R"({"jsonrpc":"2.0","id":9,"result":{}})", "", "  \t"})
    EXPECT_EQ(reply(line), "(none)") << line;
}

TEST(JsonRpc, OutputIsOneLineAndAlwaysUtf8) {
  std::string line = reply(R"({"jsonrpc":"2.0","id":1,"method":"bytes"})");
  EXPECT_EQ(line,
            "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":\"caf\xef\xbf\xbd"
            "e\"}");
  // Parsing turns the \n escape into a real line break, which the handler echoes; serialising has
  // to escape it again or the reply would span two lines.
  EXPECT_EQ(reply(R"({"jsonrpc":"2.0","id":2,"method":"a\nb"})").find('\n'),
            std::string::npos);
}

}  // namespace
}  // namespace vetkar::mcp
