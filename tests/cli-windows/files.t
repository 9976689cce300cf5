What the Windows build does with files that Windows treats differently:
read-only files, replacing a file that exists, the machine it runs on, and
names outside ASCII.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem

A file without write permission is a read-only file to Windows, which
refuses to delete it as it stands. rm clears the attribute and deletes it.

  $ vetkar new laptop concept > /dev/null
  $ chmod a-w mem/entities/laptop.md
  $ vetkar rm laptop
  removed entities/laptop.md
  $ ls mem/entities

Every change to relations.tsv writes a new file and renames it over the
old one, a read-only one too, and leaves no temporary file.

  $ vetkar new alice person > /dev/null
  $ vetkar new desk concept > /dev/null
  $ vetkar link alice owns desk
  linked alice owns desk
  $ vetkar link alice uses desk bought in spring
  linked alice uses desk
  $ chmod a-w mem/relations.tsv
  $ vetkar unlink alice owns desk
  unlinked alice owns desk
  $ cat mem/relations.tsv
  alice\tuses\tdesk\tbought in spring (esc)
  $ ls mem mem/entities
  mem:
  entities
  relations.tsv
  schema.md
  
  mem/entities:
  alice.md
  desk.md

A new machine names this build's system and processor, and the computer's
host name (its first label, as a slug) when VETKAR_MACHINE is not set.

  $ VETKAR_MACHINE= vetkar new box machine
  created box (machine)
  $ host=$(uname -n | cut -d. -f1 | tr A-Z a-z | sed -e 's/[^a-z0-9][^a-z0-9]*/-/g' -e 's/^-//' -e 's/-$//')
  $ sed -n '7,$p' mem/entities/box.md | sed "s/ $host\$/ <host>/"
  ---
  - os: windows
  - arch: amd64
  - hostname: <host>

A label outside ASCII goes into the file byte for byte and comes back out
of every command that shows it, in a data directory whose name is not
ASCII either.

  $ vetkar --dir 'Mémoire ü' init > /dev/null
  $ vetkar --dir 'Mémoire ü' new cafe concept 'Café crème — 東京 😀'
  created cafe (concept)
  $ grep '^label' 'Mémoire ü/entities/cafe.md'
  label: Caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80 (esc)
  $ vetkar --dir 'Mémoire ü' find 'crème'
  entity cafe [concept] Caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80 (esc)
    matched label
  $ vetkar --dir 'Mémoire ü' alias cafe 'Kaffee ☕'
  aliases of cafe: Kaffee \xe2\x98\x95 (esc)
  $ vetkar --dir 'Mémoire ü' find KAFFEE
  entity cafe [concept] Caf\xc3\xa9 cr\xc3\xa8me \xe2\x80\x94 \xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x98\x80 (esc)
    matched alias: Kaffee \xe2\x98\x95 (esc)

File names ignore case on Windows: an entity file named by hand in capitals
is the file its id names, and an edit rewrites it in place instead of
finding it in its own way.

  $ printf -- '---\nid: printer\ntype: concept\nlabel: Printer\n---\n' > mem/entities/Printer.md
  $ vetkar label printer 'Office printer'
  label of printer: Office printer
  $ vetkar alias printer lp
  aliases of printer: lp
  $ ls mem/entities | grep -i printer
  Printer.md
  $ vetkar find office
  entity printer [concept] Office printer
    matched label
