#!/bin/bash
# The toolkit-free core stays toolkit-free: a file under a core/ folder may include only
# system headers other than GTK's and GDK's, and project headers from core/ folders.
# Usage: core_include_check.sh SOURCE_DIR
set -u
source_dir=${1:?usage: core_include_check.sh SOURCE_DIR}
failures=0
while IFS= read -r -d '' file; do
    while IFS= read -r line; do
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$line")
        case "$line" in
        *'"'*)
            [[ "$header" =~ ^[a-z]+/core/ ]] || [[ "$header" == program_version.h ]] && continue
            ;;
        *)
            [[ "$header" =~ ^(gtk|gdk|gdk-pixbuf)/ ]] || continue
            ;;
        esac
        echo "FAIL: ${file#"$source_dir"/} includes $header"
        failures=$((failures + 1))
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find "$source_dir/src" -path '*/core/*' -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
[ "$failures" -eq 0 ] || exit 1
echo "core include check passed"
