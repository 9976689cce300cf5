#!/usr/bin/env bash
# Builds vetkar and its tests with ThreadSanitizer in build-tsan and runs
# what starts threads: the unit tests of the atom table, the worker pool,
# the pieces, the entity map, loading, the relations file, file changes,
# lint and the queries; then the command transcripts and the stress tests
# once for each thread count in THREAD_COUNTS (VETKAR_THREADS).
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

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVETKAR_TSAN=ON -DVETKAR_BUILD_TESTS=ON -DVETKAR_BUILD_MCP=ON >/dev/null
cmake --build build-tsan -j "$jobs"

rm -rf "$reports"
mkdir -p "$reports"
export TSAN_OPTIONS="log_path=$reports/tsan:exitcode=86:halt_on_error=0:second_deadlock_stack=1"
if [ -f tests/tsan.supp ]; then
  TSAN_OPTIONS="$TSAN_OPTIONS:suppressions=$PWD/tests/tsan.supp"
fi

# The suites whose code runs on several threads. Left out: the three tests
# that compare lint --suggest, lint --clean and path with their slow passes
# on thousands of small random graphs, one at a time and too small to be
# shared out (the pool runs them on the calling thread); under the sanitizer
# they take many minutes, and the other tests of those suites run the same
# code on stores large enough for every thread.
suites='Atom*:WorkerPool*:Chunks*:EntityMap*:ParallelLoadTest*:RelationsFile*'
suites+=':FileChangeTest*:Acyclic*:CleanTest*:EntityIndex*:LintRunTest*'
suites+=':LintReport*:Suggest*:Find*:List*:Path*'
slow='Suggest.AgreesWithTheSlowPassesOnRandomGraphs'
slow+=':CleanTest.AgreesWithTheSlowPassesOnRandomGraphs'
slow+=':Path.AgreesWithTheSlowSearchOnRandomGraphs'
failed=0
# The tests pick their own thread counts (2, 5, 16 and the shared pool's);
# 8 gives the shared pool more threads than a small machine has cores.
echo "== unit tests, VETKAR_THREADS=8"
VETKAR_THREADS=8 build-tsan/vetkar_tests --gtest_filter="$suites-$slow" \
  --gtest_brief=1 || failed=1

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
