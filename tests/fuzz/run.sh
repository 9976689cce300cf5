#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan on) in build-fuzz
# and runs each for a bounded time, FUZZ_SECONDS (default 30) apiece. Each
# target starts from its seed corpus and kept reproducers, and from what
# earlier runs found (build-fuzz/corpus). Prints executions and crashes per
# target; exits 1 when any target crashed, hung or tripped a sanitizer. A
# finding is left in build-fuzz/findings/<target>/: fix it, then keep it in
# tests/fuzz/regressions/<target>/ so that ctest replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tests/install-deps.sh clang libclang-rt-14-dev
seconds=${FUZZ_SECONDS:-30}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVETKAR_FUZZ=ON -DVETKAR_BUILD_TESTS=OFF \
  -DVETKAR_BUILD_MCP=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
targets="schema entity relations command mcp"
# shellcheck disable=SC2086
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' $targets) >/dev/null

# Keep the scratch data directories of the command target off the disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1

status=0
printf '%-10s %12s %8s\n' target executions crashes
for target in $targets; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/fuzz-$target.log"
  # -timeout counts an input that runs for 10 s as a hang; -error_exitcode
  # and -timeout_exitcode are libFuzzer's defaults, spelled out.
  dictionary=()
  if [ -f "tests/fuzz/$target.dict" ]; then
    dictionary=(-dict="tests/fuzz/$target.dict")
  fi
  set +e
  "$build/tests/fuzz/fuzz_$target" "${dictionary[@]}" "$corpus" "tests/fuzz/corpus/$target" \
    "tests/fuzz/regressions/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
    -error_exitcode=77 -timeout_exitcode=78 >"$log" 2>&1
  code=$?
  set -e
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  crashes=$(find "$findings" -type f | wc -l)
  printf '%-10s %12s %8s\n' "$target" "${executions:-?}" "$crashes"
  if [ "$code" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    status=1
    echo "fuzz_$target failed (exit $code); log: $log" >&2
    grep -m 20 -E 'ERROR|broken promise|SUMMARY|Test unit written' "$log" >&2 || true
  fi
done
exit $status
