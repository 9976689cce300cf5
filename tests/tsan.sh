#!/usr/bin/env bash
# Builds vetkar and its tests with ThreadSanitizer in build-tsan and runs
# the whole suite under it: the unit tests and the other tests once, then
# the command transcripts and the stress tests once for each thread count
# in THREAD_COUNTS (VETKAR_THREADS).
#
# Every report, from the tests or from any vetkar they start, is written to
# a file of its own in build-tsan/reports, and any such file fails the run
# whatever the test made of its program's status (the crash test kills its
# writers, and some tests only look at what a command printed).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
counts=${THREAD_COUNTS:-1 2 8 16}
reports=$PWD/build-tsan/reports

# The MCP end-to-end test runs the SDK client from the lock file.
(cd tests/mcp && npm ci --no-audit --no-fund --loglevel=error)

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVETKAR_TSAN=ON -DVETKAR_BUILD_TESTS=ON -DVETKAR_BUILD_MCP=ON >/dev/null
cmake --build build-tsan -j "$jobs"

rm -rf "$reports"
mkdir -p "$reports"
# atexit_sleep_ms=0: by default a program that still has threads when it
# exits sleeps a second first, for them to meet whatever exit tears down.
# Every vetkar run on more than one thread has them, the shared pool's,
# which is never freed and whose threads only wait for work by then: the
# second would find nothing, and it is more than most commands take under
# the sanitizer (the crash test ran out of its five minutes at 60 of its
# 100 kills).
export TSAN_OPTIONS="log_path=$reports/tsan:exitcode=86:halt_on_error=0:second_deadlock_stack=1:atexit_sleep_ms=0"
if [ -f tests/tsan.supp ]; then
  TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$PWD/tests/tsan.supp"
fi

failed=0
# The unit tests pick their own thread counts (2, 5, 16 and the shared
# pool's); 8 gives the shared pool more threads than a small machine has
# cores.
echo "== unit tests and the others, VETKAR_THREADS=8"
VETKAR_THREADS=8 ctest --test-dir build-tsan --output-on-failure \
  -j "$jobs" -E '^(cli|stress)\.' || failed=1

for threads in $counts; do
  echo "== transcripts and stress tests, VETKAR_THREADS=$threads"
  VETKAR_THREADS=$threads ctest --test-dir build-tsan --output-on-failure \
    -j "$jobs" -R '^(cli|stress)\.' || failed=1
done

if compgen -G "$reports/tsan*" >/dev/null; then
  echo "ThreadSanitizer reports:" >&2
  for report in "$reports"/tsan*; do
    echo "--- $report" >&2
    cat "$report" >&2
  done
  failed=1
fi
exit "$failed"
