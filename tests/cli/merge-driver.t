merge-driver is what git runs to merge a data file: the merged text replaces
<ours>, and the status says whether conflicts are left in it. It needs no
data directory.

Under wine there is no git for the Windows vetkar to run; the transcript is
left out there.

  $ [ -z "${VETKAR_EMULATOR:-}" ] || exit 80
  $ . "$TESTDIR/setup.sh"
  $ printf 'a\tuses\tb\n' > base
  $ printf 'a\tuses\tb\na\tuses\tc\n' > ours
  $ printf 'a\tuses\tb\ta note\n' > theirs
  $ vetkar merge-driver relations base ours theirs mem/relations.tsv
  merged mem/relations.tsv
  $ cat ours
  a\tuses\tb\ta note (esc)
  a\tuses\tc (esc)
  $ vetkar merge-driver sideways base ours theirs
  vetkar: error: usage: vetkar merge-driver <kind> <ancestor> <ours> <theirs> [path]
  [1]
  $ vetkar merge-driver relations base ours
  vetkar: error: usage: vetkar merge-driver <kind> <ancestor> <ours> <theirs> [path]
  [1]
  $ vetkar merge-driver relations base ours missing
  vetkar: error: missing: No such file or directory
  [1]

A side with a line vetkar cannot read is merged line by line, as git would,
so that the line is neither hidden nor dropped:

  $ printf 'a\tuses\tb\nnot a relation\n' > ours
  $ printf '0\tuses\tz\na\tuses\tb\n' > theirs
  $ vetkar merge-driver relations base ours theirs
  merged relations.tsv line by line (a side has lines vetkar cannot read)
  $ cat ours
  0\tuses\tz (esc)
  a\tuses\tb (esc)
  not a relation
  $ printf 'a\tuses\tb\nnot a relation\n' > ours
  $ printf 'a\tuses\tb\nother words\n' > theirs
  $ vetkar merge-driver relations base ours theirs
  merged relations.tsv line by line (a side has lines vetkar cannot read) with conflicts
  [1]
  $ cat ours
  a\tuses\tb (esc)
  <<<<<<< ours
  not a relation
  =======
  other words
  >>>>>>> theirs

An entity's body is merged as text by git merge-file: changes to different
lines of it merge, the same line changed two ways is a conflict.

  $ entity() { printf -- '---\nid: db\ntype: concept\nlabel: DB\naliases: \ncreated: \n---\n%s\n' "$1"; }
  $ entity "$(printf 'one\ntwo\nthree\nfour')" > base
  $ entity "$(printf 'ONE\ntwo\nthree\nfour')" > ours
  $ entity "$(printf 'one\ntwo\nthree\nFOUR')" > theirs
  $ vetkar merge-driver entity base ours theirs entities/db.md
  merged entities/db.md
  $ sed -n '8,$p' ours
  ONE
  two
  three
  FOUR
  $ entity "$(printf 'one\ntwo\nthree\nfour!')" > theirs
  $ cp ours mine
  $ vetkar merge-driver entity base mine theirs entities/db.md
  merged entities/db.md with conflicts
  [1]
  $ sed -n '8,$p' mine
  ONE
  two
  three
  <<<<<<< ours
  FOUR
  =======
  four!
  >>>>>>> theirs
  $ ls
  base
  mine
  ours
  theirs
