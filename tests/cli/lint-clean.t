lint --clean removes three kinds of redundancy, prints a line for each
change, and then reports on the cleaned data.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ entity() {  # entity <id> [redirect] [file stem]
  >   { printf -- '---\nid: %s\ntype: concept\n' "$1"
  >     if [ -n "${2:-}" ]; then printf 'redirect: %s\n' "$2"; fi
  >     printf -- '---\n'; } > "mem/entities/${3:-$1}.md"
  > }
  $ for id in a b c d; do entity $id; done

A relates-to relation goes when another verb links the same two entities,
in either direction. Its note is appended to the typed relation that sorts
first by subject, verb and object (not the first in the file), after
" | " when that one has a note already. Two notes for the same relation are
appended in file order.

  $ printf '%s\n' \
  >   'b	depends-on	a' \
  >   'a	relates-to	b	met at conf' \
  >   'a	uses	b' \
  >   'a	depends-on	b	since may' \
  >   'b	relates-to	a	old friends' \
  >   'c	relates-to	d	keep me' \
  >   'c	contains	d' \
  >   > mem/relations.tsv
  $ vetkar --dir mem lint --clean
  removed relation a relates-to b  # met at conf (pair already linked by a typed verb); note appended to a depends-on b
  removed relation b relates-to a  # old friends (pair already linked by a typed verb); note appended to a depends-on b
  removed relation c relates-to d  # keep me (pair already linked by a typed verb); note appended to c contains d
  error: relation uses inverse verb name (store canonical 'part-of'): c contains d
  1 errors, 0 warnings
  [1]
  $ cat mem/relations.tsv
  a\tdepends-on\tb\tsince may | met at conf | old friends (esc)
  a\tuses\tb (esc)
  b\tdepends-on\ta (esc)
  c\tcontains\td\tkeep me (esc)

The part-of relations are judged one at a time in file order, each against
those still left: a part-of relation that a chain of others implies goes,
of two identical ones the first goes, and one from an entity to itself
always goes.

  $ printf '%s\n' \
  >   'a	part-of	c	shortcut' \
  >   'a	part-of	b' \
  >   'b	part-of	c	first' \
  >   'b	part-of	c	second' \
  >   'd	part-of	d' \
  >   'c	uses	a' \
  >   > mem/relations.tsv
  $ vetkar --dir mem lint --clean
  removed relation a part-of c  # shortcut (implied by a part-of chain)
  removed relation b part-of c  # first (implied by a part-of chain)
  removed relation d part-of d (implied by a part-of chain)
  warning: orphan entity: d
  0 errors, 1 warnings
  $ cat mem/relations.tsv
  a\tpart-of\tb (esc)
  b\tpart-of\tc\tsecond (esc)
  c\tuses\ta (esc)

When nothing changes, relations.tsv is not rewritten, even when it is not
in stored order.

  $ printf 'b\tuses\ta\na\tpart-of\tb\nc\tuses\td\n' > mem/relations.tsv
  $ cp mem/relations.tsv before
  $ vetkar --dir mem lint --clean
  nothing to clean
  0 errors, 0 warnings
  $ cmp before mem/relations.tsv

A tombstone goes once no relation names it and no other tombstone
redirects to it. Deleting one can free the tombstone it redirected to,
which goes next; the passes restart from the first entity, so u (which
sorts after t) goes before t. A tombstone that a relation names stays, and
so does the tombstone it redirects to; the report warns about the
relation.

  $ rm mem/entities/*.md
  $ for id in x y; do entity $id; done
  $ entity t x
  $ entity u t
  $ entity kept mid
  $ entity mid y
  $ entity v kept
  $ printf 'x\tuses\tkept\n' > mem/relations.tsv
  $ vetkar --dir mem lint --clean
  removed tombstone entities/u.md (merged into t, unreferenced)
  removed tombstone entities/t.md (merged into x, unreferenced)
  removed tombstone entities/v.md (merged into kept, unreferenced)
  warning: relation references merged tombstone kept: x uses kept
  warning: orphan entity: y
  0 errors, 2 warnings
  $ ls mem/entities
  kept.md
  mid.md
  x.md
  y.md

The file deleted is always the one the tombstone was read from, never
another one that its id names. A tombstone whose id another file holds too
(here dup.md lost to a-dup.md as a duplicate and holds other data) is not
deleted at all: dup.md would take its place at the next load. The whole
clean is refused and changes nothing until one copy is left.

  $ entity s x renamed
  $ entity dup x a-dup
  $ printf -- '---\nid: dup\ntype: concept\n---\nkeep me\n' > mem/entities/dup.md
  $ snapshot mem > before
  $ vetkar --dir mem lint --clean
  vetkar: error: refusing to change dup: 2 files hold its id (entities/a-dup.md, entities/dup.md); keep one of them first
  [1]
  $ snapshot mem | cmp - before && echo unchanged
  unchanged
  $ mv mem/entities/dup.md dup.md.saved

A hand-edited id that is not a safe file name only deletes the file it came
from, and a read-only file is deleted too.

  $ entity ../x x evil
  $ echo 'not an entity' > mem/x.md
  $ entity w x
  $ chmod a-w mem/entities/w.md
  $ vetkar --dir mem lint --clean
  removed tombstone entities/a-dup.md (merged into x, unreferenced)
  removed tombstone entities/evil.md (merged into x, unreferenced)
  removed tombstone entities/renamed.md (merged into x, unreferenced)
  removed tombstone entities/w.md (merged into x, unreferenced)
  warning: relation references merged tombstone kept: x uses kept
  warning: orphan entity: y
  0 errors, 2 warnings
  $ mv dup.md.saved mem/entities/dup.md
  $ ls mem/entities
  dup.md
  kept.md
  mid.md
  x.md
  y.md
  $ cat mem/x.md mem/entities/dup.md
  not an entity
  ---
  id: dup
  type: concept
  ---
  keep me
  $ vetkar --dir mem lint --clean
  nothing to clean
  warning: relation references merged tombstone kept: x uses kept
  warning: orphan entity: dup
  warning: orphan entity: y
  0 errors, 3 warnings
