#!/usr/bin/env bash
# The format check against a small tree: a formatted file passes, a misformatted one is named.
#
#   test_check_format.sh CHECK_SCRIPT STYLE_FILE
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$2" "$work/.clang-format"
mkdir -p "$work/src" "$work/build/gen"
printf 'int f(int a) { return a + 1; }\n' >"$work/src/good.cpp"
# A generated file below build/ is not the tree's own.
printf 'int  g( ){return 0;}\n' >"$work/build/gen/moc_x.cpp"
fail=0
if ! out=$(bash "$check" "$work"); then
    echo "FAIL: a formatted tree was refused: $out"
    fail=1
fi
printf 'int  f(int a){ return a+1; }\n' >"$work/src/bad.cpp"
if out=$(bash "$check" "$work"); then
    echo "FAIL: a misformatted file passed"
    fail=1
elif [[ $out != *"src/bad.cpp"* || $out == *good.cpp* ]]; then
    echo "FAIL: the check did not name exactly the misformatted file: $out"
    fail=1
fi
exit $fail
