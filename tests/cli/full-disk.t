A disk that fills up while vetkar writes: the write fails with the file's
name, the old content stays and no temporary file is left. A small tmpfs
plays the disk, mounted in a mount namespace of its own, so this needs
root and unshare(1); elsewhere the test is skipped.

  $ . "$TESTDIR/setup.sh"
  $ { [ "$(id -u)" = 0 ] && unshare -m true; } 2>/dev/null || exit 80
  $ mkdir disk
  $ cat > session.sh <<'SCRIPT'
  > set -u
  > mount -t tmpfs -o size=512k tmpfs disk
  > vetkar() { "$VETKAR" "$@"; }
  > snap() { (cd disk/mem && find . -printf '%y %p\n' | sort &&
  >           find . -type f | sort | xargs md5sum); }
  > vetkar --dir disk/mem init > /dev/null
  > vetkar --dir disk/mem new a concept > /dev/null
  > vetkar --dir disk/mem new b concept > /dev/null
  > for i in $(seq 1 8000); do printf 'a\tuses\tpad-%05d\n' $i; done >> disk/mem/relations.tsv
  > cat /dev/zero > disk/filler 2> /dev/null
  > snap > before
  > vetkar --dir disk/mem link a b; echo "status $?"
  > vetkar --dir disk/mem label a A; echo "status $?"
  > vetkar --dir disk/mem rel a | tail -1
  > snap | cmp - before && echo unchanged
  > rm disk/filler
  > vetkar --dir disk/mem link a b
  > grep -c . disk/mem/relations.tsv
  > SCRIPT
  $ unshare -m bash session.sh
  vetkar: error: disk/mem/relations.tsv.tmp: No space left on device
  status 1
  vetkar: error: disk/mem/entities/a.md.tmp: No space left on device
  status 1
  a uses pad-08000
  unchanged
  linked a relates-to b
  8001
