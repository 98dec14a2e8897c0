#!/bin/sh
# One brief run of a benchmark binary, so a benchmark that no longer runs (a hang, an error it
# reports and still exits 0 on) fails the suite instead of waiting for someone to measure. Only
# that it runs is checked; no figure is.
#   smoke.sh BINARY [BENCHMARK OPTIONS...]
binary=$1
shift
out=$("$binary" --benchmark_min_time=0.001 "$@" 2>&1)
status=$?
printf '%s\n' "$out" | grep -v '^[0-9][0-9]:[0-9][0-9]:'
if [ "$status" -ne 0 ]; then
  echo "smoke: $binary exited with status $status" >&2
  exit 1
fi
if printf '%s\n' "$out" | grep -q 'ERROR OCCURRED'; then
  echo "smoke: a benchmark of $binary reported an error" >&2
  exit 1
fi
