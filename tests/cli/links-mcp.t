The MCP tools show and set-body meet the links inside a memory as the
commands do: an entity file that is a link is not there, and a link at an
entity's own path is in the way. (wine shows a link made on the host as the
file it leads to, so there is no Windows run of this.)

  $ . "$TESTDIR/setup.sh"
  $ [ -n "${VETKAR_MCP:-}" ] || exit 80
  $ [ -z "${VETKAR_EMULATOR:-}" ] || exit 80  # wine cannot make links
  $ mkdir outside
  $ printf -- '---\nid: x\ntype: concept\nlabel: SECRET\n---\nSECRET body\n' > outside/secret.md
  $ snapshot outside > outside.before
  $ vetkar --dir mem init > /dev/null
  $ vetkar --dir mem new a concept Alpha
  created a (concept)
  $ ln -s "$PWD/outside/secret.md" mem/entities/x.md
  $ printf -- '---\nid: m\ntype: concept\ncreated: 2024-01-01\n---\nmine\n' > mem/entities/a-m.md
  $ ln -s "$PWD/outside/secret.md" mem/entities/m.md
  $ snapshot mem > mem.before
  $ mcp() {  # mcp <tool> <arguments as JSON>: whether it failed, its text
  >   printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"'"$1"'","arguments":'"$2"'}}' |
  >     vetkar-mcp --dir mem | python3 -c 'import json,sys; r=json.load(sys.stdin)["result"]; print("failed:" if r.get("isError") else "ok:", r["content"][0]["text"])'
  > }
  $ mcp show '{"id":"x"}'
  failed: vetkar: error: entity not found: x
  $ mcp set-body '{"id":"x","body":"mine now"}'
  failed: vetkar: error: entity not found: x
  $ mcp show '{"id":"m"}'
  ok: ---
  id: m
  type: concept
  label: m
  aliases: 
  created: 2024-01-01
  ---
  mine
  
  $ mcp set-body '{"id":"m","body":"written through"}'
  failed: vetkar: error: entities/m.md is in the way: m was read from entities/a-m.md
  $ snapshot mem | cmp - mem.before && echo unchanged
  unchanged
  $ mcp set-body '{"id":"a","body":"fine"}'
  ok: body of a saved
  $ mcp show '{"id":"a"}' | grep -v created
  ok: ---
  id: a
  type: concept
  label: Alpha
  aliases: 
  ---
  fine
  
  $ snapshot outside | cmp - outside.before && echo unchanged
  unchanged
