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
  $ ls -A mem
  entities
  relations.tsv
  schema.md

Readers share the lock: one holder does not stop another reader.

  $ hold -s mem
  $ vetkar --dir mem frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]
  $ release $holder

A waiting command goes on as soon as the holder lets go.

  $ hold -x mem
  $ (sleep 1; kill $holder) &
  $ started=$(date +%s%N)
  $ vetkar --dir mem frobnicate
  vetkar: error: unknown command: frobnicate (try --help)
  [1]
  $ [ "$(elapsed)" -ge 900 ] && echo waited
  waited
  $ wait

After 10 seconds without the lock a command gives up and changes nothing:
a reader while a writer holds it, and init (a writer) while a reader holds
it. Both wait at the same time, to keep the test short.

  $ cp -R mem other
  $ rm other/schema.md
  $ find mem other -type f | sort | xargs md5sum > before
  $ hold -x mem
  $ exclusive=$holder
  $ hold -s other
  $ shared=$holder
  $ started=$(date +%s%N)
  $ vetkar --dir mem frobnicate 2> reader.err &
  $ reader=$!
  $ vetkar --dir other init 2> init.err &
  $ init=$!
  $ wait $reader; echo "reader: $?"; wait $init; echo "init: $?"
  reader: 1
  init: 1
  $ cat reader.err init.err
  vetkar: error: data dir is locked by another vetkar process: mem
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

With the lock free again, init goes ahead.

  $ vetkar --dir other init
  initialized other
