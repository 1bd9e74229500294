#!/usr/bin/env bash
# The docs check against a planted page: it fails, reporting exactly the lines marked "(found)", and it
# passes on the project's own docs/. Arguments: the check, the planted page, the project's root.
set -uo pipefail
check=$1
planted=$2
root=$3
docs=$(mktemp -d)
trap 'rm -rf "$docs"' EXIT
cp "$planted" "$docs/"
output=$("$check" "$docs" "$root" 2>&1)
status=$?
expected=$(grep -n '(found)' "$planted" | cut -d: -f1 | tr '\n' ' ')
reported=$(printf '%s\n' "$output" | sed -n 's/^[^:]*:\([0-9]*\): .*/\1/p' | tr '\n' ' ')
failures=0
if [ "$status" -ne 1 ]; then
  echo "FAIL planted page: the check exited with $status, not 1: $output"
  failures=1
elif [ "$expected" != "$reported" ]; then
  echo "FAIL planted page: lines reported [$reported], marked [$expected]"
  printf '%s\n' "$output"
  failures=1
else
  echo "ok   planted page: lines $reported"
fi
if output=$("$check" "$root/docs" "$root" 2>&1); then
  echo "ok   docs/"
else
  echo "FAIL docs/: $output"
  failures=1
fi
exit $failures
