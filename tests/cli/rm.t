rm deletes one entity file. It first refuses, listing what stands in the
way, whenever other data still points at the entity; --cascade removes the
entity's relations with it, and nothing else is ever removed implicitly.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem

The fixture entities are written by hand: entity <id> <type> [redirect].
A refusal must leave every file as it was; `snapshot` copies the data
directory and `unchanged` compares against that copy.

  $ entity() {
  >   { printf -- '---\nid: %s\ntype: %s\n' "$1" "$2"
  >     [ -n "$3" ] && printf 'redirect: %s\n' "$3"
  >     printf -- '---\n'; } > "mem/entities/$1.md"
  > }
  $ snapshot() { rm -rf before && cp -r mem before; }
  $ unchanged() { diff -r before mem && echo unchanged; }

A laptop owned by alice and part of the office: without --cascade rm lists
its relations, in stored order with their notes, and refuses.

  $ entity alice person
  $ entity laptop machine
  $ entity office concept
  $ printf 'alice\towns\tlaptop\twork machine\nlaptop\tpart-of\toffice\n' > mem/relations.tsv
  $ snapshot
  $ vetkar rm laptop
  vetkar: error: refusing to remove laptop: it has 2 relation(s) (use --cascade to remove them too):
    alice owns laptop  # work machine
    laptop part-of office
  [1]
  $ unchanged
  unchanged

If a preference had laptop as its only applies-to target, removing laptop
would make it apply everywhere: that is refused, with --cascade too.

  $ entity pref-dark preference
  $ printf 'pref-dark\tapplies-to\tlaptop\n' >> mem/relations.tsv
  $ snapshot
  $ vetkar rm laptop
  vetkar: error: refusing to remove laptop: it would widen the scope of preference(s) to everywhere (their only applies-to target); relink or remove them first:
    pref-dark
  [1]
  $ vetkar rm laptop --cascade
  vetkar: error: refusing to remove laptop: it would widen the scope of preference(s) to everywhere (their only applies-to target); relink or remove them first:
    pref-dark
  [1]
  $ unchanged
  unchanged

A second target lifts that refusal. With --cascade the relations go first,
then the file; each removal is one line.

  $ entity desktop machine
  $ printf 'pref-dark\tapplies-to\tdesktop\n' >> mem/relations.tsv
  $ vetkar rm laptop --cascade
  removed relation alice owns laptop  # work machine
  removed relation laptop part-of office
  removed relation pref-dark applies-to laptop
  removed entities/laptop.md
  $ cat mem/relations.tsv
  pref-dark\tapplies-to\tdesktop (esc)
  $ ls mem/entities
  alice.md
  desktop.md
  office.md
  pref-dark.md

Two applies-to relations to the same target still leave the preference a
single target. A preference with no applies-to relation applies everywhere
already and never blocks. Several widened preferences are listed in entity
order.

  $ entity b-pref preference
  $ entity everywhere preference
  $ printf 'b-pref\tapplies-to\tdesktop\nb-pref\tapplies-to\tdesktop\n' >> mem/relations.tsv
  $ snapshot
  $ vetkar rm desktop --cascade
  vetkar: error: refusing to remove desktop: it would widen the scope of preference(s) to everywhere (their only applies-to target); relink or remove them first:
    b-pref
    pref-dark
  [1]
  $ unchanged
  unchanged

A preference's own applies-to relations never block its removal; it has
relations, so it needs --cascade. "--cascade" may stand anywhere, also
twice. (The first save merged b-pref's duplicate relations into one.)

  $ vetkar rm pref-dark
  vetkar: error: refusing to remove pref-dark: it has 1 relation(s) (use --cascade to remove them too):
    pref-dark applies-to desktop
  [1]
  $ vetkar rm --cascade pref-dark --cascade
  removed relation pref-dark applies-to desktop
  removed entities/pref-dark.md
  $ vetkar rm --cascade b-pref
  removed relation b-pref applies-to desktop
  removed entities/b-pref.md
  $ cat mem/relations.tsv

An entity without relations needs no --cascade.

  $ vetkar rm everywhere
  removed entities/everywhere.md

A live entity that merge tombstones point to is never removed, not even
with --cascade; they are listed in entity order. That check comes first.

  $ entity x concept
  $ entity b concept x
  $ entity a concept x
  $ entity only-x preference
  $ printf 'only-x\tapplies-to\tx\n' >> mem/relations.tsv
  $ snapshot
  $ vetkar rm x
  vetkar: error: refusing to remove x: merge tombstones point to it:
    a -> x
    b -> x
  [1]
  $ vetkar rm x --cascade
  vetkar: error: refusing to remove x: merge tombstones point to it:
    a -> x
    b -> x
  [1]
  $ unchanged
  unchanged

The id is taken as it is, not through redirects, so rm of a tombstone's id
removes the tombstone. One that nothing references goes like any entity.

  $ vetkar rm b
  removed entities/b.md
  $ ls mem/entities
  a.md
  alice.md
  desktop.md
  office.md
  only-x.md
  x.md
  $ cat mem/entities/x.md
  ---
  id: x
  type: concept
  ---

A tombstone still named by a relation or by another tombstone's redirect is
refused, with --cascade too, listing both kinds; the preference check still
comes first for it.

  $ entity t concept a
  $ printf 'alice\tuses\ta\toops\n' >> mem/relations.tsv
  $ snapshot
  $ vetkar rm a
  vetkar: error: refusing to remove tombstone a (merged into x); still referenced, resolve first:
  relations:
    alice uses a  # oops
  redirects:
    t -> a
  [1]
  $ vetkar rm t --cascade
  removed entities/t.md
  $ snapshot
  $ vetkar rm a --cascade
  vetkar: error: refusing to remove tombstone a (merged into x); still referenced, resolve first:
  relations:
    alice uses a  # oops
  [1]
  $ printf 'only-x\tapplies-to\ta\n' > mem/relations.tsv
  $ vetkar rm a
  vetkar: error: refusing to remove a: it would widen the scope of preference(s) to everywhere (their only applies-to target); relink or remove them first:
    only-x
  [1]
  $ entity t concept a
  $ printf '' > mem/relations.tsv
  $ snapshot
  $ vetkar rm a
  vetkar: error: refusing to remove tombstone a (merged into x); still referenced, resolve first:
  redirects:
    t -> a
  [1]
  $ unchanged
  unchanged

An id that is not an entity, and bad arguments:

  $ vetkar rm lapptop
  vetkar: error: entity not found: lapptop
  [1]
  $ vetkar rm
  vetkar: error: usage: vetkar rm <id> [--cascade]
  [1]
  $ vetkar rm --cascade
  vetkar: error: usage: vetkar rm <id> [--cascade]
  [1]
  $ vetkar rm alice office
  vetkar: error: usage: vetkar rm <id> [--cascade]
  [1]
  $ unchanged
  unchanged

An entity read from a file whose name is not its id is removed by deleting
the file it came from, and the answer names that file. That holds also when
a file named after the id exists but belongs to another entity: that file
stays.

  $ printf -- '---\nid: bar\ntype: concept\n---\n' > mem/entities/foo.md
  $ printf -- '---\nid: baz\ntype: concept\n---\n' > mem/entities/bar.md
  $ vetkar rm bar
  removed entities/foo.md
  $ cat mem/entities/bar.md
  ---
  id: baz
  type: concept
  ---
  $ vetkar rm baz
  removed entities/bar.md

The same goes for an id that could not be a file name.

  $ printf -- '---\nid: ../escape\ntype: concept\n---\n' > mem/entities/odd.md
  $ touch mem/escape.md
  $ vetkar rm ../escape
  removed entities/odd.md
  $ ls mem
  entities
  escape.md
  relations.tsv
  schema.md

While relations.tsv has a line it cannot read, rm refuses, even for an
entity without relations.

  $ printf 'alice\tuses\n' > mem/relations.tsv
  $ snapshot
  $ vetkar rm office
  vetkar: error: relations.tsv has malformed lines (run lint): line 1: alice\tuses (esc)
  [1]
  $ vetkar rm nobody
  vetkar: error: relations.tsv has malformed lines (run lint): line 1: alice\tuses (esc)
  [1]
  $ unchanged
  unchanged
