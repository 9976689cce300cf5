#!/usr/bin/env bash
# Cross-builds the Windows x86-64 vetkar.exe with mingw-w64, runs the unit
# tests and the transcripts against it under wine, and packs the release zip.
# Installs the cross compiler and wine with apt-get when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

exec 3>&1
step() {  # step <name> <command...>: runs and times one step
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "windows: $name took $((SECONDS - start)) s" >&3
}

apt_install() {
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}
# The preloader reserves wine's fixed addresses before anything else is
# mapped; without it, about one start in a thousand fails with "failed to map
# the shared user data".
packages=(g++-mingw-w64-x86-64-posix wine64 wine64-preloader cmake ninja-build libgtest-dev python3-cram)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  echo "installing: ${missing[*]}"
  step install apt_install "${missing[@]}"
fi

build=build-windows
jobs=$(nproc)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

# A prefix of our own inside the build directory, made without the Mono and
# Gecko installers (a console program needs neither) and without a word.
export WINEPREFIX="$PWD/$build/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

step configure cmake --preset windows -DCMAKE_UNITY_BUILD=ON >/dev/null
step build cmake --build --preset windows -j "$jobs"

mkdir -p "$WINEPREFIX"
# A new prefix goes on settling for many seconds after wineboot returns:
# services start, stop and start again, and now and then the server drops
# one of the tests' processes meanwhile ("wine client error: recvmsg:
# Connection reset by peer"). So a new prefix is made, and its server
# stopped, before the server that the tests use is started.
if [ ! -e "$WINEPREFIX/system.reg" ]; then
  step "wine prefix" "$wine" wineboot --init >/dev/null 2>&1 </dev/null
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w
fi

# One wine server for every test, instead of one start-up per program run;
# it saves the prefix's registry when it is stopped at the end. wine finds
# its server through TMPDIR, and cram gives each transcript a TMPDIR of its
# own: the transcripts run wine under this one (tests/cli/setup.sh), or each
# would start a short-lived server of its own on the same prefix.
export TMPDIR="${TMPDIR:-/tmp}"
export VETKAR_EMULATOR_TMPDIR="$TMPDIR" VETKAR_WINESERVER="$wineserver"
"$wineserver" -p || true  # status 2: it is running already
trap '"$wineserver" -k 2>/dev/null || true' EXIT
# This starts wine's background services now, away from the tests' pipes:
# started by the first test, they would hold its output pipe open and make
# it look hung.
step "wine start" "$wine" wineboot --init >/dev/null 2>&1 </dev/null

step "tests under wine" ctest --preset windows -j "$jobs"

(cd "$build" && step package cpack -G ZIP >/dev/null)
zip=$(ls "$build"/vetkar-*-windows-amd64.zip)
# The server is packed, and its README section kept, exactly when it is built.
mcp_built=0
[ -e "$build/vetkar-mcp.exe" ] && mcp_built=1
python3 - "$zip" "$mcp_built" <<'EOF'
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
members = {name.split("/", 1)[-1]: name for name in archive.namelist()}
names = set(members)
wanted = {"vetkar.exe", "README.txt", "LICENSE"}
if sys.argv[2] == "1":
    wanted.add("vetkar-mcp.exe")
missing = wanted - names
if missing:
    sys.exit(f"{sys.argv[1]} lacks {', '.join(sorted(missing))}")
readme = archive.read(members["README.txt"]).decode()
if ("vetkar-mcp.exe" in names) != ("vetkar-mcp.exe" in readme):
    sys.exit(f"{sys.argv[1]}: README.txt and the programs packed disagree about vetkar-mcp.exe")
print(f"windows: packed {sys.argv[1]}: {', '.join(sorted(n for n in names if n))}")
EOF
