The front end: help, version, the data directory option and dispatch.

  $ . "$TESTDIR/setup.sh"

With no arguments, the help text is printed; it already ends in a newline,
so an empty line follows it. No data directory is needed.

  $ vetkar
  vetkar - file-based knowledge-graph memory for LLM agents
  
  usage: vetkar [--dir <path>] <command> [args]
    data dir: --dir <path> or env VETKAR_DIR (required)
  
  commands:
    init                          create schema.md (default), entities/, relations.tsv
    context                       detected person, machine, project
    new <id> <type> [label]       create entity
    label <id> <new label>        change label
    alias <id> <alias>            add alias
    unalias <id> <alias>          remove alias
    body <id>                     replace entity body with standard input
    link <s> [verb] <o> [note]    add relation (default verb: relates-to)
    unlink <s> <verb> <o>         remove relation
    rel <id>                      all relations of an entity
    who <verb> <id>               subjects having <verb> relation to id
    find <text>                   search ids, labels, aliases, bodies, notes
    path <a> <b> [maxdepth=4]     shortest undirected path
    show <id>                     print entity file
    list [type] [--all]           list entities: id [type] label
    rm <id> [--cascade]           delete entity; refuses if it has relations
                                  (--cascade removes them too), if it is the only
                                  applies-to target of a preference, if tombstones
                                  point to it, or for tombstones still referenced
    merge <from> <into>           merge entity, leave redirect tombstone
    prefs                         effective preferences for current context
    lint [--clean] [--suggest]    check data; exit 1 on errors
                                  --clean: apply structural fixes (drop unreferenced
                                  tombstones, relates-to duplicated by a typed verb,
                                  transitively redundant part-of) and print each change
                                  --suggest: read-only numbered candidates (superseded,
                                  contradicted, duplicate, orphan) for review
    git-setup                     make the git repository around the data dir merge
                                  it with vetkar (drivers, .gitattributes, .gitignore)
    sync [--message <text>]       commit the data dir, pull (merging), push
    --help, --version
  

Every spelling of help gives the same bytes, whatever follows it.

  $ vetkar > help.txt
  $ wc -l < help.txt
  38
  $ for words in "--help" "-h" "help" "help me please" "--dir nowhere --help"; do
  >   vetkar $words | cmp - help.txt && echo "same: $words"
  > done
  same: --help
  same: -h
  same: help
  same: help me please
  same: --dir nowhere --help

  $ vetkar --version
  vetkar 0.1.4
  $ vetkar -V
  vetkar 0.1.4
  $ vetkar version of everything
  vetkar 0.1.4

Any other command needs a data directory. An unknown word without one is
reported as the missing directory, not as an unknown command.

  $ vetkar init
  vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR
  [1]
  $ vetkar frobnicate
  vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR
  [1]
  $ VETKAR_DIR= vetkar rel x
  vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR
  [1]
  $ vetkar --dir= rel x
  vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR
  [1]

"--dir" as the last argument stops at once.

  $ vetkar --help --dir
  vetkar: error: --dir needs a path
  [1]

The directory comes from the environment, or from "--dir" and "--dir="
anywhere on the line; the last one wins. "--dir" takes the next word,
whatever it looks like.

  $ vetkar --dir mem init
  initialized mem
  $ vetkar --dir -odd init
  initialized -odd
  $ VETKAR_DIR=mem vetkar frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]
  $ VETKAR_DIR=elsewhere vetkar --dir nowhere frobnicate --dir=mem
  vetkar: error: unknown command: frobnicate (try --help)
  [1]
  $ vetkar frobnicate --dir mem --dir nowhere
  vetkar: error: data dir not found: nowhere
  [1]
  $ vetkar --dir=mem Frobnicate
  vetkar: error: unknown command: Frobnicate (try --help)
  [1]
  $ vetkar --dir=mem --dirx
  vetkar: error: unknown command: --dirx (try --help)
  [1]

The data directory is loaded before the command word is looked at, so a
broken directory is reported first.

  $ mkdir empty
  $ vetkar --dir empty frobnicate
  vetkar: error: schema.md not found in empty (try: vetkar init)
  [1]
  $ mkdir -p dirschema/schema.md
  $ vetkar --dir dirschema frobnicate
  vetkar: error: schema.md not found in dirschema (try: vetkar init)
  [1]
  $ touch plain-file
  $ vetkar --dir plain-file frobnicate
  vetkar: error: data dir not found: plain-file
  [1]

Errors go to standard error only.

  $ vetkar --dir mem frobnicate 2>/dev/null
  [1]
