A memory kept in git, merged by hand: two branches add neighbouring
relations and edit the aliases and the label of one entity. git's own line
merge calls both files conflicted; with the merge drivers of git-setup the
same merge is clean.

Under wine the Windows vetkar would be registered as the driver of a Linux
git, which cannot start it; tests/cli-windows has no counterpart, so the
transcript is left out there.

  $ [ -z "${VETKAR_EMULATOR:-}" ] || exit 80
  $ . "$TESTDIR/setup.sh"
  $ export HOME=$PWD/home GIT_CONFIG_NOSYSTEM=1 VETKAR_DIR=mem LC_ALL=C
  $ export GIT_AUTHOR_NAME=A GIT_AUTHOR_EMAIL=a@example.com
  $ export GIT_COMMITTER_NAME=A GIT_COMMITTER_EMAIL=a@example.com
  $ mkdir home && git init -q -b main repo && cd repo
  $ vetkar init > /dev/null
  $ for id in alice bob carol; do vetkar new $id person > /dev/null; done
  $ vetkar new laptop concept Laptop > /dev/null
  $ vetkar link alice owns laptop > /dev/null
  $ vetkar link carol owns laptop > /dev/null
  $ git add -A && git commit -qm start

On one branch alice starts to use the laptop, which gets an alias and a new
label; on the other bob does, and the laptop another alias.

  $ git checkout -q -b left
  $ vetkar link alice uses laptop && vetkar alias laptop lappy && vetkar label laptop Work laptop
  linked alice uses laptop
  aliases of laptop: lappy
  label of laptop: Work laptop
  $ git commit -qam left
  $ git checkout -q -b right main
  $ vetkar link bob uses laptop && vetkar alias laptop notebook
  linked bob uses laptop
  aliases of laptop: notebook
  $ git commit -qam right

Without the drivers:

  $ git merge left
  Auto-merging mem/entities/laptop.md
  CONFLICT (content): Merge conflict in mem/entities/laptop.md
  Auto-merging mem/relations.tsv
  CONFLICT (content): Merge conflict in mem/relations.tsv
  Automatic merge failed; fix conflicts and then commit the result.
  [1]
  $ cat mem/relations.tsv
  alice\towns\tlaptop (esc)
  <<<<<<< HEAD
  bob\tuses\tlaptop (esc)
  =======
  alice\tuses\tlaptop (esc)
  >>>>>>> left
  carol\towns\tlaptop (esc)
  $ vetkar lint | head -n 2
  error: entities/laptop.md: bad front-matter line: <<<<<<< HEAD
  error: relations.tsv: malformed line 2: <<<<<<< HEAD
  $ git merge --abort

git-setup outside a git work tree writes nothing:

  $ vetkar --dir ../elsewhere init > /dev/null && vetkar --dir ../elsewhere git-setup
  vetkar: error: not inside a git work tree: ../elsewhere (run git init first)
  [1]
  $ ls -A ../elsewhere
  entities
  relations.tsv
  schema.md

In a work tree, lines of the user's own in either file stay, and an older
vetkar line for one of the same paths gives way:

  $ git init -q ../elsewhere
  $ printf '*.png binary\n/relations.tsv merge=vetkar-relations -text\n' > ../elsewhere/.gitattributes
  $ printf 'scratch/' > ../elsewhere/.gitignore
  $ vetkar --dir ../elsewhere git-setup | head -n 2
  .gitattributes: written
  .gitignore: written
  $ cat ../elsewhere/.gitattributes ../elsewhere/.gitignore
  *.png binary
  /relations.tsv merge=vetkar-relations
  /entities/*.md merge=vetkar-entity whitespace=-blank-at-eol
  scratch/
  *.tmp
  *.old

Inside one it writes the attributes and the ignore file and registers the
drivers with the path of this vetkar; again, it changes nothing.

  $ vetkar git-setup | sed "s|$VETKAR|VETKAR|"
  .gitattributes: written
  .gitignore: written
  merge.vetkar-relations.driver: 'VETKAR' merge-driver relations %O %A %B %P
  merge.vetkar-entity.driver: 'VETKAR' merge-driver entity %O %A %B %P
  $ cat mem/.gitattributes mem/.gitignore
  /relations.tsv merge=vetkar-relations
  /entities/*.md merge=vetkar-entity whitespace=-blank-at-eol
  *.tmp
  *.old
  $ git config merge.vetkar-entity.driver | sed "s|$VETKAR|VETKAR|"
  'VETKAR' merge-driver entity %O %A %B %P
  $ cp mem/.gitattributes attributes.before
  $ vetkar git-setup | head -n 2
  .gitattributes: up to date
  .gitignore: up to date
  $ cmp attributes.before mem/.gitattributes && rm attributes.before
  $ git add mem && git commit -qm "merge the memory with vetkar"

With the drivers the same merge is clean: both relations are in, both
aliases, and the new label.

  $ git merge --no-edit left | sort
   2 files changed, 3 insertions(+), 2 deletions(-)
   mem/entities/laptop.md | 4 ++--
   mem/relations.tsv      | 1 +
  Auto-merging mem/entities/laptop.md
  Auto-merging mem/relations.tsv
  Merge made by the 'ort' strategy.
  merged mem/entities/laptop.md
  merged mem/relations.tsv
  $ cat mem/relations.tsv
  alice\towns\tlaptop (esc)
  alice\tuses\tlaptop (esc)
  bob\tuses\tlaptop (esc)
  carol\towns\tlaptop (esc)
  $ sed -n 4,5p mem/entities/laptop.md
  label: Work laptop
  aliases: notebook, lappy
  $ vetkar lint
  0 errors, 0 warnings

The "aliases: " line of an entity without aliases (bob's, carol's) ends in
a space, and git diff --check lets it be:

  $ git diff --check "$(git hash-object -t tree /dev/null)" HEAD && echo clean
  clean

Notes changed differently on both branches are a real conflict: both lines
stand between conflict markers, lint names them, and writing commands
refuse until one is kept.

  $ git checkout -q -b mine && vetkar link alice uses laptop daily > /dev/null && git commit -qam mine
  $ git checkout -q -b yours right && vetkar link alice uses laptop weekends > /dev/null && git commit -qam yours
  $ git merge --no-edit mine > merge.out; echo $?; sort merge.out && rm merge.out
  1
  Auto-merging mem/relations.tsv
  Automatic merge failed; fix conflicts and then commit the result.
  CONFLICT (content): Merge conflict in mem/relations.tsv
  merged mem/relations.tsv with conflicts
  $ cat mem/relations.tsv
  alice\towns\tlaptop (esc)
  <<<<<<< ours
  alice\tuses\tlaptop\tweekends (esc)
  =======
  alice\tuses\tlaptop\tdaily (esc)
  >>>>>>> theirs
  bob\tuses\tlaptop (esc)
  carol\towns\tlaptop (esc)
  $ vetkar lint | grep -c malformed
  3
  $ vetkar link bob owns laptop
  vetkar: error: relations.tsv has malformed lines (run lint): line 2: <<<<<<< ours
  [1]
  $ sed -i '/^[<=>]\{7\}/d; /daily/d' mem/relations.tsv
  $ vetkar lint && git commit -qam "weekends it is"
  0 errors, 0 warnings
