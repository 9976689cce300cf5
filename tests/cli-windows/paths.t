Paths on Windows: backslashes and forward slashes both separate folders,
and names outside ASCII survive the trip through the command line, the
environment and the file system.

  $ . "$TESTDIR/setup.sh"

A data directory given with backslashes is printed as typed and made of
nested folders.

  $ vetkar --dir 'deep\new\mem' init
  initialized deep\new\mem
  $ find deep | sort
  deep
  deep/new
  deep/new/mem
  deep/new/mem/entities
  deep/new/mem/relations.tsv
  deep/new/mem/schema.md

Forward slashes, a mix of both and a trailing separator name the same
directory.

  $ vetkar --dir deep/new/mem init
  vetkar: error: schema.md already exists in deep/new/mem
  [1]
  $ vetkar --dir 'deep/new\mem\' frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]
  $ VETKAR_DIR='deep\new/mem' vetkar frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]

An absolute path works with either separator.

  $ vetkar --dir "$PWD/abs/mem" init > /dev/null
  $ vetkar --dir "$(printf '%s' "$PWD/abs/mem" | tr / '\\')" frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]

A non-ASCII directory name, from the command line and from the
environment.

  $ vetkar --dir 'mémoire/Ünïcode €' init
  initialized m\xc3\xa9moire/\xc3\x9cn\xc3\xafcode \xe2\x82\xac (esc)
  $ ls mémoire
  \xc3\x9cn\xc3\xafcode \xe2\x82\xac (esc)
  $ VETKAR_DIR='mémoire/Ünïcode €' vetkar frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]
  $ VETKAR_DIR='mémoire/Ünïcode €/missing' vetkar frobnicate
  vetkar: error: data dir not found: m\xc3\xa9moire/\xc3\x9cn\xc3\xafcode \xe2\x82\xac/missing (esc)
  [1]

Names that Windows keeps for devices are ordinary folders here.

  $ vetkar --dir con/nul init
  initialized con/nul
  $ ls con/nul
  entities
  relations.tsv
  schema.md
