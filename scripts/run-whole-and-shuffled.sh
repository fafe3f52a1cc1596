#!/usr/bin/env bash
# Runs one GoogleTest program as a whole, in one process, and then once
# shuffled per seed, so that tests which only pass alone, or only in file
# order, show up.  ctest calls it for every test program of the suite (see
# tests/CMakeLists.txt); it can also be run by hand:
#   scripts/run-whole-and-shuffled.sh build/default/bin/tests/engine_core_tests 1 2 3
# Seeds come from the arguments after the program, else from
# QV_SHUFFLE_SEEDS (blank-separated), else a fixed default.  Each run prints
# its command line first, so a failing order can be repeated exactly.
set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 <test program> [seed...]" >&2
  exit 2
fi
program=$1
shift
if [ $# -gt 0 ]; then
  seeds=("$@")
else
  read -r -a seeds <<< "${QV_SHUFFLE_SEEDS:-1 2}"
fi

status=0
run() {
  echo "== $program $*"
  if ! "$program" --gtest_brief=1 "$@"; then
    echo "!! failed: $program $*"
    status=1
  fi
}

run
for seed in "${seeds[@]}"; do
  run --gtest_shuffle --gtest_random_seed="$seed"
done
exit $status
