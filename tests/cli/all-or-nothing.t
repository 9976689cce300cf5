Commands that change several files (merge: two entities and relations.tsv;
rm --cascade and lint --clean: relations.tsv and deletions) change all of
them or none. A full disk stops them while they write the new texts, and a
rename the file system refuses stops them while they put them in place:
either way the data directory is byte for byte as it was. A small tmpfs
plays the disk, mounted in a mount namespace of its own, and chattr +i
makes a file that no rename may replace or remove (the system's words for
that differ: wine says "Permission denied"); this needs root, unshare(1)
and chattr(1), elsewhere the test is skipped.

  $ . "$TESTDIR/setup.sh"
  $ { [ "$(id -u)" = 0 ] && unshare -m true && command -v chattr; } > /dev/null 2>&1 || exit 80
  $ mkdir disk
  $ cat > session.sh <<'SCRIPT'
  > set -u
  > . "$TESTDIR/setup.sh"
  > own_emulator_server
  > mount -t tmpfs -o size=1m tmpfs disk
  > try() {  # try <command...>: runs it, then says whether mem is unchanged
  >   snapshot disk/mem > before
  >   vetkar --dir disk/mem "$@"; echo "status $?"
  >   snapshot disk/mem | cmp -s - before && echo unchanged
  > }
  > vetkar --dir disk/mem init > /dev/null
  > for id in a b c t1 t2; do vetkar --dir disk/mem new $id concept > /dev/null; done
  > vetkar --dir disk/mem link b part-of a > /dev/null
  > vetkar --dir disk/mem link b relates-to a > /dev/null
  > vetkar --dir disk/mem merge t1 c > /dev/null
  > vetkar --dir disk/mem merge t2 c > /dev/null
  > for i in $(seq 1 8000); do printf 'c\tuses\tpad-%05d\n' $i; done >> disk/mem/relations.tsv
  > echo "== a disk with room for an entity file, not for relations.tsv"
  > head -c 16384 /dev/zero > disk/room
  > cat /dev/zero > disk/filler 2> /dev/null
  > rm disk/room
  > try merge a b
  > try rm b --cascade
  > try lint --clean
  > rm disk/filler
  > echo "== a file no rename may replace or remove"
  > chattr +i disk/mem/relations.tsv
  > try merge a b
  > chattr -i disk/mem/relations.tsv
  > chattr +i disk/mem/entities/b.md
  > try rm b --cascade
  > chattr -i disk/mem/entities/b.md
  > chattr +i disk/mem/entities/t2.md
  > try lint --clean
  > chattr -i disk/mem/entities/t2.md
  > echo "== with nothing in the way"
  > vetkar --dir disk/mem lint --clean | head -3
  > vetkar --dir disk/mem merge a b
  > ls disk/mem disk/mem/entities
  > SCRIPT
  $ TESTDIR="$TESTDIR" unshare -m bash session.sh
  == a disk with room for an entity file, not for relations.tsv
  vetkar: error: disk/mem/relations.tsv.tmp: No space left on device
  status 1
  unchanged
  vetkar: error: disk/mem/relations.tsv.tmp: No space left on device
  status 1
  unchanged
  vetkar: error: disk/mem/relations.tsv.tmp: No space left on device
  status 1
  unchanged
  == a file no rename may replace or remove
  vetkar: error: disk/mem/relations.tsv: (Operation not permitted|Permission denied) (re)
  status 1
  unchanged
  vetkar: error: disk/mem/entities/b.md: (Operation not permitted|Permission denied) (re)
  status 1
  unchanged
  vetkar: error: disk/mem/entities/t2.md: (Operation not permitted|Permission denied) (re)
  status 1
  unchanged
  == with nothing in the way
  removed relation a relates-to b (pair already linked by a typed verb)
  removed tombstone entities/t1.md (merged into c, unreferenced)
  removed tombstone entities/t2.md (merged into c, unreferenced)
  merged a into b
  disk/mem:
  entities
  relations.tsv
  schema.md
  
  disk/mem/entities:
  a.md
  b.md
  c.md
