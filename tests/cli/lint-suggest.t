lint --suggest appends numbered candidates for review after the report:
superseded, contradicted, duplicate and orphan entities, in that order.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ entity() {  # entity <id> [label] [aliases] [redirect] [type]
  >   { printf -- '---\nid: %s\ntype: %s\nlabel: %s\naliases: %s\n' \
  >       "$1" "${5:-concept}" "${2:-}" "${3:-}"
  >     if [ -n "${4:-}" ]; then printf 'redirect: %s\n' "$4"; fi
  >     printf -- '---\n'; } > "mem/entities/$1.md"
  > }
  $ suggest() { vetkar --dir mem lint --suggest | sed '1,/^suggestions:$/d'; }

With nothing in the graph there is nothing to suggest.

  $ suggest
  no suggestions

Only the heads of the supersedes chains above an entity are named, sorted,
and an entity at a head is not superseded itself. A head may be a
tombstone or no entity at all; a tombstone is never the one superseded,
and the members of a supersedes cycle have no head.

  $ for id in a b c d e old p q; do entity $id; done
  $ entity t "" "" c
  $ entity u "" "" c
  $ printf '%s\n' \
  >   'b	supersedes	a' \
  >   'c	supersedes	b' \
  >   'nobody	supersedes	a' \
  >   't	supersedes	d' \
  >   'd	supersedes	t' \
  >   'old	supersedes	t' \
  >   'p	supersedes	q' \
  >   'q	supersedes	p' \
  >   'u	supersedes	e' \
  >   > mem/relations.tsv
  $ suggest
  1. [superseded] a is superseded by c, nobody -> rm a
  2. [superseded] b is superseded by c -> rm b
  3. [superseded] d is superseded by old -> rm d
  4. [superseded] e is superseded by u -> rm e

A contradiction is suggested once per older statement, from the first
relation that names it, and only between live entities.

  $ rm mem/entities/*.md
  $ for id in m n o x; do entity $id; done
  $ entity t "" "" x
  $ printf '%s\n' \
  >   'm	contradicts	o' \
  >   'n	contradicts	o' \
  >   'n	contradicts	m' \
  >   't	contradicts	x' \
  >   'x	contradicts	t' \
  >   'x	contradicts	ghost' \
  >   'ghost	contradicts	x' \
  >   'x	contradicted-by	n' \
  >   > mem/relations.tsv
  $ suggest
  1. [contradicted] m contradicts o (o is the older statement) -> supersede or rm o
  2. [contradicted] n contradicts m (m is the older statement) -> supersede or rm m

Entities whose labels or aliases agree after lower-casing and dropping
spaces, tabs, "-", "." and "_" are duplicate candidates: the one with fewer
relations is to be merged into the other, or on equal counts the one that
sorts later. The quoted name is the normalised key. A pair is suggested
once, from the first name it shares; with three entities every pair is
suggested. Tombstones take no part.

  $ rm mem/entities/*.md
  $ entity p "Data Base" "DB"
  $ entity q "database" "db, Postgres"
  $ entity r "data_base"
  $ entity s "Ünï Code"
  $ entity t "ünï code"
  $ entity u "Postgres" "" q
  $ entity v "x" "" "" preference
  $ printf 'q\tuses\tv\nv\tapplies-to\tq\n' > mem/relations.tsv
  $ suggest
  1. [duplicate] p and q share label/alias 'database' -> merge p into q
  2. [duplicate] r and p share label/alias 'database' -> merge r into p
  3. [duplicate] r and q share label/alias 'database' -> merge r into q
  4. [orphan] p has no relations -> rm or link p
  5. [orphan] r has no relations -> rm or link r
  6. [orphan] s has no relations -> rm or link s
  7. [orphan] t has no relations -> rm or link t

Orphans are live entities other than preferences with no relation. The
numbering runs across all kinds.

  $ printf 'b\tsupersedes\ta\nc\tsupersedes\tb\n' > mem/relations.tsv
  $ for id in a b c; do entity $id; done
  $ suggest
  1. [superseded] a is superseded by c -> rm a
  2. [superseded] b is superseded by c -> rm b
  3. [duplicate] q and p share label/alias 'database' -> merge q into p
  4. [duplicate] r and p share label/alias 'database' -> merge r into p
  5. [duplicate] r and q share label/alias 'database' -> merge r into q
  6. [orphan] p has no relations -> rm or link p
  7. [orphan] q has no relations -> rm or link q
  8. [orphan] r has no relations -> rm or link r
  9. [orphan] s has no relations -> rm or link s
  10. [orphan] t has no relations -> rm or link t
