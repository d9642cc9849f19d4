#!/usr/bin/env bash
# Fails when a C++ file of the tree is not formatted by the tree's own .clang-format, naming
# each such file. The style file was written for the distribution's clang-format 14; another
# version formats some constructs differently, so 14 is used where it is installed.
#
#   check_format.sh TREE
set -uo pipefail
if [[ $# -ne 1 || ! -d $1 ]]; then
    echo "usage: $0 TREE" >&2
    exit 2
fi
tree=$(cd "$1" && pwd)
tool=$(command -v clang-format-14 || command -v clang-format) || {
    echo "check_format: clang-format is not installed" >&2
    exit 2
}
bad=0
while IFS= read -r -d '' f; do
    if ! "$tool" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
        echo "not formatted: ${f#"$tree"/} (clang-format -i ${f#"$tree"/})"
        bad=1
    fi
done < <(find "$tree" \( -path "$tree/build*" -o -path "$tree/.git" \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
exit $bad
