#!/usr/bin/env bash
# Builds vetkar and its tests with AddressSanitizer and UndefinedBehavior-
# Sanitizer in build-sanitize and runs the whole suite there. Any report
# fails the run: the sanitizers stop the program with status 86, which no
# command of vetkar uses, and print the report on standard error, where the
# transcripts see it as unexpected output.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:exitcode=86:detect_stack_use_after_return=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVETKAR_SANITIZE=ON -DVETKAR_BUILD_TESTS=ON -DVETKAR_BUILD_MCP=ON \
  -DCMAKE_UNITY_BUILD=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
