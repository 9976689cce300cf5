A disk that fills up while vetkar writes: the write fails with the file's
name, the old content stays and no temporary file is left. A small tmpfs
plays the disk. Under wine the files are opened by the wine server, which
would not see a mount made in a mount namespace of the test's own, so the
tmpfs is mounted where everyone sees it and unmounted when the test ends;
this needs root, and elsewhere the test is skipped.

  $ . "$TESTDIR/setup.sh"
  $ mkdir disk
  $ { [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=512k tmpfs disk; } 2>/dev/null || exit 80
  $ trap 'umount -l disk' EXIT
  $ snap() { (cd disk/mem && find . | sort && find . -type f | sort | xargs md5sum); }
  $ vetkar --dir disk/mem init > /dev/null
  $ vetkar --dir disk/mem new a concept > /dev/null
  $ vetkar --dir disk/mem new b concept > /dev/null
  $ for i in $(seq 1 8000); do printf 'a\tuses\tpad-%05d\n' $i; done >> disk/mem/relations.tsv
  $ cat /dev/zero > disk/filler 2> /dev/null
  [1]
  $ snap > before

  $ vetkar --dir disk/mem link a b
  vetkar: error: disk/mem/relations.tsv.tmp: No space left on device
  [1]
  $ vetkar --dir disk/mem label a A
  vetkar: error: disk/mem/entities/a.md.tmp: No space left on device
  [1]
  $ vetkar --dir disk/mem new c concept
  vetkar: error: disk/mem/entities/c.md.tmp: No space left on device
  [1]
  $ vetkar --dir disk/mem rel a | tail -1
  a uses pad-08000
  $ snap | cmp - before && echo unchanged
  unchanged

With room again, the same write goes through.

  $ rm disk/filler
  $ vetkar --dir disk/mem link a b
  linked a relates-to b
  $ grep -c . disk/mem/relations.tsv
  8001
