#!/usr/bin/env bash
# Fails when a source file of src/ breaks the checks of the tree's .clang-tidy (their findings
# are errors there), naming the file and the finding.
#
#   check_tidy.sh SRC_DIR BUILD_DIR [JOBS]
set -uo pipefail
if [[ $# -lt 2 || ! -d $1 || ! -f $2/compile_commands.json ]]; then
    echo "usage: $0 SRC_DIR BUILD_DIR [JOBS]   (BUILD_DIR holds compile_commands.json)" >&2
    exit 2
fi
src=$(cd "$1" && pwd)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) || {
    echo "check_tidy: run-clang-tidy is not installed" >&2
    exit 2
}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The generated moc files live in the build folder, so the file filter keeps to src/.
"$runner" -clang-tidy-binary "$tidy" -p "$2" -j "${3:-2}" -quiet "^$src/.*\.cpp$" >"$out" 2>&1
status=$?
sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '(error|warning): ' | grep -v 'warnings generated'
if [[ $status -ne 0 ]] || grep -q 'error: ' "$out"; then
    exit 1
fi
exit 0
