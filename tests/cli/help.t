Help for one command: "vetkar help <command>", or the command followed by
--help or -h, prints its usage, what it does, what it needs of the data
directory and its exit status, on standard output with status 0.

  $ . "$TESTDIR/setup.sh"

  $ vetkar help link
  usage: vetkar link <s> [verb] <o> [note]
  
  Adds the relation <s> [verb] <o> and prints it as stored. [verb] is a
  verb or an inverse name from the schema; with only two arguments it
  is relates-to. [note] is every argument after <o>, joined with
  spaces; it replaces the note of a relation that exists already.
  Refuses a relation of an entity to itself and a cycle of part-of or
  supersedes; warns when the types do not fit the verb.
  
  data dir: required (--dir <path> or VETKAR_DIR)
  exit status: 0 on success; 1 on failure (the message goes to standard error)
  $ vetkar lint -h | tail -2
  data dir: required (--dir <path> or VETKAR_DIR), changed only with --clean
  exit status: 0 when it found no error; 1 when it found an error or failed
  $ vetkar show --help | tail -2
  data dir: required (--dir <path> or VETKAR_DIR), read only
  exit status: 0 on success; 1 on failure (the message goes to standard error)

Every command has its help, the three ways give the same bytes, and asking
runs nothing: with a data directory named, not one file of it changes (nor
its time stamps), and init makes no directory. Words after --help are never
read, and neither is standard input.

  $ vetkar --dir mem init
  initialized mem
  $ vetkar --dir mem new alice person
  created alice (person)
  $ snapshot() { find mem fresh -printf '%y %p %s %T@\n' 2> /dev/null | sort; }
  $ snapshot > before
  $ commands=$(vetkar --help | sed -n '/^commands:/,$s/^  \([a-z][a-z-]*\) .*/\1/p')
  $ for command in $commands merge-driver help version; do
  >   vetkar help $command > by-help || echo "$command: help status $?"
  >   VETKAR_DIR=fresh vetkar $command --help alice bob <<< "new body" > by-option ||
  >     echo "$command: --help status $?"
  >   vetkar --dir mem $command -h --cascade --clean > by-h || echo "$command: -h status $?"
  >   cmp -s by-help by-option && cmp -s by-help by-h || echo "$command: differs"
  >   head -1 by-help
  > done
  usage: vetkar init
  usage: vetkar context
  usage: vetkar new <id> <type> [label]
  usage: vetkar label <id> <new label>
  usage: vetkar alias <id> <alias>
  usage: vetkar unalias <id> <alias>
  usage: vetkar body <id>
  usage: vetkar link <s> [verb] <o> [note]
  usage: vetkar unlink <s> <verb> <o>
  usage: vetkar rel <id>
  usage: vetkar who <verb> <id>
  usage: vetkar find <text>
  usage: vetkar path <a> <b> [maxdepth=4]
  usage: vetkar show <id>
  usage: vetkar list [type] [--all]
  usage: vetkar rm <id> [--cascade]
  usage: vetkar merge <from> <into>
  usage: vetkar prefs
  usage: vetkar lint [--clean] [--suggest]
  usage: vetkar git-setup
  usage: vetkar sync [--message <text>]
  usage: vetkar merge-driver <kind> <ancestor> <ours> <theirs> [path]
  usage: vetkar help [command]
  usage: vetkar version
  $ snapshot | cmp - before && echo untouched
  untouched
  $ test -e fresh || echo "no fresh"
  no fresh

A help option later on the line asks for help too: nothing is created,
labelled or changed.

  $ vetkar --dir mem new x person --help | head -1
  usage: vetkar new <id> <type> [label]
  $ vetkar --dir mem label alice New name -h | head -1
  usage: vetkar label <id> <new label>
  $ vetkar --dir mem init --help | head -1
  usage: vetkar init
  $ snapshot | cmp - before && echo untouched
  untouched

help alone, --help and -h before the command word, and help with a word that
is no command still print the list of commands.

  $ vetkar help > list.txt
  $ for words in "--help link" "-h init" "help lnk"; do
  >   vetkar $words | cmp - list.txt && echo "the list: $words"
  > done
  the list: --help link
  the list: -h init
  the list: help lnk

A command word one or two edits away from a command gets a second line that
names it; the first line stays as it is.

  $ vetkar --dir mem lnk alice bob
  vetkar: error: unknown command: lnk (try --help)
    did you mean link?
  [1]
  $ vetkar --dir mem lsit
  vetkar: error: unknown command: lsit (try --help)
    did you mean list?
  [1]
  $ vetkar --dir mem lit
  vetkar: error: unknown command: lit (try --help)
    did you mean list or lint?
  [1]
  $ vetkar --dir mem Init --help
  vetkar: error: unknown command: Init (try --help)
    did you mean init?
  [1]
  $ vetkar --dir mem frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]
  $ vetkar --dir mem x
  vetkar: error: unknown command: x (try --help)
  [1]
