#!/usr/bin/env bash
# Runs one GoogleTest program as a whole, in one process, and shuffled with
# fixed seeds, so that tests which only pass alone, or only in file order,
# show up.  ctest calls it once per run for every test program of the suite
# (`<program>.whole`, `<program>.shuffled_<seed>`, see tests/CMakeLists.txt).
# By hand, to hunt for an order dependency with more seeds:
#   scripts/run-whole-and-shuffled.sh build/default/bin/tests/engine_core_tests whole 3 4 5
# Each argument after the program is a run: `whole`, or a seed for a
# shuffled run; without any, the whole run and the seeds of
# QV_SHUFFLE_SEEDS (blank-separated, default "1 2").  Each run prints its
# command line first, so that a failing order can be repeated exactly.
set -u

if [ $# -lt 1 ]; then
  echo "usage: $0 <test program> [whole|seed]..." >&2
  exit 2
fi
program=$1
shift
if [ $# -gt 0 ]; then
  runs=("$@")
else
  read -r -a seeds <<< "${QV_SHUFFLE_SEEDS:-1 2}"
  runs=(whole "${seeds[@]}")
fi

status=0
for run in "${runs[@]}"; do
  if [ "$run" = whole ]; then
    args=()
  elif [[ "$run" =~ ^[0-9]+$ ]]; then
    args=(--gtest_shuffle "--gtest_random_seed=$run")
  else
    echo "not a run: $run (whole or a seed)" >&2
    exit 2
  fi
  echo "== $program ${args[*]}"
  if ! "$program" --gtest_brief=1 "${args[@]}"; then
    echo "!! failed: $program ${args[*]}"
    status=1
  fi
done
exit $status
