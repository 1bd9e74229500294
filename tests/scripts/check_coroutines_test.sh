#!/usr/bin/env bash
# The coroutine check against its fixtures: each planted file fails it, with exactly the lines marked
# "// found" reported, and the clean file passes. Arguments: the check, the fixture directory.
set -uo pipefail
check=$1
dir=$2
failures=0
for file in "$dir"/planted_*.cpp; do
  output=$("$check" "$file" 2>/dev/null)
  status=$?
  expected=$(grep -n '// found' "$file" | cut -d: -f1 | tr '\n' ' ')
  reported=$(printf '%s\n' "$output" | sed -n 's/^[^:]*:\([0-9]*\): .*/\1/p' | tr '\n' ' ')
  if [ "$status" -ne 1 ]; then
    echo "FAIL $file: the check exited with $status, not 1"
    failures=$((failures + 1))
  elif [ "$expected" != "$reported" ]; then
    echo "FAIL $file: lines reported [$reported], marked [$expected]"
    failures=$((failures + 1))
  else
    echo "ok   $file: lines $reported"
  fi
done
if output=$("$check" "$dir/clean.cpp" 2>&1); then
  echo "ok   $dir/clean.cpp"
else
  echo "FAIL $dir/clean.cpp: $output"
  failures=$((failures + 1))
fi
exit $((failures > 0))
