A memory prepared by someone else, as an attacker would: symbolic links
inside the data directory to a secret file outside, to a folder outside, to
a device, to themselves, to nothing, and to another entity inside. vetkar
follows none of them. Nothing outside is read, printed, written or
deleted, and a refused command leaves the data directory as it was. The
data directory itself may be a link: the user chose that path. (wine shows
a link made on the host as the file it leads to, so there is no Windows run
of this.)

  $ . "$TESTDIR/setup.sh"
  $ [ -z "${VETKAR_EMULATOR:-}" ] || exit 80
  $ mkdir outside outside/folder
  $ printf -- '---\nid: lnk-secret\ntype: concept\nlabel: SECRET\n---\nSECRET body\n' > outside/secret.md
  $ cp outside/secret.md outside/folder/lnk-folder.md
  $ printf 'a\trelates-to\tSECRET\n' > outside/relations.tsv
  $ vetkar --dir real init > /dev/null
  $ ln -s real mem
  $ vetkar --dir mem new a concept Alpha
  created a (concept)
  $ vetkar --dir mem new b concept Beta
  created b (concept)
  $ vetkar --dir mem link a uses b
  linked a uses b
  $ snapshot outside > outside.before

Every command that names an entity, run on each id that a link stands
for (the ids and file names are the attacker's choice), prints nothing
from outside and changes nothing. The links are left out of the load and
lint names each of them.

  $ ln -s "$PWD/outside/secret.md" mem/entities/lnk-secret.md
  $ ln -s "$PWD/outside/folder" mem/entities/lnk-folder.md
  $ ln -s /dev/zero mem/entities/lnk-zero.md
  $ ln -s lnk-loop.md mem/entities/lnk-loop.md
  $ ln -s nowhere.md mem/entities/lnk-gone.md
  $ ln -s a.md mem/entities/lnk-twin.md
  $ mkfifo mem/entities/lnk-pipe.md
  $ snapshot mem > mem.before
  $ every() {  # every <id>: each command on the id, its status and output
  >   for words in "rel $1" "who uses $1" "find $1" "find SECRET" "path a $1" \
  >       "label $1 L" "alias $1 al" "unalias $1 al" "link a $1" \
  >       "unlink a uses $1" "rm $1" "rm $1 --cascade" "merge $1 a" \
  >       "merge a $1" "new $1 concept"; do
  >     out=$(vetkar --dir mem $words 2>&1); echo "${words//$1/ID}: $? ${out//$1/ID}"
  >   done
  > }
  $ for id in lnk-secret lnk-folder lnk-zero lnk-loop lnk-gone lnk-twin lnk-pipe; do every $id; done | sort | uniq -c
        7 alias ID al: 1 vetkar: error: entity not found: ID
        7 find ID: 0 no matches
        7 find SECRET: 0 no matches
        7 label ID L: 1 vetkar: error: entity not found: ID
        7 link a ID: 1 vetkar: error: entity not found: ID
        7 merge ID a: 1 vetkar: error: entity not found: ID
        7 merge a ID: 1 vetkar: error: entity not found: ID
        7 new ID concept: 1 vetkar: error: entity already exists: ID
        7 path a ID: 1 vetkar: error: entity not found: ID
        7 rel ID: 1 vetkar: error: entity not found: ID
        7 rm ID --cascade: 1 vetkar: error: entity not found: ID
        7 rm ID: 1 vetkar: error: entity not found: ID
        7 unalias ID al: 1 vetkar: error: entity not found: ID
        7 unlink a uses ID: 1 vetkar: error: entity not found: ID
        7 who uses ID: 1 vetkar: error: entity not found: ID
  $ vetkar --dir mem prefs
  Preferences for person=- machine=- project=-. Groups are in precedence order everywhere < machine < person < project; later groups win on conflict.
  
  (no applicable preferences)
  $ vetkar --dir mem context | grep -q SECRET || echo nothing from outside
  nothing from outside
  $ vetkar --dir mem lint
  error: entities/lnk-folder.md: a symbolic link; vetkar does not follow links inside the data dir
  error: entities/lnk-gone.md: a symbolic link; vetkar does not follow links inside the data dir
  error: entities/lnk-loop.md: a symbolic link; vetkar does not follow links inside the data dir
  error: entities/lnk-pipe.md: not a regular file
  error: entities/lnk-secret.md: a symbolic link; vetkar does not follow links inside the data dir
  error: entities/lnk-twin.md: a symbolic link; vetkar does not follow links inside the data dir
  error: entities/lnk-zero.md: a symbolic link; vetkar does not follow links inside the data dir
  7 errors, 0 warnings
  [1]
  $ vetkar --dir mem lint --suggest | grep -q SECRET || echo nothing from outside
  nothing from outside
  $ vetkar --dir mem lint --clean | grep -q SECRET || echo nothing from outside
  nothing from outside
  $ snapshot mem | cmp - mem.before && echo unchanged
  unchanged
  $ snapshot outside | cmp - outside.before && echo unchanged
  unchanged

The other entities work as ever, and a write replaces its own file, never
what a link leads to: lnk-twin.md still leads to a.md, now the new one.

  $ vetkar --dir mem label a Alpha2
  label of a: Alpha2
  $ vetkar --dir mem rel b
  b used-by a
  $ readlink mem/entities/lnk-twin.md
  a.md
  $ snapshot outside | cmp - outside.before && echo unchanged
  unchanged
  $ rm mem/entities/lnk-*

A link at an entity's own path is in the way: an entity read from a file
of another name is saved under its id, and that name leads outside.

  $ printf -- '---\nid: m\ntype: concept\n---\nmine\n' > mem/entities/a-m.md
  $ ln -s "$PWD/outside/secret.md" mem/entities/m.md
  $ snapshot mem > mem.before
  $ vetkar --dir mem label m M
  vetkar: error: entities/m.md is in the way: m was read from entities/a-m.md
  [1]
  $ vetkar --dir mem merge b m
  vetkar: error: entities/m.md is in the way: m was read from entities/a-m.md
  [1]
  $ vetkar --dir mem merge m b
  vetkar: error: entities/m.md is in the way: m was read from entities/a-m.md
  [1]
  $ snapshot mem | cmp - mem.before && echo unchanged
  unchanged
  $ snapshot outside | cmp - outside.before && echo unchanged
  unchanged
  $ rm mem/entities/m.md mem/entities/a-m.md

A link in place of entities/, schema.md or relations.tsv stops every
command, init included, before anything is read or written: followed,
entities/ would make every new entity a file in someone else's folder.

  $ commands() {  # each command's status and message, once per kind of reply
  >   for words in "init" "context" "new n concept" "label a L" "alias a al" \
  >       "unalias a al" "link a b" "unlink a uses b" "rel a" "who uses b" \
  >       "find SECRET" "path a b" "rm b --cascade" "merge a b" "prefs" "lint" \
  >       "lint --clean" "lint --suggest"; do
  >     out=$(vetkar --dir mem $words 2>&1); echo "$?: $out"
  >   done | sort | uniq -c
  > }
  $ snapshot mem > mem.before
  $ mv mem/entities entities.saved
  $ ln -s "$PWD/outside/folder" mem/entities
  $ commands
       18 1: vetkar: error: entities is a symbolic link; vetkar does not follow links inside the data dir
  $ rm mem/entities && mv entities.saved mem/entities
  $ for name in schema.md relations.tsv; do
  >   mv mem/$name $name.saved
  >   ln -s "$PWD/outside/secret.md" mem/$name
  >   commands
  >   rm mem/$name && mv $name.saved mem/$name
  > done
       18 1: vetkar: error: schema.md is a symbolic link; vetkar does not follow links inside the data dir
       18 1: vetkar: error: relations.tsv is a symbolic link; vetkar does not follow links inside the data dir
  $ snapshot mem | cmp - mem.before && echo unchanged
  unchanged
  $ snapshot outside | cmp - outside.before && echo unchanged
  unchanged

Links put where vetkar writes its temporary files and keeps old texts
while it changes several files are removed, never written through.

  $ vetkar --dir mem new c concept > /dev/null
  $ for name in relations.tsv entities/a.md entities/c.md; do
  >   ln -s "$PWD/outside/relations.tsv" mem/$name.tmp
  >   ln -s "$PWD/outside/secret.md" mem/$name.old
  > done
  $ vetkar --dir mem merge c a
  merged c into a
  $ ls mem mem/entities
  mem:
  entities
  relations.tsv
  schema.md
  
  mem/entities:
  a.md
  b.md
  c.md
  $ snapshot outside | cmp - outside.before && echo unchanged
  unchanged
