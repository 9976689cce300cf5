find searches ids, labels, aliases and bodies of entities, and the notes
of relations, with the case of ASCII letters ignored.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ printf -- '---\nid: dark-mode\ntype: preference\nlabel: Dark mode\naliases: night, Dark theme\n---\nApplies to every editor.\n  Use a dark editor theme.  \nDark also in the terminal.\n' > mem/entities/dark-mode.md
  $ printf -- '---\nid: alice\ntype: person\nlabel: Alice\n---\n' > mem/entities/alice.md
  $ printf 'dark-mode\tapplies-to\talice\tonly in a dark room\n' > mem/relations.tsv
  $ printf 'alice\towns\tdark-laptop\n' >> mem/relations.tsv

One block per entity, with a line for each place that matched, in the
order id, label, aliases, body; then the relations whose note matched.
Only the first matching body line is shown, trimmed, in its own case.

  $ vetkar --dir mem find Dark
  entity dark-mode [preference] Dark mode
    matched id
    matched label
    matched alias: Dark theme
    matched body: Use a dark editor theme.
  relation dark-mode applies-to alice
    matched note: only in a dark room

The search text is trimmed and lower-cased; words are joined with single
spaces and must stand together.

  $ vetkar --dir mem find '  DARK ROOM  '
  relation dark-mode applies-to alice
    matched note: only in a dark room
  $ vetkar --dir mem find dark mode
  entity dark-mode [preference] Dark mode
    matched label
  $ vetkar --dir mem find 'dark  mode'
  no matches
  $ vetkar --dir mem find EVERY editor
  entity dark-mode [preference] Dark mode
    matched body: Applies to every editor.

A relation matches only through its note, not through its ids or verb.

  $ vetkar --dir mem find laptop
  no matches
  $ vetkar --dir mem find applies
  entity dark-mode [preference] Dark mode
    matched body: Applies to every editor.

Only ASCII letters change case: an accented letter matches only itself.

  $ printf -- '---\nid: cafe\ntype: concept\nlabel: Caf\303\251 \303\211toile\n---\n' > mem/entities/cafe.md
  $ vetkar --dir mem find 'CAFÉ'
  no matches
  $ vetkar --dir mem find 'café'
  entity cafe [concept] Café Étoile
    matched label
  $ vetkar --dir mem find 'étoile'
  no matches

Every matching alias has its own line. Entities come in file-name order
(a-x.md before a.md), tombstones among them, and a body breaks at a lone
carriage return too.

  $ printf -- '---\nid: a\ntype: concept\nlabel: Plain\naliases: x-ray, XX, y\n---\nnothing\r  x marks it\r\n' > mem/entities/a.md
  $ printf -- '---\nid: a-x\ntype: concept\nlabel: Gone\nredirect: a\n---\n' > mem/entities/a-x.md
  $ vetkar --dir mem find x
  entity a-x [concept] Gone
    matched id
  entity a [concept] Plain
    matched alias: x-ray
    matched alias: XX
    matched body: x marks it

An empty search text is refused; a missing one is a usage error.

  $ vetkar --dir mem find '   '
  vetkar: error: empty search text
  [1]
  $ vetkar --dir mem find '' ''
  vetkar: error: empty search text
  [1]
  $ vetkar --dir mem find
  vetkar: error: usage: vetkar find <text>
  [1]
