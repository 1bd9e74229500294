#!/usr/bin/env bash
# The Cyrillic check against its fixtures: every file with lines marked "// found" fails it, with exactly
# those lines reported; every other file passes. Arguments: the check, the fixture directory.
set -uo pipefail
check=$1
dir=$2
failures=0
while IFS= read -r -d '' file; do
  output=$("$check" "$file" 2>/dev/null)
  status=$?
  expected=$(grep -n '// found' "$file" | cut -d: -f1 | tr '\n' ' ')
  reported=$(printf '%s\n' "$output" | sed -n 's/^[^:]*:\([0-9]*\): .*/\1/p' | tr '\n' ' ')
  want=0
  [ -n "$expected" ] && want=1
  if [ "$status" -ne "$want" ]; then
    echo "FAIL $file: the check exited with $status, not $want"
    failures=$((failures + 1))
  elif [ "$expected" != "$reported" ]; then
    echo "FAIL $file: lines reported [$reported], marked [$expected]"
    failures=$((failures + 1))
  else
    echo "ok   $file: lines [$reported]"
  fi
done < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
exit $((failures > 0))
