#!/usr/bin/env bash
# The check of references into dead temporaries against its fixtures, in one run over their folder (the
# check reads the project's declarations once): each planted file has exactly the lines marked
# "// found" reported, the other files none, and the check exits with 1. Arguments: the check, the
# fixture directory.
set -uo pipefail
check=$1
dir=$2
output=$("$check" "$dir" 2>/dev/null)
status=$?
failures=0
if [ "$status" -ne 1 ]; then
  echo "FAIL the check exited with $status, not 1"
  failures=$((failures + 1))
fi
# The lines reported for one file, by its name.
reported() {
  printf '%s\n' "$output" | awk -F: -v name="$1" '{ n = split($1, part, "/"); if (part[n] == name) printf "%s ", $2 }'
}
for file in "$dir"/*.cpp "$dir"/*.h; do
  name=$(basename "$file")
  expected=$(grep -n '// found' "$file" | cut -d: -f1 | tr '\n' ' ')
  got=$(reported "$name")
  if [ "$expected" != "$got" ]; then
    echo "FAIL $name: lines reported [$got], marked [$expected]"
    failures=$((failures + 1))
  else
    echo "ok   $name: lines [$got]"
  fi
done
exit $((failures > 0))
