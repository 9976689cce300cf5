list prints the entities of the memory, one "id [type] label" line each, in
byte order of the ids, so an agent can see what is there without reading
files.

  $ . "$TESTDIR/setup.sh"
  $ vetkar --dir mem init
  initialized mem
  $ export VETKAR_DIR=mem

An empty memory:

  $ vetkar list
  no entities
  $ vetkar list --all
  no entities

Ids sort by bytes, whatever the file names and the order of creation; the
label is printed as it is.

  $ vetkar new notes-app project Notes app > /dev/null
  $ vetkar new alice person Alice Smith > /dev/null
  $ vetkar new al person > /dev/null
  $ vetkar new dark-mode preference Dark mode: always > /dev/null
  $ vetkar new bob person > /dev/null
  $ vetkar list
  al [person] al
  alice [person] Alice Smith
  bob [person] bob
  dark-mode [preference] Dark mode: always
  notes-app [project] Notes app

One type, in any position beside --all:

  $ vetkar list person
  al [person] al
  alice [person] Alice Smith
  bob [person] bob
  $ vetkar list machine
  no entities

Tombstones are left out, unless --all (anywhere after the command) lists
them too, as "id -> target": the id their redirect names.

  $ vetkar merge al alice > /dev/null
  $ vetkar merge alice bob > /dev/null
  $ vetkar list
  bob [person] bob
  dark-mode [preference] Dark mode: always
  notes-app [project] Notes app
  $ vetkar list --all
  al -> alice
  alice -> bob
  bob [person] bob
  dark-mode [preference] Dark mode: always
  notes-app [project] Notes app
  $ vetkar list --all person
  al -> alice
  alice -> bob
  bob [person] bob
  $ vetkar list person --all --all | cmp - <(vetkar list --all person) && echo same
  same

A type that neither the schema nor any entity knows is refused, as new
refuses it; one that only an entity has is listed. Two types are a usage
error.

  $ vetkar list persn
  vetkar: error: unknown type: persn (known: person, machine, project, preference, concept)
  [1]
  $ printf -- '---\nid: widget\ntype: gadget\n---\n' > mem/entities/widget.md
  $ vetkar list gadget
  widget [gadget] widget
  $ vetkar list person project
  vetkar: error: usage: vetkar list [type] [--all]
  [1]

A file that cannot be read is left out, as from every command (lint names
it).

  $ printf 'no front-matter\n' > mem/entities/broken.md
  $ vetkar list project
  notes-app [project] Notes app
  $ vetkar lint | grep broken
  error: entities/broken.md: missing front-matter
