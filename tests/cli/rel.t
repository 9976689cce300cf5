rel lists every relation of an entity from its side; who lists the
entities that stand in one relation to it.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ entity() {
  >   printf -- '---\nid: %s\ntype: %s\nlabel: %s\n---\n' "$1" "$2" "$3" \
  >     > "mem/entities/$1.md"
  > }
  $ entity alice person "Alice Smith"
  $ entity adam person Adam
  $ entity laptop machine "Work laptop"
  $ entity dark-mode preference "Dark mode"

A relation reads from the entity's side: relates-to is symmetric, and
scope-of and owned-by are the inverse names of applies-to and owns.

  $ printf 'alice\towns\tlaptop\tbought in spring\n' > mem/relations.tsv
  $ printf 'dark-mode\tapplies-to\talice\n' >> mem/relations.tsv
  $ printf 'adam\trelates-to\talice\n' >> mem/relations.tsv
  $ vetkar --dir mem rel alice
  alice owns laptop  # bought in spring
  alice relates-to adam
  alice scope-of dark-mode
  $ vetkar --dir mem rel laptop
  laptop owned-by alice  # bought in spring
  $ vetkar --dir mem rel adam extra words
  adam relates-to alice
  $ vetkar --dir mem rel dark-mode
  dark-mode applies-to alice

A verb with neither an inverse name nor symmetry keeps its stored direction,
so such a line starts with the other entity and sorts among the others by
its bytes. A relation of an entity with itself is listed once, as stored.

  $ echo '- verb: mentions | inverse: - | symmetric: no | from: any | to: any' >> mem/schema.md
  $ entity x concept X
  $ printf 'x\tmentions\talice\tin passing\n' >> mem/relations.tsv
  $ printf 'alice\tmentions\talice\n' >> mem/relations.tsv
  $ printf 'ghost\tuses\talice\n' >> mem/relations.tsv
  $ vetkar --dir mem rel alice
  alice mentions alice
  alice owns laptop  # bought in spring
  alice relates-to adam
  alice scope-of dark-mode
  alice used-by ghost
  x mentions alice  # in passing

A tombstone lists the relations of the entity it redirects to, under that
entity's id. An entity nothing points at has none.

  $ printf -- '---\nid: old-alice\ntype: person\nredirect: alice\n---\n' > mem/entities/old-alice.md
  $ vetkar --dir mem rel old-alice | head -1
  alice mentions alice
  $ entity lonely concept Lonely
  $ vetkar --dir mem rel lonely
  no relations for lonely

Every relation's verb is looked up, not only those of the entity asked
about: one undeclared verb anywhere fails the listing. A missing entity is
reported first.

  $ cp mem/relations.tsv good.tsv
  $ printf 'p\tfrobs\tq\n' >> mem/relations.tsv
  $ vetkar --dir mem rel lonely
  vetkar: error: unknown verb: frobs
  [1]
  $ vetkar --dir mem rel nobody
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem rel
  vetkar: error: usage: vetkar rel <id>
  [1]
  $ cp good.tsv mem/relations.tsv

who asks one relation. A verb's own name asks for the subjects pointing at
the entity; its inverse name turns the question around (what is the valve
part of?).

  $ entity car concept Car
  $ entity engine concept Engine
  $ entity piston concept Piston
  $ entity valve concept Valve
  $ printf 'valve\tpart-of\tengine\npiston\tpart-of\tengine\nengine\tpart-of\tcar\n' >> mem/relations.tsv
  $ vetkar --dir mem who part-of engine
  piston (Piston)
  valve (Valve)
  $ vetkar --dir mem who contains engine
  car (Car)
  $ vetkar --dir mem who contains valve
  engine (Engine)
  $ vetkar --dir mem who contains car
  none
  $ vetkar --dir mem who owns laptop
  alice (Alice Smith)
  $ vetkar --dir mem who owned-by laptop
  none

With a symmetric verb the direction of storage does not matter.

  $ printf 'alice\trelates-to\tzed\n' >> mem/relations.tsv
  $ vetkar --dir mem who relates-to alice
  adam (Adam)
  zed (zed)
  $ vetkar --dir mem who relates-to adam
  alice (Alice Smith)

An id that names no entity stands for its own label (zed above, ghost
here). The label is that of exactly the id listed: a tombstone shows its
own. The entity asked about is resolved first. A pair stored twice is
listed twice.

  $ printf 'old-alice\tuses\tlaptop\nghost\tuses\tlaptop\nghost\tuses\tlaptop\n' >> mem/relations.tsv
  $ vetkar --dir mem who uses laptop
  ghost (ghost)
  ghost (ghost)
  old-alice (old-alice)
  $ vetkar --dir mem who uses old-alice
  ghost (ghost)

Only relations stored under the verb's own name are asked.

  $ printf 'laptop\tscope-of\tdark-mode\n' >> mem/relations.tsv
  $ vetkar --dir mem who applies-to laptop
  none
  $ vetkar --dir mem who scope-of laptop
  none

Errors: an undeclared verb, a missing entity, missing arguments. Unlike
rel, who does not look at other relations' verbs.

  $ printf 'p\tfrobs\tq\n' >> mem/relations.tsv
  $ vetkar --dir mem who part-of car
  engine (Engine)
  $ vetkar --dir mem who likes alice
  vetkar: error: unknown verb: likes
  [1]
  $ vetkar --dir mem who likes nobody
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem who part-of
  vetkar: error: usage: vetkar who <verb> <id>
  [1]

Nothing is written.

  $ ls mem
  entities
  relations.tsv
  schema.md
