Hand edits, crashes and hostile files: every command either works or stops
with a clear error, and never changes a file it did not mean to change.
`snap` lists every entry of the data directory with its kind, and every
file's checksum, so any change, addition or leftover shows.

  $ . "$TESTDIR/setup.sh"
  $ snap() {
  >   (cd mem && find . -printf '%y %p %l\n' | sort &&
  >    find . -type f | sort | xargs -r md5sum)
  > }
  $ vetkar --dir mem init
  initialized mem
  $ vetkar --dir mem new a concept
  created a (concept)
  $ vetkar --dir mem new b concept
  created b (concept)

NUL bytes and bytes that are not UTF-8 in every field of the files are
kept byte for byte: an edit of one field leaves the others as they were.

  $ printf -- '---\nid: odd\ntype: con\001cept\nlabel: L\377\000x\naliases: a\000b, \303(\ncreated: 2024\37701\n---\nbody \000 \377\376\n' > mem/entities/odd.md
  $ printf 'a\tuses\todd\tnote \000\377\n' > mem/relations.tsv
  $ vetkar --dir mem rel odd | od -An -c
     o   d   d       u   s   e   d   -   b   y       a           #
         n   o   t   e      \0 377  \n
  $ vetkar --dir mem label odd new label
  label of odd: new label
  $ od -An -c mem/entities/odd.md
     -   -   -  \n   i   d   :       o   d   d  \n   t   y   p   e
     :       c   o   n 001   c   e   p   t  \n   l   a   b   e   l
     :       n   e   w       l   a   b   e   l  \n   a   l   i   a
     s   e   s   :       a  \0   b   ,     303   (  \n   c   r   e
     a   t   e   d   :       2   0   2   4 377   0   1  \n   -   -
     -  \n   b   o   d   y      \0     377 376  \n
  $ vetkar --dir mem link b relates-to odd plain note
  linked b relates-to odd
  $ od -An -c mem/relations.tsv
     a  \t   u   s   e   s  \t   o   d   d  \t   n   o   t   e    
    \0 377  \n   b  \t   r   e   l   a   t   e   s   -   t   o  \t
     o   d   d  \t   p   l   a   i   n       n   o   t   e  \n

A 10 MB body is read, searched and written back whole; so is a relation
with a 1 MB note (written by hand: no argument can be that long).

  $ { printf -- '---\nid: big\ntype: concept\n---\n'
  >   head -c 10485760 /dev/zero | tr '\0' 'x' | fold -w 100; echo; echo needle; } > mem/entities/big.md
  $ sed '1,/^---$/d; 1,/^---$/d' mem/entities/big.md | md5sum > body
  $ vetkar --dir mem find needle
  entity big [concept] big
    matched body: needle
  $ vetkar --dir mem alias big huge
  aliases of big: huge
  $ sed '1,/^---$/d; 1,/^---$/d' mem/entities/big.md | md5sum | cmp - body && echo same body
  same body
  $ head -c 1048576 /dev/zero | tr '\0' 'n' > note
  $ { printf 'a\tuses\tbig\t'; cat note; echo; } >> mem/relations.tsv
  $ vetkar --dir mem link big depends-on b
  linked big depends-on b
  $ awk -F '\t' '$2 == "uses" && $3 == "big" { print length($4) }' mem/relations.tsv
  1048576

A malformed 1 MB line stops every command that would rewrite the file,
with the line in the message, and the file stays as it was.

  $ cat note >> mem/relations.tsv
  $ snap > before
  $ vetkar --dir mem link b a 2> err
  [1]
  $ cut -c 1-80 err
  vetkar: error: relations.tsv has malformed lines (run lint): line 5: nnnnnnnnnnn
  $ wc -c < err
  1048646
  $ vetkar --dir mem lint | cut -c 1-50
  error: relations.tsv: malformed line 5: nnnnnnnnnn
  warning: entity odd has type not in schema: con\x01ce (esc)
  1 errors, 1 warnings
  $ snap | cmp - before && echo unchanged
  unchanged
  $ sed -i '$d' mem/relations.tsv

Ten redirects resolve; an eleventh, or a cycle, is refused by every command
that resolves ids, before it writes.

  $ for i in $(seq 0 10); do
  >   printf -- '---\nid: c%d\ntype: concept\nredirect: c%d\n---\n' $i $((i + 1)) > mem/entities/c$i.md
  > done
  $ printf -- '---\nid: c11\ntype: concept\n---\n' > mem/entities/c11.md
  $ printf -- '---\nid: x\ntype: concept\nredirect: y\n---\n' > mem/entities/x.md
  $ printf -- '---\nid: y\ntype: concept\nredirect: x\n---\n' > mem/entities/y.md
  $ vetkar --dir mem rel c1
  no relations for c11
  $ snap > before
  $ for command in "rel c0" "link a c0" "label c0 z" "merge a c0" "path a c0" \
  >                "link x b" "unlink a uses y" "alias x z" "merge b x" "who uses x"; do
  >   vetkar --dir mem $command
  > done
  vetkar: error: redirect loop starting at c0
  vetkar: error: redirect loop starting at c0
  vetkar: error: redirect loop starting at c0
  vetkar: error: redirect loop starting at c0
  vetkar: error: redirect loop starting at c0
  vetkar: error: redirect loop starting at x
  vetkar: error: redirect loop starting at y
  vetkar: error: redirect loop starting at x
  vetkar: error: redirect loop starting at x
  vetkar: error: redirect loop starting at x
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
  $ rm mem/entities/c*.md mem/entities/x.md mem/entities/y.md

Ten thousand tombstones: resolving through one is quick, and lint --clean
removes the unreferenced ones. Under wine two thousand: wine looks a name
that is not there up by reading the whole directory, so each deletion costs
as much as the directory is long.

  $ tombstones=10000; [ -z "${VETKAR_EMULATOR:-}" ] || tombstones=2000
  $ for i in $(seq 1 $tombstones); do
  >   printf -- '---\nid: t%d\ntype: concept\nredirect: a\n---\n' $i > mem/entities/t$i.md
  > done
  $ vetkar --dir mem link b uses t77
  linked b uses a
  $ vetkar --dir mem lint
  warning: entity odd has type not in schema: con\x01cept (esc)
  0 errors, 1 warnings
  $ vetkar --dir mem lint --clean | sed -n '1p;$p'
  removed tombstone entities/t1.md (merged into a, unreferenced)
  0 errors, 1 warnings
  $ vetkar --dir mem lint --clean | grep -c '^removed tombstone'
  0
  [1]
  $ ls mem/entities | wc -l
  4

Hand-edited ids holding "/" or ".." never become paths: commands that would
write such an entity refuse before writing; rm removes the file the entity
came from.

  $ printf -- '---\nid: ../evil\ntype: concept\n---\n' > mem/entities/up.md
  $ printf -- '---\nid: sub/x\ntype: concept\n---\n' > mem/entities/slash.md
  $ printf -- '---\nid: ..\ntype: concept\nredirect: sub/x\n---\n' > mem/entities/dots.md
  $ snap > before
  $ for command in "label ../evil z" "alias sub/x z" "merge a ../evil" \
  >                "merge ../evil a" "merge a .." "new ../x concept"; do
  >   vetkar --dir mem $command
  > done
  vetkar: error: unsafe entity id: ../evil
  vetkar: error: unsafe entity id: sub/x
  vetkar: error: unsafe entity id: ../evil
  vetkar: error: unsafe entity id: ../evil
  vetkar: error: unsafe entity id: sub/x
  vetkar: error: invalid id (need kebab-case slug): ../x
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
  $ vetkar --dir mem rm ..
  removed entities/dots.md
  $ vetkar --dir mem rm ../evil
  removed entities/up.md
  $ ls .. | grep -c evil
  0
  [1]
  $ rm mem/entities/slash.md

What a killed writer leaves behind is ignored by loading and replaced by
the next write of the same file.

  $ printf 'half a li' > mem/relations.tsv.tmp
  $ printf -- '---\nid: a\ntype: conc' > mem/entities/a.md.tmp
  $ printf -- '---\nid: ghost\ntype: conc' > mem/entities/ghost.md.tmp
  $ vetkar --dir mem lint
  warning: entity odd has type not in schema: con\x01cept (esc)
  0 errors, 1 warnings
  $ vetkar --dir mem link a odd
  linked a relates-to odd
  $ vetkar --dir mem label a A
  label of a: A
  $ ls mem mem/entities
  mem:
  entities
  relations.tsv
  schema.md
  
  mem/entities:
  a.md
  b.md
  big.md
  ghost.md.tmp
  odd.md
  $ rm mem/entities/ghost.md.tmp
