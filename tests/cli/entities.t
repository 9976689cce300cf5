new creates an entity; label, alias and unalias edit its names. A refused
command leaves every file as it was: `snap` lists every file of the data
directory with its checksum, so a changed, added or left-over file shows.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ snap() { (cd mem && find . -type f | sort | xargs md5sum); }

new writes the canonical file, dated today, without a body.

  $ vetkar --dir mem new alice person Alice Smith
  created alice (person)
  $ cat mem/entities/alice.md
  ---
  id: alice
  type: person
  label: Alice Smith
  aliases: 
  created: ????-??-?? (glob)
  ---
  $ test "$(sed -n 6p mem/entities/alice.md)" = "created: $(date +%F)" && echo today
  today

The label is made one line and stripped; none, or only spaces, gives the id.

  $ vetkar --dir mem new bob person "  Bob
  > the	Builder  "
  created bob (person)
  $ vetkar --dir mem new a-1 concept
  created a-1 (concept)
  $ vetkar --dir mem new carol person "   "
  created carol (person)
  $ grep -h '^label' mem/entities/bob.md mem/entities/a-1.md mem/entities/carol.md
  label: Bob the Builder
  label: a-1
  label: carol

A machine gets a body naming the system, the processor and the machine
(VETKAR_MACHINE in slug form, else the host name's first label).

  $ VETKAR_MACHINE="Build Box" vetkar --dir mem new laptop machine My laptop
  created laptop (machine)
  $ sed -n '7,$p' mem/entities/laptop.md
  ---
  - os: (linux|windows|darwin) (re)
  - arch: (amd64|arm64) (re)
  - hostname: build-box
  $ vetkar --dir mem new desk machine > /dev/null
  $ host=$(uname -n | cut -d. -f1 | tr A-Z a-z | sed -e 's/[^a-z0-9][^a-z0-9]*/-/g' -e 's/^-//' -e 's/-$//')
  $ test "$(tail -1 mem/entities/desk.md)" = "- hostname: $host" && echo host name
  host name

When no machine name can be found, the last line ends after "- hostname: ".

  $ VETKAR_MACHINE='(!)' vetkar --dir mem new nameless machine > /dev/null
  $ tail -1 mem/entities/nameless.md
  - hostname: 

new refuses, in this order: an id that is not a kebab-case slug, a type the
schema does not declare (all declared ones are listed, in schema order), an
id already taken, by an entity, a tombstone, or any file of that name.

  $ printf -- '---\nid: old-bob\ntype: person\naliases: robbie, Rob\ncreated: 2020-01-01\nredirect: bob\n---\n' > mem/entities/old-bob.md
  $ printf 'not an entity\n' > mem/entities/broken.md
  $ printf -- '---\nid: other\ntype: concept\n---\n' > mem/entities/stray.md
  $ echo '- type: gadget | Added by hand' >> mem/schema.md
  $ snap > before
  $ for id in a--b -a a- Foo a_b ''; do vetkar --dir mem new "$id" concept; done
  vetkar: error: invalid id (need kebab-case slug): a--b
  vetkar: error: invalid id (need kebab-case slug): -a
  vetkar: error: invalid id (need kebab-case slug): a-
  vetkar: error: invalid id (need kebab-case slug): Foo
  vetkar: error: invalid id (need kebab-case slug): a_b
  vetkar: error: invalid id (need kebab-case slug): 
  [1]
  $ vetkar --dir mem new Alice Person
  vetkar: error: invalid id (need kebab-case slug): Alice
  [1]
  $ vetkar --dir mem new alice Person
  vetkar: error: unknown type: Person (known: person, machine, project, preference, concept, gadget)
  [1]
  $ for id in alice old-bob broken stray other; do vetkar --dir mem new $id concept; done
  vetkar: error: entity already exists: alice
  vetkar: error: entity already exists: old-bob
  vetkar: error: entity already exists: broken
  vetkar: error: entity already exists: stray
  vetkar: error: entity already exists: other
  [1]
  $ vetkar --dir mem new x
  vetkar: error: usage: vetkar new <id> <type> [label]
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged

label replaces the label of the entity an id resolves to, made one line. A
tombstone's id edits the entity it redirects to; the tombstone stays.

  $ vetkar --dir mem label alice "  Dr.  Alice
  > Smith "
  label of alice: Dr.  Alice Smith
  $ vetkar --dir mem label alice Alice   Smith
  label of alice: Alice Smith
  $ md5sum mem/entities/old-bob.md > tombstone
  $ vetkar --dir mem label old-bob Robert
  label of bob: Robert
  $ grep '^label' mem/entities/bob.md
  label: Robert
  $ md5sum --quiet -c tombstone

Saving rewrites the whole front-matter canonically; the body stays.

  $ printf -- '---\r\nTYPE: concept\r\nid: notes\r\nextra: dropped\r\naliases: n1,, n2 ,\r\n---\r\n\r\nKeep  this.\r\n\r\n' > mem/entities/notes.md
  $ vetkar --dir mem label notes Notes
  label of notes: Notes
  $ cat mem/entities/notes.md
  ---
  id: notes
  type: concept
  label: Notes
  aliases: n1, n2
  created: 
  ---
  Keep  this.

label refuses an empty text, an unknown id, a redirect to nowhere or in a
circle, and an id that is not safe as a file name (only a hand-edited file
can hold one).

  $ printf -- '---\nid: loop-a\ntype: concept\nredirect: loop-b\n---\n' > mem/entities/loop-a.md
  $ printf -- '---\nid: loop-b\ntype: concept\nredirect: loop-a\n---\n' > mem/entities/loop-b.md
  $ printf -- '---\nid: dangling\ntype: concept\nredirect: gone\n---\n' > mem/entities/dangling.md
  $ printf -- '---\nid: ../evil\ntype: concept\naliases: e\n---\n' > mem/entities/evil.md
  $ snap > before
  $ vetkar --dir mem label alice "  	 "
  vetkar: error: empty label
  [1]
  $ vetkar --dir mem label nobody X
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem label dangling X
  vetkar: error: entity not found: gone
  [1]
  $ vetkar --dir mem label loop-a X
  vetkar: error: redirect loop starting at loop-a
  [1]
  $ vetkar --dir mem label ../evil X
  vetkar: error: unsafe entity id: ../evil
  [1]
  $ vetkar --dir mem label alice
  vetkar: error: usage: vetkar label <id> <new label>
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
  $ ls mem
  entities
  relations.tsv
  schema.md

An entity read from a file not named after its id is saved under its id. A
file already there (another entity, a damaged text) is not overwritten: the
edit is refused. So is every edit of an id that another file holds as well,
as here a duplicate that lost to the file read first: the file that sorts
first wins every load, so the edit might never show.

  $ printf -- '---\nid: zed\ntype: concept\naliases: z\n---\nThe one that counts.\n' > mem/entities/a-zed.md
  $ printf -- '---\nid: zed\ntype: concept\n---\nNotes kept by hand.\n' > mem/entities/zed.md
  $ snap > before
  $ vetkar --dir mem label zed Zed
  vetkar: error: refusing to change zed: 2 files hold its id (entities/a-zed.md, entities/zed.md); keep one of them first
  [1]
  $ vetkar --dir mem alias zed zz
  vetkar: error: refusing to change zed: 2 files hold its id (entities/a-zed.md, entities/zed.md); keep one of them first
  [1]
  $ vetkar --dir mem unalias zed z
  vetkar: error: refusing to change zed: 2 files hold its id (entities/a-zed.md, entities/zed.md); keep one of them first
  [1]
  $ vetkar --dir mem rm zed
  vetkar: error: refusing to change zed: 2 files hold its id (entities/a-zed.md, entities/zed.md); keep one of them first
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
  $ printf -- '---\nid: old\ntype: concept\n---\nOther notes.\n' > mem/entities/zed.md
  $ snap > before
  $ vetkar --dir mem label zed Zed
  vetkar: error: entities/zed.md is in the way: zed was read from entities/a-zed.md
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
  $ rm mem/entities/zed.md

With nothing in the way, the entity moves to its own name, so the edit is
what the next run reads (the old file would otherwise win, sorting first).

  $ vetkar --dir mem label zed Zed
  label of zed: Zed
  $ ls mem/entities | grep zed
  zed.md
  $ cat mem/entities/zed.md
  ---
  id: zed
  type: concept
  label: Zed
  aliases: z
  created: 
  ---
  The one that counts.
  $ vetkar --dir mem alias zed zz
  aliases of zed: z, zz
  $ rm mem/entities/zed.md

alias appends a name. Commas become spaces (the aliases line is
comma-separated), and line breaks too. The id is the one resolved.

  $ vetkar --dir mem alias alice Git, Hub
  aliases of alice: Git  Hub
  $ vetkar --dir mem alias alice a,b
  aliases of alice: Git  Hub, a b
  $ vetkar --dir mem alias old-bob "  bobby
  > b "
  aliases of bob: bobby b
  $ grep '^aliases' mem/entities/alice.md mem/entities/old-bob.md
  mem/entities/alice.md:aliases: Git  Hub, a b
  mem/entities/old-bob.md:aliases: robbie, Rob

An alias the entity already has, in any ASCII case, changes nothing and
writes nothing: notes.md keeps the form written by hand.

  $ printf -- '---\nid: notes\ntype: concept\naliases: N1,n2\n---\n' > mem/entities/notes.md
  $ snap > before
  $ vetkar --dir mem alias notes "  n1 "
  aliases of notes: N1, n2
  $ vetkar --dir mem alias old-bob BOBBY B
  aliases of bob: bobby b
  $ snap | cmp - before && echo unchanged
  unchanged

alias refuses a text that leaves nothing, and ids as label does.

  $ vetkar --dir mem alias alice " , ,	"
  vetkar: error: empty alias
  [1]
  $ vetkar --dir mem alias nobody x
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem alias loop-b x
  vetkar: error: redirect loop starting at loop-b
  [1]
  $ vetkar --dir mem alias ../evil x
  vetkar: error: unsafe entity id: ../evil
  [1]
  $ vetkar --dir mem alias alice
  vetkar: error: usage: vetkar alias <id> <alias>
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged

unalias removes the first alias equal in any ASCII case, after the same
normalisation as alias; the others keep their order.

  $ printf -- '---\nid: dup\ntype: concept\naliases: foo, x, Foo\n---\n' > mem/entities/dup.md
  $ vetkar --dir mem unalias dup FOO
  aliases of dup: x, Foo
  $ vetkar --dir mem unalias alice Git, Hub
  aliases of alice: a b
  $ vetkar --dir mem unalias alice a,b
  aliases of alice: 

A tombstone's id is taken as it is: its own aliases are edited, not those of
the entity it redirects to.

  $ md5sum mem/entities/bob.md > target
  $ vetkar --dir mem unalias old-bob ROB
  aliases of old-bob: robbie
  $ cat mem/entities/old-bob.md
  ---
  id: old-bob
  type: person
  label: old-bob
  aliases: robbie
  created: 2020-01-01
  redirect: bob
  ---
  $ md5sum --quiet -c target

unalias refuses an id not in the store, an alias the entity lacks, and a
text that normalises to nothing, even on an entity without aliases; the
message shows the argument stripped.

  $ snap > before
  $ vetkar --dir mem unalias nobody x
  vetkar: error: entity not found: nobody
  [1]
  $ vetkar --dir mem unalias old-bob bobby
  vetkar: error: alias not found on old-bob: bobby
  [1]
  $ vetkar --dir mem unalias alice "  , "
  vetkar: error: alias not found on alice: ,
  [1]
  $ vetkar --dir mem unalias dup " x y "
  vetkar: error: alias not found on dup: x y
  [1]
  $ vetkar --dir mem unalias ../evil e
  vetkar: error: unsafe entity id: ../evil
  [1]
  $ vetkar --dir mem unalias dup
  vetkar: error: usage: vetkar unalias <id> <alias>
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
