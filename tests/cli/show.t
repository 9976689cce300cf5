show prints the file of the entity an id resolves to, in the canonical form
vetkar writes it: what an agent that cannot read files sees of an entity.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem

An entity written by hand, loosely: CRLF line breaks, keys in another case
and order, spaces around the values, blank lines around the body.

  $ printf -- '---\r\nType: person\r\nid:  alice \r\nlabel: Alice Smith\r\naliases: Al,  ali\r\ncreated: 2024-05-01\r\n---\r\n\r\nPrefers short answers.\r\n\r\nWorks from Oslo.\r\n\r\n' > mem/entities/alice.md
  $ vetkar show alice
  ---
  id: alice
  type: person
  label: Alice Smith
  aliases: Al, ali
  created: 2024-05-01
  ---
  Prefers short answers.
  
  Works from Oslo.

Its output is byte for byte the file that the next write of the entity
leaves, and show itself writes nothing.

  $ vetkar show alice > shown.md
  $ cmp -s shown.md mem/entities/alice.md || echo "file not canonical yet"
  file not canonical yet
  $ vetkar label alice Alice Smith > /dev/null
  $ cmp shown.md mem/entities/alice.md && echo same
  same

An entity without a body ends after the front-matter. A tombstone's id shows
the entity it was merged into.

  $ vetkar new bob person Bob > /dev/null
  $ vetkar merge bob alice
  merged bob into alice
  $ vetkar show bob | sed -n '1,6p;/^---$/h;${x;p}' | head -3
  ---
  id: alice
  type: person
  $ vetkar new carol person > /dev/null
  $ vetkar show carol | tail -2
  created: ????-??-?? (glob)
  ---

An id that names no entity, and no id at all:

  $ vetkar show dave
  vetkar: error: entity not found: dave
  [1]
  $ vetkar show
  vetkar: error: usage: vetkar show <id>
  [1]
