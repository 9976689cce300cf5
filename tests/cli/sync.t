sync shares a memory between machines through a git remote: it commits the
data directory, merges what the others pushed and pushes. Here two clones of
one bare repository stand for two machines.

Under wine the Windows vetkar would be registered as the driver of a Linux
git, which cannot start it; the transcript is left out there.

  $ [ -z "${VETKAR_EMULATOR:-}" ] || exit 80
  $ . "$TESTDIR/setup.sh"
  $ export HOME=$PWD/home GIT_CONFIG_NOSYSTEM=1 VETKAR_DIR=mem LC_ALL=C
  $ export GIT_AUTHOR_NAME=A GIT_AUTHOR_EMAIL=a@example.com
  $ export GIT_COMMITTER_NAME=A GIT_COMMITTER_EMAIL=a@example.com
  $ mkdir home && git init -q --bare -b main hub.git

sync needs a git work tree, and a branch with an upstream:

  $ vetkar --dir loose init > /dev/null && vetkar --dir loose sync
  vetkar: error: not inside a git work tree: loose (run git init, then vetkar git-setup)
  [1]
  $ git clone -q hub.git laptop 2> /dev/null && cd laptop
  $ vetkar init > /dev/null && vetkar git-setup > /dev/null
  $ vetkar new alice person > /dev/null
  $ git checkout -q -b local && vetkar sync
  vetkar: error: branch local has no upstream to sync with: set one with git push -u <remote> local, or git branch --set-upstream-to=<remote>/<branch>
  [1]
  $ git checkout -q main 2> /dev/null || git checkout -q -b main
  $ git log --oneline 2> /dev/null | wc -l
  0
  $ vetkar sync --message
  vetkar: error: usage: vetkar sync [--message <text>]
  [1]

The first sync on a branch the remote does not have yet commits, finds
nothing to merge, and pushes; unrelated files of the work tree stay out of
the commit.

  $ git config branch.main.remote origin && git config branch.main.merge refs/heads/main
  $ echo draft > notes.txt
  $ VETKAR_MACHINE="Lap Top" vetkar sync
  committed: vetkar sync: lap-top
  pushed to origin/main
  $ git status --porcelain
  ?? notes.txt
  $ git log --format=%s
  vetkar sync: lap-top
  $ cd ..

The second machine clones, sets up its drivers (git config does not travel
with a clone) and takes part.

  $ git clone -q hub.git desktop && cd desktop && vetkar git-setup > /dev/null
  $ export VETKAR_MACHINE=desktop
  $ vetkar sync
  nothing to commit
  origin/main is up to date
  $ vetkar new bob person > /dev/null && vetkar link bob relates-to alice > /dev/null
  $ cd ../laptop && vetkar new carol person > /dev/null && vetkar link alice relates-to carol > /dev/null
  $ vetkar sync --message "carol joins"
  committed: carol joins
  pushed to origin/main
  $ cd ../desktop && vetkar sync
  committed: vetkar sync: desktop
  merged origin/main
  pushed to origin/main
  $ cat mem/relations.tsv
  alice\trelates-to\tbob (esc)
  alice\trelates-to\tcarol (esc)
  $ cd ../laptop && vetkar sync && cmp mem/relations.tsv ../desktop/mem/relations.tsv
  nothing to commit
  merged origin/main
  origin/main is up to date

A conflict the drivers cannot resolve (one label changed two ways) aborts the
merge and keeps the local commit: the directory is as it was, and sync names
the file and exits 1. Settled on one side, the next sync goes through.

  $ vetkar label carol Carol L > /dev/null && vetkar sync > /dev/null
  $ cd ../desktop && vetkar label carol Carol D > /dev/null
  $ vetkar sync --message "carol, as desktop knows her"
  vetkar: error: cannot merge origin/main: the merge drivers cannot resolve mem/entities/carol.md (merge aborted, the local commit is kept; merge by hand with git pull)
  [1]
  $ git status --porcelain && sed -n 4p mem/entities/carol.md && git log -1 --format=%s
  label: Carol D
  carol, as desktop knows her
  $ ls mem/entities
  alice.md
  bob.md
  carol.md

Merged by hand, the conflict shows in the file, and sync refuses to share
conflict markers.

  $ git pull -q --no-rebase --no-edit > /dev/null 2>&1
  [1]
  $ sed -n 4,8p mem/entities/carol.md
  <<<<<<< ours
  label: Carol D
  =======
  label: Carol L
  >>>>>>> theirs
  $ vetkar sync
  vetkar: error: the repository is in the middle of a merge: finish or abort it first
  [1]
  $ git commit -qam "left as it is"
  $ vetkar sync
  vetkar: error: conflict markers in entities/carol.md: resolve them first
  [1]
  $ sed -i '4d; 5d; 6d; 8d' mem/entities/carol.md && sed -n 4p mem/entities/carol.md
  label: Carol L
  $ vetkar sync
  committed: vetkar sync: desktop
  pushed to origin/main
