body replaces the Markdown body of the entity an id resolves to with what
it reads on standard input, for people and agents that cannot edit files in
place. The front-matter stays as it was.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem
  $ vetkar new alice person Alice > /dev/null
  $ vetkar alias alice Al > /dev/null
  $ head -6 mem/entities/alice.md > front-matter

  $ printf '# Alice\n\nPrefers short answers.\n' | vetkar body alice
  body of alice saved
  $ tail -n +8 mem/entities/alice.md
  # Alice
  
  Prefers short answers.
  $ head -6 mem/entities/alice.md | cmp - front-matter && echo front-matter kept
  front-matter kept

The body is stored as a reload of the file gives it back: CRLF line breaks
become LF, a lone CR stays, and the line breaks before the first line and
after the last go; spaces are kept.

  $ printf '\r\n\r\n  indented\r\nsecond\rhalf  \r\n\r\n\r\n' | vetkar body alice
  body of alice saved
  $ tail -n +8 mem/entities/alice.md | od -An -c
             i   n   d   e   n   t   e   d  \n   s   e   c   o   n
     d  \r   h   a   l   f          \n

An empty input, or one of line breaks only, empties the body: the file ends
after its front-matter.

  $ vetkar body alice < /dev/null
  body of alice saved
  $ tail -2 mem/entities/alice.md
  created: ????-??-?? (glob)
  ---
  $ printf '\n\n' | vetkar body alice > /dev/null
  $ wc -l < mem/entities/alice.md
  7

A tombstone's id leads to the entity it was merged into, whose body is
replaced; the tombstone keeps its own.

  $ vetkar new al person > /dev/null
  $ vetkar merge al alice
  merged al into alice
  $ echo 'Reached through the old id.' | vetkar body al
  body of alice saved
  $ tail -1 mem/entities/alice.md
  Reached through the old id.
  $ tail -1 mem/entities/al.md
  Merged into alice.

Refusals change nothing: an unknown id (the input is read, then refused),
and no id at all (refused before any input is read).

  $ cp -r mem before
  $ echo text | vetkar body nobody
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar body < /dev/null
  vetkar: error: usage: vetkar body <id>
  [1]
  $ diff -r before mem && echo unchanged
  unchanged
