The Debian package as a user has it once it is installed: each shell,
started with its default configuration, finds vetkar's completion by itself
and completes command words, entity ids and verbs. The package is laid over
/usr with an overlay mount in a mount namespace of the command's own, so the
system stays as it is and tests running beside this one see nothing of it.
That needs root and overlay mounts; elsewhere the test is skipped.

  $ . "$TESTDIR/../cli/setup.sh"
  $ export HOME=$PWD/home LC_ALL=C
  $ mkdir home
  $ cpack -G DEB --config "$VETKAR_BUILD_DIR/CPackConfig.cmake" -B "$PWD/pkg" > cpack.log 2>&1 || cat cpack.log
  $ dpkg-deb -x pkg/vetkar_*.deb root
  $ installed() {
  >   unshare -m sh -c 'mount -t overlay overlay -o "lowerdir=$0/usr:/usr" /usr && exec "$@"' "$PWD/root" "$@"
  > }
  $ { [ "$(id -u)" = 0 ] && installed true; } 2>/dev/null || exit 80

The installed vetkar is the package's, and a memory to complete from:

  $ installed sh -c 'command -v vetkar && cmp /usr/bin/vetkar root/usr/bin/vetkar'
  /usr/bin/vetkar
  $ vetkar --dir mem init
  initialized mem
  $ for id in alice alex bob; do
  >   printf -- '---\nid: %s\ntype: person\n---\n' "$id" > "mem/entities/$id.md"
  > done

zsh reads the system's start-up files and a .zshrc that starts the completion
system, as zsh's suggested .zshrc for a new user does; its fpath is the one
Debian's zsh is built with.

  $ installed zsh -f "$TESTDIR/zsh-complete.zsh" - 'vetkar l' 'vetkar --dir mem rel a' 'vetkar --dir mem who o'
  == [vetkar l]
  label
  link
  lint
  list
  == [vetkar --dir mem rel a]
  alex
  alice
  == [vetkar --dir mem who o]
  owned-by
  owns

bash runs interactively with the .bashrc that Debian gives a new user, which
loads bash-completion; bash-completion loads vetkar's completion the first
time vetkar is completed, as Tab would.

  $ cp /etc/skel/.bashrc home/.bashrc
  $ cat > bcomp.sh <<'EOF'
  > bcomp() {
  >   COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
  >   COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
  >   if ! complete -p vetkar > /dev/null 2>&1; then
  >     local loader=$(complete -p -D | sed -n 's/^complete -F \([^ ]*\) -D$/\1/p')
  >     "$loader" vetkar "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  >   fi
  >   local function=$(complete -p vetkar | sed -n 's/^complete -F \([^ ]*\) vetkar$/\1/p')
  >   "$function" vetkar "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  >   printf '%s\n' "${COMPREPLY[@]}" | sort
  > }
  > EOF
  $ shell() {
  >   installed bash -i -c ". ./bcomp.sh; $1" < /dev/null 2>&1 |
  >     grep -v -e 'cannot set terminal process group' -e 'no job control in this shell'
  > }
  $ shell 'bcomp vetkar l; bcomp vetkar --dir mem rel a; bcomp vetkar --dir mem who o'
  label
  link
  lint
  list
  alex
  alice
  owned-by
  owns

fish, with no configuration of its own, looks in its vendor directory:

  $ installed fish -c 'complete -C "vetkar l"; complete -C "vetkar --dir mem rel a"; complete -C "vetkar --dir mem who o"'
  label
  link
  lint
  list
  alex
  alice
  owned-by
  owns
