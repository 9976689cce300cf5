Every run locks the data directory itself (no lock file appears): commands
that may write take the lock exclusively, the others share it. flock(1)
stands in for another vetkar process here. `hold MODE DIR` takes the lock
on a descriptor of DIR and keeps it until `release` kills the holder.

  $ . "$TESTDIR/setup.sh"
  $ hold() {
  >   rm -f held
  >   (flock "$1" 9 && touch held && exec sleep 60) 9< "$2" &
  >   holder=$!
  >   while [ ! -e held ]; do sleep 0.01; done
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

  $ hold -s mem
  $ vetkar --dir mem rel a
  a uses b
  $ release $holder

A waiting command goes on as soon as the holder lets go.

  $ hold -x mem
  $ (sleep 1; kill $holder) &
  $ started=$(date +%s%N)
  $ vetkar --dir mem link b a
  linked a relates-to b
  $ [ "$(elapsed)" -ge 900 ] && echo waited
  waited
  $ wait

After 10 seconds without the lock a command gives up and changes nothing:
a reader while a writer holds the lock; link, lint --clean and init (all
writers) while a reader holds it. They wait side by side, to keep the test
short.

  $ cp -R mem other
  $ rm other/schema.md
  $ find mem other -type f | sort | xargs md5sum > before
  $ hold -x mem
  $ exclusive=$holder
  $ hold -s other
  $ shared=$holder
  $ started=$(date +%s%N)
  $ run() { vetkar "$@" > /dev/null 2>> err; echo "$* [$?]" >> statuses; }
  $ run --dir mem rel a & r1=$!; run --dir other link a b & r2=$!
  $ run --dir other lint --clean & r3=$!; run --dir other init & r4=$!
  $ wait $r1 $r2 $r3 $r4
  $ sort statuses
  --dir mem rel a [1]
  --dir other init [1]
  --dir other link a b [1]
  --dir other lint --clean [1]
  $ sort err
  vetkar: error: data dir is locked by another vetkar process: mem
  vetkar: error: data dir is locked by another vetkar process: other
  vetkar: error: data dir is locked by another vetkar process: other
  vetkar: error: data dir is locked by another vetkar process: other
  $ waited=$(elapsed)
  $ [ "$waited" -ge 10000 ] && [ "$waited" -lt 12000 ] && echo "waited 10 s"
  waited 10 s
  $ release $exclusive; release $shared
  $ md5sum --quiet -c before
  $ ls other
  entities
  relations.tsv
  $ find . -name '*.tmp'

With the lock free again, the same commands go ahead.

  $ vetkar --dir mem rel a
  a relates-to b
  a uses b
  $ vetkar --dir other init
  initialized other
  $ vetkar --dir other link a b
  linked a relates-to b
