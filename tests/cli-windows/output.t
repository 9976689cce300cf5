The Windows build writes its streams in binary: a line break is a single
line feed, as on every other system, and no carriage return ever appears.

  $ . "$TESTDIR/setup.sh"

  $ vetkar --help > help.txt
  $ wc -l < help.txt
  38
  $ tr -dc '\r' < help.txt | wc -c
  0
  $ tail -c 2 help.txt | od -An -c
    \n  \n

Errors on standard error too.

  $ vetkar init 2> error.txt
  [1]
  $ tail -c 4 error.txt | od -An -c
     D   I   R  \n
  $ vetkar --dir mem init > out.txt
  $ vetkar --dir mem frobnicate 2>> error.txt
  [1]
  $ cat out.txt error.txt
  initialized mem
  vetkar: error: no data dir: pass --dir <path> or set VETKAR_DIR
  vetkar: error: unknown command: frobnicate (try --help)
  $ cat out.txt error.txt | tr -dc '\r' | wc -c
  0

The files it writes have line feeds only.

  $ tr -dc '\r' < mem/schema.md | wc -c
  0
