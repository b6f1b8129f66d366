#!/bin/bash
# The folders of src include each other in one direction only, and docs/ARCHITECTURE.md
# shows how they do: its include table is the one tools/include-table prints.
# Usage: folder_include_check.sh SOURCE_DIR
set -u
source_dir=${1:?usage: folder_include_check.sh SOURCE_DIR}
failures=0
while IFS= read -r circle; do
    [ -z "$circle" ] && continue
    echo "FAIL: $circle"
    failures=$((failures + 1))
done < <("$source_dir/tools/include-table" --cycles "$source_dir")
table=$("$source_dir/tools/include-table" "$source_dir")
documented=$(grep '^| from → to |' -A 100 "$source_dir/docs/ARCHITECTURE.md" | sed '/^|/!q' | grep '^|')
if [ "$table" != "$documented" ]; then
    echo "FAIL: the include table of docs/ARCHITECTURE.md is not what tools/include-table prints:"
    diff <(echo "$documented") <(echo "$table")
    failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] || exit 1
echo "folder include check passed"
