Read-only and unreadable files and directories. Permissions bind only an
unprivileged user, so when the tests run as root the tool runs as nobody,
from a copy in a scratch folder of nobody's own. Windows guards files in
other ways: tests/cli-windows/permissions.t.

  $ . "$TESTDIR/setup.sh"
  $ work=$(mktemp -d /tmp/vetkar-permissions.XXXXXX)
  $ chmod 755 "$work"
  $ cp "$VETKAR" "$work/vetkar"
  $ if [ "$(id -u)" = 0 ]; then chown 65534:65534 "$work"; fi
  $ as_user() {
  >   if [ "$(id -u)" = 0 ]; then
  >     setpriv --reuid=65534 --regid=65534 --clear-groups -- "$work/vetkar" "$@"
  >   else
  >     "$work/vetkar" "$@"
  >   fi
  > }
  $ cd "$work"
  $ as_user --dir mem init
  initialized mem
  $ as_user --dir mem new a concept
  created a (concept)
  $ as_user --dir mem new b concept
  created b (concept)
  $ as_user --dir mem link a b
  linked a relates-to b
  $ snap() {
  >   (cd mem && find . -printf '%y %m %p\n' | sort &&
  >    find . -type f | sort | xargs -r md5sum)
  > }

In a read-only data directory everything reads, and every write stops
before it changes anything.

  $ chmod 555 mem mem/entities
  $ snap > before
  $ as_user --dir mem rel a
  a relates-to b
  $ as_user --dir mem lint
  0 errors, 0 warnings
  $ as_user --dir mem link a uses b
  vetkar: error: mem/relations.tsv.tmp: Permission denied
  [1]
  $ as_user --dir mem label a A
  vetkar: error: mem/entities/a.md.tmp: Permission denied
  [1]
  $ as_user --dir mem new c concept
  vetkar: error: mem/entities/c.md.tmp: Permission denied
  [1]
  $ as_user --dir mem rm b --cascade
  vetkar: error: mem/relations.tsv.tmp: Permission denied
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
  $ chmod 755 mem mem/entities

An unreadable entity file stops every command with its name; nothing is
read around it and nothing written.

  $ chmod 000 mem/entities/b.md
  $ snap > before
  $ as_user --dir mem rel a
  vetkar: error: mem/entities/b.md: Permission denied
  [1]
  $ as_user --dir mem lint --clean
  vetkar: error: mem/entities/b.md: Permission denied
  [1]
  $ snap | cmp - before && echo unchanged
  unchanged
  $ chmod 644 mem/entities/b.md

A data directory that cannot be listed cannot be locked either.

  $ chmod 311 mem
  $ as_user --dir mem rel a
  vetkar: error: mem: Permission denied
  [1]
  $ chmod 755 mem

In a writable directory a read-only file is replaced like any other (the
directory's permissions decide, as for an editor's save), and rm removes
one.

  $ chmod 444 mem/entities/a.md mem/relations.tsv
  $ as_user --dir mem label a A
  label of a: A
  $ as_user --dir mem link a uses b
  linked a uses b
  $ grep label mem/entities/a.md
  label: A
  $ as_user --dir mem rm b --cascade
  removed relation a relates-to b
  removed relation a uses b
  removed entities/b.md

  $ cd "$TESTDIR" && rm -rf "$work"
