What a POSIX system can put in the tool's way: arguments that are not
UTF-8, symlinks at a temporary file's name, a FIFO or a directory where a
data file belongs, and a file-size limit. Windows puts other things there:
tests/cli-windows/hostile-system.t.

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

Arguments are bytes too: a search, a label and a note that are not UTF-8
are taken and stored byte for byte.

  $ printf -- '---\nid: odd\ntype: concept\nlabel: L\377\000x\naliases: a\000b, \303(\n---\n' > mem/entities/odd.md
  $ vetkar --dir mem find "$(printf '\303(')"
  entity odd [concept] L\xff\x00x (esc)
    matched alias: \xc3( (esc)
  $ vetkar --dir mem label odd "$(printf 'new \377 label')"
  label of odd: new \xff label (esc)
  $ grep -a '^label' mem/entities/odd.md | od -An -c
     l   a   b   e   l   :       n   e   w     377       l   a   b
     e   l  \n
  $ vetkar --dir mem link b relates-to odd "$(printf 'caf\351')"
  linked b relates-to odd
  $ od -An -c mem/relations.tsv
     b  \t   r   e   l   a   t   e   s   -   t   o  \t   o   d   d
    \t   c   a   f 351  \n

A symlink at a temporary file's name is replaced, never followed: dangling,
it would create a file elsewhere; pointing at a file, it would overwrite it.

  $ ln -s "$PWD/elsewhere" mem/entities/a.md.tmp
  $ echo keep > victim
  $ ln -s "$PWD/victim" mem/relations.tsv.tmp
  $ vetkar --dir mem label a A
  label of a: A
  $ vetkar --dir mem link a b
  linked a relates-to b
  $ ls elsewhere
  ls: cannot access 'elsewhere': No such file or directory
  [2]
  $ cat victim
  keep
  $ find mem -name '*.tmp'

Something other than a file where a data file belongs is an error, not an
empty file, and not a wait for ever (a FIFO).

  $ mv mem/relations.tsv relations.tsv.saved
  $ mkdir mem/relations.tsv
  $ vetkar --dir mem rel a
  vetkar: error: mem/relations.tsv: Is a directory
  [1]
  $ rmdir mem/relations.tsv
  $ mkfifo mem/relations.tsv
  $ vetkar --dir mem lint
  vetkar: error: mem/relations.tsv: not a regular file
  [1]
  $ rm mem/relations.tsv
  $ ln -s "$PWD/moved-away.tsv" mem/relations.tsv
  $ vetkar --dir mem rel a
  vetkar: error: relations.tsv is a symbolic link; vetkar does not follow links inside the data dir
  [1]
  $ rm mem/relations.tsv
  $ mv relations.tsv.saved mem/relations.tsv
  $ mkfifo mem/entities/pipe.md
  $ vetkar --dir mem find A | head -1
  entity a [concept] A
  $ vetkar --dir mem lint | grep pipe
  error: entities/pipe.md: not a regular file
  $ rm mem/entities/pipe.md
  $ mv mem/schema.md schema.md.saved
  $ mkdir mem/schema.md
  $ vetkar --dir mem rel a
  vetkar: error: schema.md not found in mem (try: vetkar init)
  [1]
  $ vetkar --dir mem init
  vetkar: error: mem/schema.md: Is a directory
  [1]
  $ ls -A mem/schema.md
  $ rmdir mem/schema.md
  $ mv schema.md.saved mem/schema.md

A full disk, simulated by a file-size limit: the write fails with a clear
error, the file keeps its old content and no temporary file stays.

  $ for i in $(seq 1 3000); do printf 'b\tuses\tpad-%05d\n' $i; done >> mem/relations.tsv
  $ snap > before
  $ (ulimit -f 16; vetkar --dir mem link a depends-on b)
  vetkar: error: mem/relations.tsv.tmp: File too large
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
