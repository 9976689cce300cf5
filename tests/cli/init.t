init creates a data directory: the default schema, an empty entities/
folder and an empty relations.tsv.

  $ . "$TESTDIR/setup.sh"

  $ vetkar --dir deep/new/mem init extra words are ignored
  initialized deep/new/mem
  $ cd deep/new/mem
  $ find . | sort
  .
  ./entities
  ./relations.tsv
  ./schema.md
  $ wc -c < schema.md
  1229
  $ wc -c < relations.tsv
  0
  $ cat schema.md
  # Schema
  
  Free markdown is allowed; only the `- type:` and `- verb:` lines are read.
  
  ## Types
  - type: person | A human
  - type: machine | A computer
  - type: project | A code repository or project; aliases hold its git URLs
  - type: preference | A rule or habit; scope given by applies-to
  - type: concept | Anything else worth remembering
  
  ## Verbs
  - verb: relates-to | inverse: - | symmetric: yes | from: any | to: any | Generic association
  - verb: part-of | inverse: contains | symmetric: no | from: any | to: any | Subject is a component of object
  - verb: applies-to | inverse: scope-of | symmetric: no | from: preference | to: any | Preference applies to object (none = everywhere)
  - verb: supersedes | inverse: superseded-by | symmetric: no | from: any | to: any | Subject replaces object
  - verb: contradicts | inverse: contradicted-by | symmetric: no | from: any | to: any | Subject contradicts object; subject is the newer statement
  - verb: depends-on | inverse: required-by | symmetric: no | from: any | to: any | Subject needs object
  - verb: uses | inverse: used-by | symmetric: no | from: any | to: any | Subject uses object
  - verb: owns | inverse: owned-by | symmetric: no | from: person | to: any | Subject owns object
  $ cd ../../..

A second init is refused and changes nothing.

  $ printf 'a\tuses\tb\n' > deep/new/mem/relations.tsv
  $ echo "# mine" >> deep/new/mem/schema.md
  $ (cd deep/new/mem && md5sum schema.md relations.tsv) > before
  $ vetkar --dir deep/new/mem init
  vetkar: error: schema.md already exists in deep/new/mem
  [1]
  $ (cd deep/new/mem && md5sum -c --quiet ../../../before)

A directory that lost its schema.md gets a new one, but keeps the
relations it holds.

  $ rm deep/new/mem/schema.md
  $ vetkar --dir deep/new/mem init
  initialized deep/new/mem
  $ cat deep/new/mem/relations.tsv
  a\tuses\tb (esc)

The path is printed as typed.

  $ vetkar --dir ./x//y/ init
  initialized ./x//y/
  $ ls x/y
  entities
  relations.tsv
  schema.md

A path that cannot be created is an operating-system error.

  $ touch blocker
  $ vetkar --dir blocker/mem init
  vetkar: error: blocker: File exists
  [1]
