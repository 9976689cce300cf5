lint checks the whole data directory, prints one line per finding and a
count line, and exits 1 when it found at least one error.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ entity() {  # entity <id> <type> [redirect] [file stem]
  >   { printf -- '---\nid: %s\ntype: %s\n' "$1" "$2"
  >     if [ -n "${3:-}" ]; then printf 'redirect: %s\n' "$3"; fi
  >     printf -- '---\n'; } > "mem/entities/${4:-$1}.md"
  > }

A fresh directory is clean.

  $ vetkar --dir mem lint
  0 errors, 0 warnings

Warnings alone leave the exit status 0; the count line keeps its plural
words for one.

  $ entity alone concept
  $ vetkar --dir mem lint
  warning: orphan entity: alone
  0 errors, 1 warnings

Each relation is checked in file order: the verb, the subject then the
object, self relations, repeats of a triple, the order of a symmetric pair
and the verb's types. Dangling ids and repeats are checked even under an
unknown verb, but domain/range is not.

  $ entity a concept
  $ entity b concept
  $ entity t concept a
  $ printf 'car\tcontains\twheel\n' > mem/relations.tsv
  $ printf 'a\tfrobs\tghost\n' >> mem/relations.tsv
  $ printf 'a\tfrobs\tghost\n' >> mem/relations.tsv
  $ printf 'a\trelates-to\ta\n' >> mem/relations.tsv
  $ printf 'b\trelates-to\ta\n' >> mem/relations.tsv
  $ printf 'a\tuses\tt\n' >> mem/relations.tsv
  $ printf 'a\tuses\tb\tfirst\n' >> mem/relations.tsv
  $ printf 'a\tuses\tb\tsecond\n' >> mem/relations.tsv
  $ printf 'a\tuses\tb\n' >> mem/relations.tsv
  $ printf 'b\towns\ta\n' >> mem/relations.tsv
  $ vetkar --dir mem lint
  error: relation uses inverse verb name (store canonical 'part-of'): car contains wheel
  error: dangling id car in: car contains wheel
  error: dangling id wheel in: car contains wheel
  error: unknown verb: a frobs ghost
  error: dangling id ghost in: a frobs ghost
  error: unknown verb: a frobs ghost
  error: dangling id ghost in: a frobs ghost
  error: duplicate relation: a frobs ghost
  error: self relation: a relates-to a
  error: non-canonical symmetric relation (subject must sort first): b relates-to a
  error: duplicate relation: a uses b
  error: duplicate relation: a uses b
  warning: relation references merged tombstone t: a uses t
  warning: domain/range mismatch: b (concept) owns a (concept); verb expects person -> any
  warning: orphan entity: alone
  12 errors, 3 warnings
  [1]

Cycles of part-of and supersedes come after the per-relation findings, one
line per relation on the cycle, part-of first. Then the entities, in file
name order: orphans (never a preference or a tombstone), a file whose name
is not its id (tombstones too) and a type the schema does not declare
(only for live entities).

  $ rm mem/entities/*.md
  $ entity a concept
  $ entity b concept
  $ entity rule preference
  $ entity gadget widget
  $ entity renamed concept "" old
  $ entity gone widget a stale
  $ printf 'b\tsupersedes\ta\na\tsupersedes\tb\na\tpart-of\tb\nb\tpart-of\ta\n' > mem/relations.tsv
  $ vetkar --dir mem lint
  error: part-of cycle through: a part-of b
  error: part-of cycle through: b part-of a
  error: supersedes cycle through: b supersedes a
  error: supersedes cycle through: a supersedes b
  warning: orphan entity: gadget
  warning: entity gadget has type not in schema: widget
  warning: orphan entity: renamed
  warning: entity id renamed differs from filename old.md
  warning: entity id gone differs from filename stale.md
  4 errors, 5 warnings
  [1]

Problems met while loading come first, as errors: the schema's, the entity
files', then each unreadable line of relations.tsv. Plain lint reports the
relations it could read as well; lint --clean refuses to touch anything,
even the unreferenced tombstone t.

  $ rm mem/entities/*.md
  $ entity a concept
  $ entity b concept
  $ entity b concept "" c
  $ entity t concept a
  $ printf 'no front-matter\n' > mem/entities/broken.md
  $ cp mem/schema.md schema.orig
  $ printf -- '- type: Bad | x\n- verb: uses | inverse: - | symmetric: no | from: any | to: any\n' >> mem/schema.md
  $ printf 'a\tuses\tb\nonly two\tpieces\n\n \t \na\t \tb\na\tuses\tb\n' > mem/relations.tsv
  $ cp mem/relations.tsv relations.before
  $ vetkar --dir mem lint
  error: schema.md:21: malformed type line: - type: Bad | x
  error: schema.md: verb name used twice: uses
  error: entities/broken.md: missing front-matter
  error: entities/c.md: duplicate id b
  error: relations.tsv: malformed line 2: only two\tpieces (esc)
  error: relations.tsv: malformed line 5: a\t \tb (esc)
  error: duplicate relation: a uses b
  7 errors, 0 warnings
  [1]
  $ vetkar --dir mem lint --clean --suggest
  vetkar: error: relations.tsv has malformed lines (run lint): line 2: only two\tpieces (esc)
  [1]
  $ cmp relations.before mem/relations.tsv && ls mem/entities
  a.md
  b.md
  broken.md
  c.md
  t.md
  $ cp schema.orig mem/schema.md

Only --clean and --suggest are accepted, in any order and repeated. The
suggestions follow the report after a line of their own, even when there
are none.

  $ vetkar --dir mem lint --fix
  vetkar: error: usage: vetkar lint [--clean] [--suggest]
  [1]
  $ vetkar --dir mem lint --clean extra
  vetkar: error: usage: vetkar lint [--clean] [--suggest]
  [1]
  $ vetkar --dir fresh init
  initialized fresh
  $ vetkar --dir fresh lint --suggest --suggest
  0 errors, 0 warnings
  suggestions:
  no suggestions
  $ vetkar --dir fresh lint --suggest --clean
  nothing to clean
  0 errors, 0 warnings
  suggestions:
  no suggestions

A mixed memory, with something for every part of lint.

  $ vetkar --dir home init
  initialized home
  $ entity() {
  >   { printf -- '---\nid: %s\ntype: %s\n' "$1" "$2"
  >     if [ -n "${3:-}" ]; then printf 'redirect: %s\n' "$3"; fi
  >     printf -- '---\n'; } > "home/entities/$1.md"
  > }
  $ entity alice person
  $ entity laptop machine
  $ entity old-laptop machine laptop
  $ entity desk concept
  $ entity desk-a concept desk
  $ entity desk-b concept desk-a
  $ entity car concept
  $ entity wheel concept
  $ entity hub concept
  $ entity dark-mode preference
  $ entity light-mode preference
  $ entity claim-1 concept
  $ entity claim-2 concept
  $ entity stray concept
  $ printf -- '---\nid: db\ntype: concept\nlabel: Data Base\n---\n' > home/entities/db.md
  $ printf -- '---\nid: database\ntype: concept\naliases: DB, data_base\n---\n' > home/entities/database.md
  $ printf '%s\n' \
  >   'laptop	relates-to	alice	daily driver' \
  >   'alice	owns	laptop	bought 2023' \
  >   'alice	relates-to	car' \
  >   'car	uses	alice' \
  >   'alice	depends-on	car	to commute' \
  >   'hub	part-of	car	spare' \
  >   'hub	part-of	wheel' \
  >   'wheel	part-of	car' \
  >   'hub	part-of	wheel' \
  >   'light-mode	supersedes	dark-mode' \
  >   'light-mode	applies-to	alice' \
  >   'claim-2	contradicts	claim-1' \
  >   'alice	uses	old-laptop' \
  >   'database	part-of	ghost' \
  >   > home/relations.tsv
  $ cp -r home copy

The report.

  $ vetkar --dir home lint
  error: non-canonical symmetric relation (subject must sort first): laptop relates-to alice
  error: duplicate relation: hub part-of wheel
  error: dangling id ghost in: database part-of ghost
  warning: relation references merged tombstone old-laptop: alice uses old-laptop
  warning: orphan entity: db
  warning: orphan entity: desk
  warning: orphan entity: stray
  3 errors, 4 warnings
  [1]

Cleaning, then the report of the cleaned data and the suggestions. The
order of the options does not matter.

  $ vetkar --dir home lint --suggest --clean > cleaned.out
  [1]
  $ cat cleaned.out
  removed relation laptop relates-to alice  # daily driver (pair already linked by a typed verb); note appended to alice owns laptop
  removed relation alice relates-to car (pair already linked by a typed verb)
  removed relation hub part-of car  # spare (implied by a part-of chain)
  removed relation hub part-of wheel (implied by a part-of chain)
  removed tombstone entities/desk-b.md (merged into desk-a, unreferenced)
  removed tombstone entities/desk-a.md (merged into desk, unreferenced)
  error: dangling id ghost in: database part-of ghost
  warning: relation references merged tombstone old-laptop: alice uses old-laptop
  warning: orphan entity: db
  warning: orphan entity: desk
  warning: orphan entity: stray
  1 errors, 4 warnings
  suggestions:
  1. [superseded] dark-mode is superseded by light-mode -> rm dark-mode
  2. [contradicted] claim-2 contradicts claim-1 (claim-1 is the older statement) -> supersede or rm claim-1
  3. [duplicate] db and database share label/alias 'database' -> merge db into database
  4. [orphan] db has no relations -> rm or link db
  5. [orphan] desk has no relations -> rm or link desk
  6. [orphan] stray has no relations -> rm or link stray
  $ vetkar --dir copy lint --clean --suggest --clean | cmp - cleaned.out
  $ cat home/relations.tsv
  alice\tdepends-on\tcar\tto commute (esc)
  alice\towns\tlaptop\tbought 2023 | daily driver (esc)
  alice\tuses\told-laptop (esc)
  car\tuses\talice (esc)
  claim-2\tcontradicts\tclaim-1 (esc)
  database\tpart-of\tghost (esc)
  hub\tpart-of\twheel (esc)
  light-mode\tapplies-to\talice (esc)
  light-mode\tsupersedes\tdark-mode (esc)
  wheel\tpart-of\tcar (esc)
  $ ls home/entities
  alice.md
  car.md
  claim-1.md
  claim-2.md
  dark-mode.md
  database.md
  db.md
  desk.md
  hub.md
  laptop.md
  light-mode.md
  old-laptop.md
  stray.md
  wheel.md
  $ vetkar --dir home lint --clean
  nothing to clean
  error: dangling id ghost in: database part-of ghost
  warning: relation references merged tombstone old-laptop: alice uses old-laptop
  warning: orphan entity: db
  warning: orphan entity: desk
  warning: orphan entity: stray
  1 errors, 4 warnings
  [1]
