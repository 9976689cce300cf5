# Sourced by every transcript: runs the build under test through VETKAR and
# VETKAR_MCP (optionally VETKAR_EMULATOR, e.g. wine) and starts from a clean
# environment, so that no outer data dir, person or machine leaks in.
unset VETKAR_DIR MEMORY_PERSON VETKAR_MACHINE
# emulated <program> <args>: runs a Windows program through the emulator.
# cram gives every transcript a TMPDIR of its own, and wine keeps its
# server's socket under TMPDIR: under the transcript's TMPDIR a command found
# no server, started one of its own on the shared prefix, and that server
# quit as soon as its program did, so the next command could come in just as
# it went ("wine client error:0: recvmsg: Connection reset by peer") and two
# servers wrote one prefix. VETKAR_EMULATOR_TMPDIR names the TMPDIR of the
# one server the tests share (tests/windows.sh starts it). A program started
# in the background, whose process id is wanted, takes the same TMPDIR on its
# own command line.
emulated() {
  TMPDIR="${VETKAR_EMULATOR_TMPDIR:-$TMPDIR}" "$VETKAR_EMULATOR" "$@"
}
# own_emulator_server: for a script in a mount namespace of its own. wine's
# server opens files for its programs, and the shared one, outside the
# namespace, cannot see what is mounted inside: so the script gets a server
# of its own, under a TMPDIR of its own, that stays until the script ends.
own_emulator_server() {
  [ -n "${VETKAR_EMULATOR:-}" ] || return 0
  export VETKAR_EMULATOR_TMPDIR="$PWD/emulator-tmp"
  mkdir -p "$VETKAR_EMULATOR_TMPDIR"
  TMPDIR="$VETKAR_EMULATOR_TMPDIR" "${VETKAR_WINESERVER:-wineserver}" -p
  trap 'TMPDIR="$VETKAR_EMULATOR_TMPDIR" "${VETKAR_WINESERVER:-wineserver}" -k' EXIT
}
vetkar() {
  if [ -n "${VETKAR_EMULATOR:-}" ]; then
    # wine turns arguments, environment and file names into UTF-16 through
    # the locale's character set; only a UTF-8 one keeps non-ASCII bytes.
    LC_ALL=C.UTF-8 emulated "$VETKAR" "$@"
  else
    "$VETKAR" "$@"
  fi
}
vetkar-mcp() {
  if [ -n "${VETKAR_EMULATOR:-}" ]; then
    LC_ALL=C.UTF-8 emulated "$VETKAR_MCP" "$@"
  else
    "$VETKAR_MCP" "$@"
  fi
}
# snapshot <dir>: every entry under dir with its kind and link target, then
# every file's checksum, so that "the directory is unchanged" is one cmp.
snapshot() {
  (cd "$1" && find . -printf '%y %p %l\n' | LC_ALL=C sort &&
   find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r md5sum)
}
