Windows guards files with a read-only attribute and with the sharing mode
of every program that has one open; file modes and running as another user
are POSIX matters (tests/cli/permissions.t). The platform tests' child
stands in for the other program: `hold-file none PATH` keeps the file open
sharing it with nobody, as a spreadsheet does, and `hold-file read PATH`
lets others read it but not replace it, as many a viewer does.

  $ . "$TESTDIR/setup.sh"
  $ hold() {
  >   rm -f held
  >   TMPDIR="${VETKAR_EMULATOR_TMPDIR:-$TMPDIR}" "$VETKAR_EMULATOR" "$VETKAR_TEST_CHILD" hold-file "$1" "$2" > held &
  >   holder=$!
  >   while [ ! -s held ] && kill -0 "$holder" 2>/dev/null; do sleep 0.01; done
  >   cat held
  > }
  $ release() { kill "$holder"; wait "$holder" 2>/dev/null; true; }
  $ snap() {
  >   (cd mem && find . | sort && find . -type f | sort | xargs -r md5sum)
  > }
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem
  $ vetkar new a concept > /dev/null
  $ vetkar new b concept > /dev/null
  $ vetkar link a b
  linked a relates-to b

A read-only file is replaced like any other, as an editor's save replaces
it; the file written in its place is an ordinary one.

  $ chmod a-w mem/entities/a.md mem/relations.tsv
  $ vetkar label a A
  label of a: A
  $ vetkar link a uses b
  linked a uses b
  $ vetkar alias a first
  aliases of a: first
  $ find mem -type f ! -perm -u+w
  $ vetkar rel a
  a relates-to b
  a uses b

A file that another program shares with nobody cannot be read: every
command stops with its name, and nothing is written.

  $ snap > before
  $ hold none mem/entities/b.md
  held
  $ vetkar rel a
  vetkar: error: mem/entities/b.md: The process cannot access the file because it is being used by another process
  [1]
  $ vetkar lint --clean
  vetkar: error: mem/entities/b.md: The process cannot access the file because it is being used by another process
  [1]
  $ release
  $ hold none mem/relations.tsv
  held
  $ vetkar link b a
  vetkar: error: mem/relations.tsv: The process cannot access the file because it is being used by another process
  [1]
  $ release
  $ snap | cmp - before && echo unchanged
  unchanged

A file that others may only read is read, but cannot be replaced or
deleted. After a short wait in case the other program is a passing virus
scanner, the write fails with the file's name and leaves the old file and
no temporary one.

  $ hold read mem/relations.tsv
  held
  $ vetkar rel a
  a relates-to b
  a uses b
  $ vetkar unlink a uses b
  vetkar: error: mem/relations.tsv: The process cannot access the file because it is being used by another process
  [1]
  $ release
  $ hold read mem/entities/a.md
  held
  $ vetkar label a Again
  vetkar: error: mem/entities/a.md: The process cannot access the file because it is being used by another process
  [1]
  $ release
  $ hold read mem/entities/b.md
  held
  $ vetkar unlink a relates-to b
  unlinked a relates-to b
  $ vetkar unlink a uses b
  unlinked a uses b
  $ vetkar rm b
  vetkar: error: mem/entities/b.md: The process cannot access the file because it is being used by another process
  [1]
  $ release
  $ find mem -name '*.tmp'
  $ vetkar rm b
  removed entities/b.md
  $ grep label mem/entities/a.md
  label: A
