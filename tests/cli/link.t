link adds a relation between two entities and unlink removes one. Both
rewrite relations.tsv whole, sorted and without duplicate triples.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem

The fixture entities are written by hand: entity <id> <type> [redirect].

  $ entity() {
  >   { printf -- '---\nid: %s\ntype: %s\n' "$1" "$2"
  >     [ -n "$3" ] && printf 'redirect: %s\n' "$3"
  >     printf -- '---\n'; } > "mem/entities/$1.md"
  > }
  $ entity alice person
  $ entity bob person
  $ entity laptop machine
  $ entity office concept
  $ entity dark-mode preference
  $ entity rule-1 concept
  $ entity old-laptop machine laptop

The fourth and later words are the note, joined with single spaces. The
answer and the file show the stored form.

  $ vetkar link alice owns laptop bought   in spring
  linked alice owns laptop
  $ cat mem/relations.tsv
  alice\towns\tlaptop\tbought in spring (esc)

With two words the verb is relates-to. It is symmetric, so the smaller id
is stored first, whichever way round it was typed; unlink finds it either
way.

  $ vetkar link bob alice
  linked alice relates-to bob
  $ vetkar link bob relates-to alice
  linked alice relates-to bob
  $ cat mem/relations.tsv
  alice\towns\tlaptop\tbought in spring (esc)
  alice\trelates-to\tbob (esc)
  $ vetkar unlink bob relates-to alice
  unlinked alice relates-to bob

An inverse name is stored as the verb's own name with the ends swapped.

  $ vetkar link office contains laptop
  linked laptop part-of office
  $ vetkar link laptop superseded-by old-laptop
  vetkar: error: cannot link an entity to itself: laptop
  [1]
  $ cat mem/relations.tsv
  alice\towns\tlaptop\tbought in spring (esc)
  laptop\tpart-of\toffice (esc)
  $ vetkar unlink office contains laptop
  unlinked laptop part-of office
  $ cat mem/relations.tsv
  alice\towns\tlaptop\tbought in spring (esc)

Ids are followed through merge redirects: old-laptop stands for laptop,
which is also why linking it to laptop was refused above.

  $ vetkar link alice uses old-laptop
  linked alice uses laptop

Linking a stored triple again replaces its note when a new one is given and
keeps it otherwise; the triple is stored once either way. A note is made one
line: tabs and line breaks become spaces and the ends are trimmed.

  $ vetkar link alice owns laptop
  linked alice owns laptop
  $ vetkar link alice uses laptop "$(printf ' daily\tat\r\nwork \n')"
  linked alice uses laptop
  $ cat mem/relations.tsv
  alice\towns\tlaptop\tbought in spring (esc)
  alice\tuses\tlaptop\tdaily at  work (esc)
  $ vetkar link alice owns laptop since 2023
  linked alice owns laptop
  $ cat mem/relations.tsv
  alice\towns\tlaptop\tsince 2023 (esc)
  alice\tuses\tlaptop\tdaily at  work (esc)

A relation whose types do not fit the verb's from and to is stored, with a
warning.

  $ vetkar link rule-1 applies-to laptop
  warning: domain/range mismatch: rule-1 (concept) applies-to laptop (machine); verb expects preference -> any
  linked rule-1 applies-to laptop
  $ vetkar link dark-mode applies-to laptop
  linked dark-mode applies-to laptop
  $ vetkar link office owns laptop
  warning: domain/range mismatch: office (concept) owns laptop (machine); verb expects person -> any
  linked office owns laptop

Refusals change no file: `snapshot` copies the data directory and
`unchanged` compares it with that copy.

  $ snapshot() { rm -rf before && cp -r mem before; }
  $ unchanged() { diff -r before mem && echo unchanged; }
  $ snapshot

An entity is never linked to itself, also not through a redirect.

  $ vetkar link laptop part-of laptop
  vetkar: error: cannot link an entity to itself: laptop
  [1]
  $ vetkar link old-laptop part-of laptop
  vetkar: error: cannot link an entity to itself: laptop
  [1]
  $ vetkar link bob bob
  vetkar: error: cannot link an entity to itself: bob
  [1]
  $ unchanged
  unchanged

part-of and supersedes stay free of cycles; the refusal names the relation
in its stored form. Other verbs may form cycles.

  $ printf 'a\tpart-of\tb\nb\tpart-of\tc\nx\tsupersedes\ty\n' >> mem/relations.tsv
  $ for id in a b c x y; do entity $id concept; done
  $ snapshot
  $ vetkar link c part-of a
  vetkar: error: would create a cycle in part-of: c part-of a
  [1]
  $ vetkar link a contains c
  vetkar: error: would create a cycle in part-of: c part-of a
  [1]
  $ vetkar link y supersedes x
  vetkar: error: would create a cycle in supersedes: y supersedes x
  [1]
  $ vetkar link x superseded-by y
  vetkar: error: would create a cycle in supersedes: y supersedes x
  [1]
  $ unchanged
  unchanged
  $ vetkar link a part-of c
  linked a part-of c
  $ vetkar link c depends-on a
  linked c depends-on a
  $ vetkar link a depends-on c
  linked a depends-on c
  $ vetkar link c uses a
  linked c uses a
  $ cat mem/relations.tsv
  a\tdepends-on\tc (esc)
  a\tpart-of\tb (esc)
  a\tpart-of\tc (esc)
  alice\towns\tlaptop\tsince 2023 (esc)
  alice\tuses\tlaptop\tdaily at  work (esc)
  b\tpart-of\tc (esc)
  c\tdepends-on\ta (esc)
  c\tuses\ta (esc)
  dark-mode\tapplies-to\tlaptop (esc)
  office\towns\tlaptop (esc)
  rule-1\tapplies-to\tlaptop (esc)
  x\tsupersedes\ty (esc)

Unknown ids, unknown verbs and broken redirect chains stop the command; the
subject is resolved first, then the object, then the verb.

  $ snapshot
  $ vetkar link nobody owns nothing
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar link alice owns nothing
  vetkar: error: entity not found: nothing
  [1]
  $ vetkar link alice likes nothing
  vetkar: error: entity not found: nothing
  [1]
  $ vetkar link alice likes laptop
  vetkar: error: unknown verb: likes
  [1]
  $ entity loop-1 concept loop-2
  $ entity loop-2 concept loop-1
  $ entity lost concept gone
  $ vetkar link alice uses loop-1
  vetkar: error: redirect loop starting at loop-1
  [1]
  $ vetkar link lost uses alice
  vetkar: error: entity not found: gone
  [1]
  $ vetkar unlink alice likes laptop
  vetkar: error: unknown verb: likes
  [1]
  $ vetkar unlink alice uses nothing
  vetkar: error: entity not found: nothing
  [1]

unlink needs the triple as stored, or as its inverse reads it; notes play
no part. The other direction of a verb that is not symmetric is another
relation.

  $ vetkar unlink laptop uses alice
  vetkar: error: no such relation: laptop uses alice
  [1]
  $ vetkar unlink laptop used-by alice
  unlinked alice uses laptop

Too few words are a usage error; words after the object of unlink are
ignored.

  $ vetkar link alice
  vetkar: error: usage: vetkar link <s> [verb] <o> [note]
  [1]
  $ vetkar unlink alice owns
  vetkar: error: usage: vetkar unlink <s> <verb> <o>
  [1]
  $ vetkar unlink alice owns laptop and more
  unlinked alice owns laptop
  $ cat mem/relations.tsv
  a\tdepends-on\tc (esc)
  a\tpart-of\tb (esc)
  a\tpart-of\tc (esc)
  b\tpart-of\tc (esc)
  c\tdepends-on\ta (esc)
  c\tuses\ta (esc)
  dark-mode\tapplies-to\tlaptop (esc)
  office\towns\tlaptop (esc)
  rule-1\tapplies-to\tlaptop (esc)
  x\tsupersedes\ty (esc)

A verb's own name wins over another verb's inverse name of the same text.

  $ cp mem/schema.md schema.orig
  $ echo '- verb: serves | inverse: uses | symmetric: no | from: any | to: any' >> mem/schema.md
  $ vetkar link alice uses laptop
  linked alice uses laptop
  $ vetkar link alice used-by laptop
  linked laptop uses alice
  $ vetkar unlink alice uses laptop
  unlinked alice uses laptop
  $ vetkar unlink alice used-by laptop
  unlinked laptop uses alice
  $ cp schema.orig mem/schema.md

A hand-edited relations.tsv is put in canonical order by any link, even one
that changes nothing: sorted, duplicate triples merged into the first,
keeping the first note.

  $ printf 'office\towns\tlaptop\nbob\tuses\tlaptop\nb\tpart-of\tc\tnote\n' >> mem/relations.tsv
  $ vetkar link b part-of c
  linked b part-of c
  $ cat mem/relations.tsv
  a\tdepends-on\tc (esc)
  a\tpart-of\tb (esc)
  a\tpart-of\tc (esc)
  b\tpart-of\tc\tnote (esc)
  bob\tuses\tlaptop (esc)
  c\tdepends-on\ta (esc)
  c\tuses\ta (esc)
  dark-mode\tapplies-to\tlaptop (esc)
  office\towns\tlaptop (esc)
  rule-1\tapplies-to\tlaptop (esc)
  x\tsupersedes\ty (esc)

unlink removes one stored copy; the save then merges what remains.

  $ printf 'bob\tuses\tlaptop\tagain\n' >> mem/relations.tsv
  $ vetkar unlink bob uses laptop
  unlinked bob uses laptop
  $ grep bob mem/relations.tsv
  bob\tuses\tlaptop\tagain (esc)

An id holding a tab (possible only in a hand-edited file) cannot be stored
in relations.tsv, whose columns are tab-separated; link refuses it.

  $ printf -- '---\nid: tab\tby\ntype: concept\n---\n' > mem/entities/tabby.md
  $ snapshot
  $ vetkar link alice uses "$(printf 'tab\tby')"
  vetkar: error: unsafe entity id: tab\tby (esc)
  [1]
  $ unchanged
  unchanged

While relations.tsv has a line it cannot read, link and unlink refuse to
rewrite it, before they look at their arguments.

  $ printf 'just one column\n' >> mem/relations.tsv
  $ snapshot
  $ vetkar link alice owns laptop
  vetkar: error: relations.tsv has malformed lines (run lint): line 12: just one column
  [1]
  $ vetkar link nobody frobs nothing
  vetkar: error: relations.tsv has malformed lines (run lint): line 12: just one column
  [1]
  $ vetkar unlink nobody frobs nothing
  vetkar: error: relations.tsv has malformed lines (run lint): line 12: just one column
  [1]
  $ unchanged
  unchanged

One relation written twice with two different notes (as a line-by-line
merge of two branches can leave it) would lose one note at the next save.
Writing commands refuse until one line is kept; lint names the pair.

  $ sed -i '$d' mem/relations.tsv
  $ printf 'alice\tuses\tlaptop\tat home\nalice\tuses\tlaptop\tat work\n' >> mem/relations.tsv
  $ snapshot
  $ vetkar link alice owns laptop
  vetkar: error: relations.tsv holds alice uses laptop twice with different notes (keep one, run lint)
  [1]
  $ vetkar unlink alice uses laptop
  vetkar: error: relations.tsv holds alice uses laptop twice with different notes (keep one, run lint)
  [1]
  $ vetkar lint | grep duplicate
  error: duplicate relation: alice uses laptop
  $ unchanged
  unchanged
