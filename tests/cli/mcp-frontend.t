vetkar-mcp takes its data directory as the command line does.

  $ . "$TESTDIR/setup.sh"
  $ [ -n "${VETKAR_MCP:-}" ] || exit 80

  $ vetkar --dir mem init
  initialized mem
  $ vetkar --dir mem new x person X
  created x (person)
  $ vetkar --dir -odd init
  initialized -odd

A call of rel shows which directory the server reads: x is only in mem, and
a directory that is not there stops the server at the start. "--dir" and
"--dir=" override VETKAR_DIR and an earlier one, and "--dir" takes the next
word whatever it looks like.

  $ rel='{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"rel","arguments":{"id":"x"}}}'
  $ echo "$rel" | vetkar-mcp --dir mem
  {"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"no relations for x"}],"isError":false,"structuredContent":{"id":"x","relations":[],"warnings":[]}}}
  $ echo "$rel" | VETKAR_DIR=mem vetkar-mcp
  {"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"no relations for x"}],"isError":false,"structuredContent":{"id":"x","relations":[],"warnings":[]}}}
  $ echo "$rel" | VETKAR_DIR=nowhere vetkar-mcp --dir=mem
  {"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"no relations for x"}],"isError":false,"structuredContent":{"id":"x","relations":[],"warnings":[]}}}
  $ echo "$rel" | vetkar-mcp --dir nowhere --dir mem
  {"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"no relations for x"}],"isError":false,"structuredContent":{"id":"x","relations":[],"warnings":[]}}}
  $ echo "$rel" | vetkar-mcp --dir=mem --dir nowhere
  vetkar: error: data dir not found: nowhere
  [1]
  $ echo "$rel" | vetkar-mcp --dir -odd
  {"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"vetkar: error: entity not found: x"}],"isError":true}}

"--dir" as the last word stops at once, whatever came before it.

  $ vetkar-mcp --dir mem --version
  vetkar-mcp 0.1.4
  $ vetkar-mcp --version --dir
  vetkar: error: --dir needs a path
  [1]
  $ vetkar-mcp --dir < /dev/null
  vetkar: error: --dir needs a path
  [1]
  $ vetkar-mcp --dir mem --dir < /dev/null
  vetkar: error: --dir needs a path
  [1]
  $ vetkar --dir mem rel x --dir
  vetkar: error: --dir needs a path
  [1]
An empty directory is no directory, and the server takes no other words.

  $ vetkar-mcp --dir= < /dev/null
  vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR
  [1]
  $ VETKAR_DIR= vetkar-mcp < /dev/null
  vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR
  [1]
  $ vetkar-mcp --dir mem rel < /dev/null
  usage: vetkar-mcp [--dir <path>]
  Serves the vetkar memory in <path> (default: $VETKAR_DIR) as MCP tools
  over standard input and output, one JSON-RPC message per line.
  [1]
