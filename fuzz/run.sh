#!/bin/sh
# Runs each fuzzer for SECONDS on its seed corpus and prints its figures.
# New inputs go to a working corpus in the build directory, never into the
# repository's seeds; a failing input is kept there as NAME-crash-*.
# usage: fuzz/run.sh BUILD_DIR SECONDS FIGURES_DIR
set -u
build=$(cd "$1" && pwd); seconds=$2; figures=$3
source=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$figures"
status=0
for name in items image launch; do
  work="$build/corpus-$name"
  mkdir -p "$work"
  log="$build/fuzz-$name.log"
  # -max_len: room for a whole-screen QTV.SCR and more than the work area holds.
  (cd "$build" && "$build/fuzz_$name" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$build/$name-" "$work" "$source/corpus/$name" >"$log" 2>&1)
  result=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ $result -eq 0 ]; then outcome="0 failures"; else outcome="FAILED (see $log)"; status=1; fi
  line="fuzz $name: ${runs:-0} executions in ${seconds} s, $(ls "$work" | wc -l) inputs in the working corpus, $outcome"
  echo "$line"
  echo "$line" >"$figures/fuzz_$name.txt"
  [ $result -eq 0 ] || tail -20 "$log"
done
exit $status
