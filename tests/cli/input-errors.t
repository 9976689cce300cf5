Standard input that cannot be read (here a directory) is an error, never an
empty input: body changes nothing and vetkar-mcp stops with status 1 instead
of ending as if the client had hung up. Under an emulator the system's
message differs, so this runs natively only.

  $ . "$TESTDIR/setup.sh"
  $ [ -z "${VETKAR_EMULATOR:-}" ] || exit 80
  $ vetkar --dir mem init
  initialized mem
  $ vetkar --dir mem new x person X
  created x (person)
  $ cp mem/entities/x.md before.md

  $ vetkar --dir mem body x < .
  vetkar: error: standard input: Is a directory
  [1]
  $ cmp before.md mem/entities/x.md

  $ [ -n "${VETKAR_MCP:-}" ] || exit 0
  $ vetkar-mcp --dir mem < .
  vetkar: error: standard input: Is a directory
  [1]
  $ vetkar-mcp --dir mem < /dev/null
