path finds a shortest chain of relations between two entities, crossing
relations in either direction, and shows each hop with its stored
direction.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ entity() {
  >   for id in "$@"; do
  >     printf -- '---\nid: %s\ntype: concept\n---\n' "$id" > "mem/entities/$id.md"
  >   done
  > }
  $ entity alice bob laptop notes-app
  $ printf 'alice\towns\tlaptop\nnotes-app\tuses\tlaptop\nalice\trelates-to\tbob\n' > mem/relations.tsv

An arrow points along the relation's direction; a symmetric verb has no
arrow head, whichever way it is crossed.

  $ vetkar --dir mem path alice notes-app
  alice -owns-> laptop
  laptop <-uses- notes-app
  (2 hops)
  $ vetkar --dir mem path bob alice
  bob -relates-to- alice
  (1 hops)
  $ vetkar --dir mem path notes-app bob
  notes-app -uses-> laptop
  laptop <-owns- alice
  alice -relates-to- bob
  (3 hops)

The same entity, also through a redirect and whatever the limit, is not
searched at all.

  $ printf -- '---\nid: old-bob\ntype: concept\nredirect: bob\n---\n' > mem/entities/old-bob.md
  $ vetkar --dir mem path bob old-bob
  bob (same entity)
  $ vetkar --dir mem path old-bob old-bob -5
  bob (same entity)
  $ vetkar --dir mem path old-bob laptop
  bob -relates-to- alice
  alice -owns-> laptop
  (2 hops)

The limit counts hops: a chain of exactly that many is found, a longer one
is not. Zero or a negative limit never leaves the start. The message always
says "hops".

  $ vetkar --dir mem path notes-app bob 3 | tail -1
  (3 hops)
  $ vetkar --dir mem path notes-app bob 2
  no path between notes-app and bob within 2 hops
  $ vetkar --dir mem path bob alice 1
  bob -relates-to- alice
  (1 hops)
  $ vetkar --dir mem path bob alice 0
  no path between bob and alice within 0 hops
  $ vetkar --dir mem path bob alice -1
  no path between bob and alice within -1 hops
  $ entity island
  $ vetkar --dir mem path island bob
  no path between island and bob within 4 hops

Of several shortest chains, every node keeps the neighbour that reached it
first: neighbours are taken in stored order, outgoing and incoming alike,
and the first node discovered is expanded first. Here start reaches y
before x, so the end is reached through y, although x's relation to it is
stored earlier; and x is reached through its incoming uses, stored before
the outgoing depends-on.

  $ entity start x y end
  $ printf 'start\tpart-of\ty\nx\tuses\tstart\nstart\tdepends-on\tx\nx\tpart-of\tend\ny\tpart-of\tend\n' > mem/relations.tsv
  $ vetkar --dir mem path start end
  start -part-of-> y
  y -part-of-> end
  (2 hops)
  $ vetkar --dir mem path start x
  start <-uses- x
  (1 hops)
  $ vetkar --dir mem path end start
  end <-part-of- x
  x -uses-> start
  (2 hops)

A relation of an entity with itself leads nowhere. A chain may pass
through ids that name no entity and through tombstones, printed as they
stand in the relations.

  $ printf 'start\tuses\tstart\nstart\tuses\tghost\nold-bob\tuses\tghost\nold-bob\tpart-of\tend\n' > mem/relations.tsv
  $ vetkar --dir mem path start end
  start -uses-> ghost
  ghost <-uses- old-bob
  old-bob -part-of-> end
  (3 hops)

Only the verbs on the reported chain are looked up, so an undeclared verb
elsewhere does no harm; on the chain it fails the command.

  $ printf 'x\tfrobs\ty\nstart\trelates-to\tend\n' > mem/relations.tsv
  $ vetkar --dir mem path start end
  start -relates-to- end
  (1 hops)
  $ vetkar --dir mem path y x
  vetkar: error: unknown verb: frobs
  [1]
  $ vetkar --dir mem path x start
  no path between x and start within 4 hops

Both ids must resolve, the first one first.

  $ vetkar --dir mem path nobody start
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem path nobody other
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem path start nobody
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem path start
  vetkar: error: usage: vetkar path <a> <b> [maxdepth=4]
  [1]

The limit is a signed integer: leading zeros, a sign, and an underscore
after any digit are accepted; anything else, spaces included, is refused as
typed. Words after the limit are ignored.

  $ for limit in 07 1_0 1_ +3 -0 -9223372036854775808; do
  >   vetkar --dir mem path x island "$limit"
  > done
  no path between x and island within 7 hops
  no path between x and island within 10 hops
  no path between x and island within 1 hops
  no path between x and island within 3 hops
  no path between x and island within 0 hops
  no path between x and island within -9223372036854775808 hops
  $ vetkar --dir mem path x island 2 and more
  no path between x and island within 2 hops
  $ for limit in " 1" "1 " "1__0" "_1" "x" "" "+" "1e3" "9223372036854775808"; do
  >   vetkar --dir mem path x island "$limit"
  > done
  vetkar: error: maxdepth must be an integer:  1
  vetkar: error: maxdepth must be an integer: 1 
  vetkar: error: maxdepth must be an integer: 1__0
  vetkar: error: maxdepth must be an integer: _1
  vetkar: error: maxdepth must be an integer: x
  vetkar: error: maxdepth must be an integer: 
  vetkar: error: maxdepth must be an integer: +
  vetkar: error: maxdepth must be an integer: 1e3
  vetkar: error: maxdepth must be an integer: 9223372036854775808
  [1]
