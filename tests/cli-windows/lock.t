Every run locks the data directory (no lock file appears): commands that
may write take the lock exclusively, the others share it. On Windows the
lock belongs to the directory itself, whatever the path that names it, and
the system lets go of it when its holder dies. The platform tests' child
stands in for another vetkar process: `hold MODE DIR` has it take the lock
and keep it until `release` kills it.

  $ . "$TESTDIR/setup.sh"
  $ hold() {
  >   rm -f held
  >   TMPDIR="${VETKAR_EMULATOR_TMPDIR:-$TMPDIR}" "$VETKAR_EMULATOR" "$VETKAR_TEST_CHILD" hold "$1" "$2" > held &
  >   holder=$!
  >   while [ ! -s held ]; do sleep 0.01; done
  > }
  $ release() { kill "$1"; wait "$1" 2>/dev/null; true; }
  $ elapsed() { echo $(( ($(date +%s%N) - started) / 1000000 )); }

  $ vetkar --dir mem init
  initialized mem
  $ vetkar --dir mem new a concept
  created a (concept)
  $ vetkar --dir mem new b concept
  created b (concept)
  $ vetkar --dir mem link a uses b
  linked a uses b
  $ ls -A mem
  entities
  relations.tsv
  schema.md

Readers share the lock: one holder does not stop another reader.

  $ hold shared mem
  $ vetkar --dir mem rel a
  a uses b
  $ release $holder

A waiting command goes on as soon as the holder lets go, here by dying.

  $ hold exclusive 'mem\'
  $ (sleep 1; kill $holder) &
  $ started=$(date +%s%N)
  $ vetkar --dir mem link b a
  linked a relates-to b
  $ [ "$(elapsed)" -ge 900 ] && echo waited
  waited
  $ wait

After 10 seconds without the lock a command gives up and changes nothing:
a reader while a writer holds the lock, a writer while a reader holds it,
each naming the directory in another way than its holder.

  $ hold exclusive mem
  $ exclusive=$holder
  $ cp -R mem other
  $ hold shared "$PWD/other"
  $ shared=$holder
  $ find mem other -type f | sort | xargs md5sum > before
  $ started=$(date +%s%N)
  $ run() { vetkar "$@" > /dev/null 2>> err; echo "$* [$?]" >> statuses; }
  $ run --dir ./mem/ rel a & r1=$!; run --dir 'other\' link a b & r2=$!
  $ wait $r1 $r2
  $ sort statuses
  --dir ./mem/ rel a [1]
  --dir other\ link a b [1]
  $ sort err
  vetkar: error: data dir is locked by another vetkar process: ./mem/
  vetkar: error: data dir is locked by another vetkar process: other\
  $ waited=$(elapsed)
  $ [ "$waited" -ge 10000 ] && [ "$waited" -lt 13000 ] && echo "waited 10 s"
  waited 10 s
  $ release $exclusive; release $shared
  $ md5sum --quiet -c before
  $ find . -name '*.tmp'

With the lock free again, the same commands go ahead.

  $ vetkar --dir mem rel a
  a relates-to b
  a uses b
  $ vetkar --dir other link a b
  linked a relates-to b
