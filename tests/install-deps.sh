#!/usr/bin/env bash
# Installs the Debian packages that building and testing vetkar need, when
# they are missing. Safe to run again: it does nothing when all are there.
# Names given as arguments are installed too (steps that need more than the
# common build, such as the fuzzer, name theirs).
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev python3-cram git nlohmann-json3-dev)
# Manual pages, the shell completions and their tests, the Debian package
# and its checker.
packages+=(scdoc pkg-config bash-completion zsh fish man-db dpkg-dev file lintian strace)
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
# The MCP end-to-end test needs Node.js and npm; a machine may have them from
# elsewhere than Debian's packages.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]} == 0)); then exit 0; fi

echo "installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
