#!/usr/bin/env bash
# Builds vetkar and runs every test: the unit tests and the command
# transcripts, all registered with CTest; then the same for the Windows
# build under wine (tests/windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash tests/install-deps.sh
jobs=$(nproc)

# The MCP end-to-end test runs the SDK client from the lock file.
(cd tests/mcp && npm ci --no-audit --no-fund --loglevel=error)

# Tests and vetkar-mcp are asked for by name, so a build directory that the
# Quick start configured without them still runs everything. The test builds
# compile their sources eight to a unit: on two cores compiling was most of
# the run, and this halves it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVETKAR_BUILD_TESTS=ON -DVETKAR_BUILD_MCP=ON -DCMAKE_UNITY_BUILD=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
bash tests/sanitize.sh
# Each fuzz target for a bounded time (FUZZ_SECONDS apiece).
FUZZ_SECONDS=${FUZZ_SECONDS:-20} bash tests/fuzz/run.sh
# The same tests against the Windows build, under wine.
bash tests/windows.sh
