# Sourced by every transcript: runs the build under test through VETKAR and
# VETKAR_MCP (optionally VETKAR_EMULATOR, e.g. wine) and starts from a clean
# environment, so that no outer data dir, person or machine leaks in.
unset VETKAR_DIR MEMORY_PERSON VETKAR_MACHINE
vetkar() {
  if [ -n "${VETKAR_EMULATOR:-}" ]; then
    # wine turns arguments, environment and file names into UTF-16 through
    # the locale's character set; only a UTF-8 one keeps non-ASCII bytes.
    LC_ALL=C.UTF-8 "$VETKAR_EMULATOR" "$VETKAR" "$@"
  else
    "$VETKAR" "$@"
  fi
}
vetkar-mcp() {
  if [ -n "${VETKAR_EMULATOR:-}" ]; then
    LC_ALL=C.UTF-8 "$VETKAR_EMULATOR" "$VETKAR_MCP" "$@"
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
