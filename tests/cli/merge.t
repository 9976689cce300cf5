merge folds one entity into another: relations naming the first are
rewritten to name the second, its aliases are carried over, and it stays
behind as a tombstone whose redirect keeps its id working.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem

The fixture entities are written by hand: entity <id> <type> [aliases]
[redirect]. A refusal must leave every file as it was; `snapshot` copies the
data directory and `unchanged` compares against that copy.

  $ entity() {
  >   { printf -- '---\nid: %s\ntype: %s\nlabel: %s label\naliases: %s\ncreated: 2024-05-01\n' "$1" "$2" "$1" "$3"
  >     [ -n "$4" ] && printf 'redirect: %s\n' "$4"
  >     printf -- '---\nAbout %s.\n' "$1"; } > "mem/entities/$1.md"
  > }
  $ snapshot() { rm -rf before && cp -r mem before; }
  $ unchanged() { diff -r before mem && echo unchanged; }

Two entries for one database. The relations of pg move over to postgres;
the one between the two would relate postgres to itself and is dropped.
Relations that now say the same thing collapse into one, which keeps the
first note. An alias postgres already has, in any case, is not added twice.

  $ entity pg concept 'DataBase, pg, PG-old'
  $ entity postgres concept 'database'
  $ entity app project
  $ entity notes concept
  $ printf 'app\tuses\tpg\tvia pgbouncer\n' >> mem/relations.tsv
  $ printf 'app\tuses\tpostgres\n' >> mem/relations.tsv
  $ printf 'pg\trelates-to\tpostgres\n' >> mem/relations.tsv
  $ printf 'notes\trelates-to\tpg\n' >> mem/relations.tsv
  $ vetkar merge pg postgres
  merged pg into postgres
  $ cat mem/relations.tsv
  app\tuses\tpostgres\tvia pgbouncer (esc)
  notes\trelates-to\tpostgres (esc)
  $ cat mem/entities/postgres.md
  ---
  id: postgres
  type: concept
  label: postgres label
  aliases: database, pg, PG-old
  created: 2024-05-01
  ---
  About postgres.
  $ cat mem/entities/pg.md
  ---
  id: pg
  type: concept
  label: pg label
  aliases: 
  created: 2024-05-01
  redirect: postgres
  ---
  Merged into postgres.

The old id now resolves to the new one.

  $ vetkar link app depends-on pg
  linked app depends-on postgres

A tombstone is never merged again, and nothing is merged into itself, also
not through a redirect chain that leads back.

  $ snapshot
  $ vetkar merge pg app
  vetkar: error: pg is already merged into postgres
  [1]
  $ vetkar merge postgres postgres
  vetkar: error: cannot merge an entity into itself
  [1]
  $ vetkar merge postgres pg
  vetkar: error: cannot merge an entity into itself
  [1]
  $ entity pg-2 concept '' pg
  $ vetkar merge postgres pg-2
  vetkar: error: cannot merge an entity into itself
  [1]
  $ rm mem/entities/pg-2.md
  $ unchanged
  unchanged

The first id must name an entity as it is; the second is resolved.

  $ entity loop-1 concept '' loop-2
  $ entity loop-2 concept '' loop-1
  $ snapshot
  $ vetkar merge nobody postgres
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar merge app nobody
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar merge app loop-1
  vetkar: error: redirect loop starting at loop-1
  [1]
  $ vetkar merge app
  vetkar: error: usage: vetkar merge <from> <into>
  [1]
  $ unchanged
  unchanged

Merging into a tombstone merges into the entity it stands for.

  $ entity psql concept 'psql'
  $ vetkar merge psql pg extra words
  merged psql into postgres
  $ grep -e aliases -e redirect mem/entities/psql.md mem/entities/postgres.md
  mem/entities/psql.md:aliases: 
  mem/entities/psql.md:redirect: postgres
  mem/entities/postgres.md:aliases: database, pg, PG-old, psql

Tombstones that pointed at the merged entity keep their redirect and now
form a chain to the target.

  $ entity alpha concept
  $ entity omega concept
  $ entity old-alpha concept '' alpha
  $ vetkar merge alpha omega
  merged alpha into omega
  $ grep redirect mem/entities/old-alpha.md
  redirect: alpha
  $ vetkar link app uses old-alpha
  linked app uses omega

Different types are merged, with a warning.

  $ entity ann person 'Ann'
  $ entity ann-idea concept
  $ vetkar merge ann ann-idea
  warning: merging different types: ann (person) into ann-idea (concept)
  merged ann into ann-idea

A relation of a symmetric verb is turned so that the smaller id comes
first, once its end is rewritten: m sorts before z. The rewriting keeps
every verb as stored, an inverse name or an undeclared verb included; part-of
between the two is dropped like any relation to itself.

  $ entity a concept
  $ entity m concept
  $ entity z concept
  $ printf 'a\trelates-to\tm\na\tpart-of\tz\nm\tcontains\ta\na\tfrobs\tm\n' > mem/relations.tsv
  $ vetkar merge a z
  merged a into z
  $ cat mem/relations.tsv
  m\tcontains\tz (esc)
  m\trelates-to\tz (esc)
  z\tfrobs\tm (esc)

A merge that would close a part-of or supersedes cycle is refused, naming
the first relation on the cycle in sorted order. A cycle that was there
before stops it too.

  $ entity c concept
  $ entity b concept
  $ printf 'c\tpart-of\tm\nb\tpart-of\tc\n' > mem/relations.tsv
  $ snapshot
  $ vetkar merge m b
  vetkar: error: merge would create a cycle: part-of cycle through: b part-of c
  [1]
  $ unchanged
  unchanged
  $ printf 'b\tsupersedes\tc\nc\tsupersedes\tb\n' > mem/relations.tsv
  $ snapshot
  $ vetkar merge m omega
  vetkar: error: merge would create a cycle: supersedes cycle through: b supersedes c
  [1]
  $ unchanged
  unchanged

Ids that cannot be written are refused before any file changes: an id that
is no file name, and an id with a tab, which relations.tsv cannot hold.

  $ printf '' > mem/relations.tsv
  $ printf -- '---\nid: ../up\ntype: concept\n---\n' > mem/entities/up.md
  $ printf -- '---\nid: tab\tby\ntype: concept\n---\n' > mem/entities/tabby.md
  $ snapshot
  $ vetkar merge ../up b
  vetkar: error: unsafe entity id: ../up
  [1]
  $ vetkar merge b ../up
  vetkar: error: unsafe entity id: ../up
  [1]
  $ vetkar merge b "$(printf 'tab\tby')"
  vetkar: error: unsafe entity id: tab\tby (esc)
  [1]
  $ unchanged
  unchanged

An entity read from a file not named after its id is written under its id.
A file already there is not overwritten, and the refusal comes before the
other entity's file changes.

  $ printf -- '---\nid: yy\ntype: concept\naliases: why\n---\n' > mem/entities/a-yy.md
  $ printf 'typed by hand\n' > mem/entities/yy.md
  $ snapshot
  $ vetkar merge yy c
  vetkar: error: entities/yy.md is in the way: yy was read from entities/a-yy.md
  [1]
  $ vetkar merge c yy
  vetkar: error: entities/yy.md is in the way: yy was read from entities/a-yy.md
  [1]
  $ unchanged
  unchanged
  $ rm mem/entities/yy.md

With nothing in the way, the tombstone takes the entity's own name and the
file it was read from goes, so the redirect is what the next run reads.

  $ vetkar merge yy c
  merged yy into c
  $ ls mem/entities | grep yy
  yy.md
  $ vetkar rel yy | head -n 1
  no relations for c
  $ vetkar lint | grep -c yy
  0
  [1]

An id too long to be a file name (with ".md" and ".tmp" added), as a hand
edit can make it, is refused before any file is written: the tombstone
could never take that name.

  $ long=$(printf 'l%.0s' $(seq 1 300))
  $ printf -- '---\nid: %s\ntype: concept\n---\n' "$long" > mem/entities/long.md
  $ snapshot
  $ vetkar merge "$long" c
  vetkar: error: id too long to be a file name (300 bytes): llllllllllllllllllllllllllllllllllllllll...
  [1]
  $ vetkar merge c "$long"
  vetkar: error: id too long to be a file name (300 bytes): llllllllllllllllllllllllllllllllllllllll...
  [1]
  $ vetkar label "$long" Long
  vetkar: error: id too long to be a file name (300 bytes): llllllllllllllllllllllllllllllllllllllll...
  [1]
  $ unchanged
  unchanged
  $ rm mem/entities/long.md

While relations.tsv has a line it cannot read, merge refuses before it looks
at its arguments.

  $ printf 'x\n' > mem/relations.tsv
  $ snapshot
  $ vetkar merge nobody b
  vetkar: error: relations.tsv has malformed lines (run lint): line 1: x
  [1]
  $ unchanged
  unchanged
