What Windows can put in the tool's way: file names that are devices to
Windows, bytes that a console program might take for text in a code page,
a directory where a data file belongs, and a read-only file left at a
temporary file's name.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem

con, nul, aux, prn, com1 and lpt1 are slugs, and so good ids; to Windows
they name devices, with or without an extension. Their files are ordinary
files all the same, written, read, renamed over and deleted like any other.

  $ for id in con nul aux prn com1 lpt1; do vetkar new $id concept; done
  created con (concept)
  created nul (concept)
  created aux (concept)
  created prn (concept)
  created com1 (concept)
  created lpt1 (concept)
  $ vetkar link con relates-to nul
  linked con relates-to nul
  $ vetkar label nul 'Null device'
  label of nul: Null device
  $ vetkar merge aux prn
  merged aux into prn
  $ vetkar rm com1
  removed entities/com1.md
  $ vetkar rel con
  con relates-to nul
  $ vetkar find device
  entity nul [concept] Null device
    matched label
  $ ls mem/entities
  aux.md
  con.md
  lpt1.md
  nul.md
  prn.md
  $ sed -n 4p mem/entities/nul.md
  label: Null device
  $ vetkar lint
  warning: orphan entity: lpt1
  warning: orphan entity: prn
  0 errors, 2 warnings

Bytes that are not UTF-8 come out as they went in: no code page turns them
into other characters, on the way in or out.

  $ printf -- '---\nid: odd\ntype: concept\nlabel: L\377x\naliases: \303(, caf\351\n---\n' > mem/entities/odd.md
  $ printf 'con\trelates-to\todd\tcaf\351 \200\n' >> mem/relations.tsv
  $ vetkar find caf
  entity odd [concept] L\xffx (esc)
    matched alias: caf\xe9 (esc)
  relation con relates-to odd
    matched note: caf\xe9 \x80 (esc)
  $ vetkar rel odd
  odd relates-to con  # caf\xe9 \x80 (esc)
  $ vetkar label odd 'L2'
  label of odd: L2
  $ grep -a aliases mem/entities/odd.md | od -An -c
     a   l   i   a   s   e   s   :     303   (   ,       c   a   f
   351  \n

Something other than a file where a data file belongs is an error that
names it; the directory stays as it was.

  $ mv mem/relations.tsv relations.tsv.saved
  $ mkdir mem/relations.tsv
  $ vetkar rel con
  vetkar: error: mem/relations.tsv: Is a directory
  [1]
  $ vetkar link con nul
  vetkar: error: mem/relations.tsv: Is a directory
  [1]
  $ rmdir mem/relations.tsv
  $ mv relations.tsv.saved mem/relations.tsv
  $ mv mem/schema.md schema.md.saved
  $ mkdir mem/schema.md
  $ vetkar rel con
  vetkar: error: schema.md not found in mem (try: vetkar init)
  [1]
  $ vetkar init
  vetkar: error: mem/schema.md: Is a directory
  [1]
  $ ls -A mem mem/schema.md
  mem:
  entities
  relations.tsv
  schema.md
  
  mem/schema.md:
  $ rmdir mem/schema.md
  $ mv schema.md.saved mem/schema.md

A writer killed before its rename leaves its temporary file behind, and a
backup or sync tool may have made it read-only. The next write replaces it.

  $ printf 'half' > mem/entities/con.md.tmp
  $ printf 'half' > mem/relations.tsv.tmp
  $ chmod a-w mem/entities/con.md.tmp mem/relations.tsv.tmp
  $ vetkar label con Console
  label of con: Console
  $ vetkar link con prn
  linked con relates-to prn
  $ find mem -name '*.tmp'
  $ vetkar rel con
  con relates-to nul
  con relates-to odd  # caf\xe9 \x80 (esc)
  con relates-to prn
